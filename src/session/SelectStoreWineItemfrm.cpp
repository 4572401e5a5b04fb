#include "session/SelectStoreWineItemfrm.h"

#include "app/Sysset.h"
#include "storedwine/StorableItems.h"
#include "ui/DataGrid.h"
#include "ui/FormButton.h"
#include "ui/ModalRunner.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sw {

TfrmSelectStoreWineItem::TfrmSelectStoreWineItem(StorableItems &items, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_categories(StorableItems::newCategoryModel(this))
    , m_items(StorableItems::newItemModel(this))
    , m_filter(new ItemCategoryFilter(this))
{
    setObjectName(QStringLiteral("frmSelectStoreWineItem"));
    setWindowTitle(QStringLiteral("选择存酒项目"));
    resize(560, 420);
    grdCategories = new DataGrid(this);
    grdCategories->setObjectName(QStringLiteral("grdCategories"));
    grdCategories->setEmptyText(QStringLiteral("存酒类别"));
    grdCategories->setModel(m_categories);
    m_filter->setSourceModel(m_items);
    grdItems = new DataGrid(this);
    grdItems->setObjectName(QStringLiteral("grdItems"));
    grdItems->setEmptyText(QStringLiteral("存酒项目"));
    grdItems->setModel(m_filter);
    btnSelect = new QPushButton(QStringLiteral("选择(&S)"), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnReturn = new QPushButton(QStringLiteral("返回(&C)"), this);
    btnReturn->setObjectName(QStringLiteral("btnReturn"));

    auto *left = new QGroupBox(QStringLiteral("存酒类别"), this);
    (new QVBoxLayout(left))->addWidget(grdCategories);
    auto *right = new QGroupBox(QStringLiteral("存酒项目"), this);
    (new QVBoxLayout(right))->addWidget(grdItems);
    auto *lists = new QHBoxLayout;
    lists->addWidget(left, 1);
    lists->addWidget(right, 2);
    LayOutDialog(this, lists, {btnSelect, btnReturn}, 1);

    // The categories first: if they cannot be read, nothing is.
    if (items.loadCategories(m_categories) && items.loadItems(m_items)) {
        if (m_categories->rowCount() > 0)
            grdCategories->setCurrentIndex(m_categories->index(0, 0));
        if (m_filter->rowCount() > 0)
            grdItems->setCurrentIndex(m_filter->index(0, 0));
    }
    connect(grdCategories->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        const int row = grdCategories->currentSourceRow();
        if (row < 0)
            return;
        m_filter->setCategory(m_categories->text(row, QStringLiteral("FT_No")));
        if (m_filter->rowCount() > 0)
            grdItems->setCurrentIndex(m_filter->index(0, 0));
    });
    connect(grdItems, &DataGrid::doubleClicked, this, &QDialog::accept);
    connect(grdItems, &DataGrid::rowActivated, btnSelect, qOverload<>(&QWidget::setFocus));
    connect(btnSelect, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnReturn, &QPushButton::clicked, this, &QDialog::reject);
}

QString TfrmSelectStoreWineItem::value(const QString &field) const
{
    // The row is already translated from the filtered list to the full one, so it indexes m_items
    // directly; no current row gives an empty string.
    const int row = grdItems->currentSourceRow();
    return row < 0 ? QString() : m_items->text(row, field);
}

// Returns false and leaves out untouched when no item is current. A day limit that is null or not
// a number becomes 0 through toInt.
bool TfrmSelectStoreWineItem::chosen(StorableDrink *out) const
{
    const int row = grdItems->currentSourceRow();
    if (row < 0)
        return false;
    out->no = m_items->text(row, QStringLiteral("FD_No"));
    out->name = m_items->text(row, QStringLiteral("FD_Name"));
    out->inputCode = m_items->text(row, QStringLiteral("FD_InputCode"));
    out->limitDays = m_items->value(row, QStringLiteral("FD_StoreLimitDays")).toInt();
    out->openedLimitDays = m_items->value(row, QStringLiteral("FD_StoreLimitDaysOfOpened")).toInt();
    return true;
}

bool TfrmSelectStoreWineItem::Pick(StorableItems &items, ModalRunner &runner, QWidget *parent, StorableDrink *out)
{
    TfrmSelectStoreWineItem picker(items, parent);
    return runner.run(picker) == QDialog::Accepted && picker.chosen(out);
}

DrinkChoice::DrinkChoice(StorableItems &items, ModalRunner &runner, QWidget *parent)
    : QWidget(parent)
    , m_items(items)
    , m_runner(runner)
    , edtFoodName(new QLineEdit(this))
    , btnSelectFood(new QPushButton(QStringLiteral("..."), this))
{
    edtFoodName->setObjectName(QStringLiteral("edtFoodName"));
    edtFoodName->setReadOnly(true);
    btnSelectFood->setObjectName(QStringLiteral("btnSelectFood"));
    btnSelectFood->setAutoDefault(false);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(edtFoodName, 1);
    row->addWidget(btnSelectFood);
    connect(btnSelectFood, &QPushButton::clicked, this, &DrinkChoice::pick);
}

void DrinkChoice::clear()
{
    m_no.clear();
    edtFoodName->clear();
}

void DrinkChoice::pick()
{
    StorableDrink d;
    if (TfrmSelectStoreWineItem::Pick(m_items, m_runner, window(), &d)) {
        m_no = d.no;
        edtFoodName->setText(d.name);
    } else {
        clear();
    }
}

} // namespace sw
