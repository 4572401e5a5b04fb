/*
 * Builds and drives the input boxes for one bottle line of a dialog: drink, whole or opened,
 * bottle count and remainder. The flag decides which amount can be edited: a change by the user
 * goes through applyFlag, which zeroes the other amount, while show loads a line without that side
 * effect. The widgets belong to the dialog; addTo and buttons only arrange them, and makeButtons
 * must run before buttons.
 */
#include "ui/BottleLineBoxes.h"

#include "ui/FormButton.h"

#include <QComboBox>
#include <QCompleter>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

namespace sw {

BottleLineBoxes::BottleLineBoxes(QWidget *dialog, Drink drink, const QString &monadText)
    : QObject(dialog)
{
    // Only one of drinkList and drinkName is created, and clear and addTo tell the two forms apart
    // by testing drinkList. The box must be editable before completer() is used, as a box that is
    // not editable has none.
    if (drink == Drink::Typed) {
        drinkList = new QComboBox(dialog);
        drinkList->setObjectName(QStringLiteral("lcbFoodName"));
        drinkList->setEditable(true);
        drinkList->setInsertPolicy(QComboBox::NoInsert);
        drinkList->completer()->setFilterMode(Qt::MatchStartsWith);
    } else {
        drinkName = new QLineEdit(dialog);
        drinkName->setObjectName(QStringLiteral("edtFoodName"));
        drinkName->setReadOnly(true);
    }
    pickDrink = FormButton(dialog, "btnSelectFood", QStringLiteral("..."));
    openedFlag = new QComboBox(dialog);
    openedFlag->setObjectName(QStringLiteral("cbOpenedFlag"));
    openedFlag->addItems({QStringLiteral("整瓶"), QStringLiteral("开封")});
    bottles = new QSpinBox(dialog);
    bottles->setObjectName(QStringLiteral("nedtQuantity"));
    bottles->setRange(0, 9999);
    remainder = new QDoubleSpinBox(dialog);
    remainder->setObjectName(QStringLiteral("nedtSpareQuantity"));
    remainder->setDecimals(2);
    remainder->setRange(0, 9999);
    remainder->setButtonSymbols(QAbstractSpinBox::NoButtons);
    if (!monadText.isEmpty()) {
        monad = new QLabel(monadText, dialog);
        monad->setObjectName(QStringLiteral("lblSpareMonad"));
    }
    // Connected after the items are added, so filling the box does not emit flagChanged.
    connect(openedFlag, &QComboBox::currentIndexChanged, this, [this] {
        applyFlag();
        emit flagChanged();
    });
    clear();
}

// The cast relies on the constructor having made the dialog this object's parent.
void BottleLineBoxes::makeButtons()
{
    auto *dialog = static_cast<QWidget *>(parent());
    newLine = FormButton(dialog, "btnAddMingXi", QStringLiteral("&Z.新增"));
    saveLine = FormButton(dialog, "btnBaoCunMingxi", QStringLiteral("&B保存"));
    deleteLine = FormButton(dialog, "btnDel", QStringLiteral("&D删除"));
}

bool BottleLineBoxes::opened() const
{
    return openedFlag->currentIndex() == 1;
}

// Clears the amount that no longer applies, so a line never keeps a bottle count typed before it
// was switched to opened, or the reverse.
void BottleLineBoxes::applyFlag()
{
    const bool open = opened();
    bottles->setReadOnly(open);
    remainder->setReadOnly(!open);
    if (open)
        bottles->setValue(0);
    else
        remainder->setValue(0);
}

// Signals are blocked while the flag is set, so applyFlag does not run and flagChanged is not
// emitted. The read-only states are therefore set here by hand, and both amounts are shown as
// given.
void BottleLineBoxes::show(bool open, int count, double left)
{
    {
        const QSignalBlocker quiet(openedFlag);
        openedFlag->setCurrentIndex(open ? 1 : 0);
    }
    bottles->setReadOnly(open);
    remainder->setReadOnly(!open);
    bottles->setValue(count);
    remainder->setValue(left);
}

void BottleLineBoxes::clear()
{
    if (drinkList) {
        drinkList->setCurrentIndex(-1);
        // Text typed without picking an entry can remain when the index is already -1, so it is
        // emptied separately.
        drinkList->setEditText(QString());
    } else {
        drinkName->clear();
    }
    show(false, 0, 0);
}

QList<RecordModel::Column> BottleLineBoxes::listColumns()
{
    return {{QStringLiteral("SW_FoodName"), QStringLiteral("存酒名称")},
            {QStringLiteral("SW_OpenedFlagName"), QStringLiteral("开/整")},
            {QStringLiteral("SW_Quantity"), QStringLiteral("存量")},
            {QStringLiteral("SW_SpareQuantity"), QStringLiteral("余量")},
            {QStringLiteral("SW_EndDate"), QStringLiteral("到期日")}};
}

void BottleLineBoxes::addTo(QFormLayout *form) const
{
    auto *food = new QHBoxLayout;
    // The cast gives both branches a common type, since a combo box and a line edit share only a
    // base class.
    food->addWidget(drinkList ? static_cast<QWidget *>(drinkList) : drinkName, 1);
    food->addWidget(pickDrink);
    form->addRow(QStringLiteral("酒水项目:"), food);
    form->addRow(QStringLiteral("整瓶/开封:"), openedFlag);
    form->addRow(QStringLiteral("存量:"), bottles);
    if (!monad) {
        form->addRow(QStringLiteral("余量:"), remainder);
        return;
    }
    auto *spare = new QHBoxLayout;
    spare->addWidget(remainder, 1);
    spare->addWidget(monad);
    form->addRow(QStringLiteral("余量:"), spare);
}

// The row has no parent yet, so the caller must install it in a layout or widget that takes it
// over.
QLayout *BottleLineBoxes::buttons() const
{
    auto *row = new QHBoxLayout;
    for (QPushButton *b : {newLine, saveLine, deleteLine})
        row->addWidget(b);
    return row;
}

} // namespace sw
