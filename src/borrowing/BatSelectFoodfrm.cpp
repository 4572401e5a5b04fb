/*
 * Shows the menu categories on the left and the items of the current one, each with a tick box, on
 * the right. Making another category current refills the item list, so the ticks live only as long
 * as that category is shown. The caller runs the dialog and then reads ticked(), which takes the
 * item codes straight from the list model.
 */
#include "borrowing/BatSelectFoodfrm.h"

#include "app/Sysset.h"
#include "borrowing/BorrowSettings.h"
#include "ui/DataGrid.h"
#include "ui/FormButton.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace sw {

// The address of categories is kept and used again at each change of category, so the object must
// outlive the dialog.
TfrmBatSelectFood::TfrmBatSelectFood(TSysset &sys, BorrowCategories &categories, QWidget *parent)
    : QDialog(parent)
    , m_sys(sys)
    , m_categories(&categories)
    , m_types(BorrowCategories::newFoodTypeModel(this))
    , m_list(new QStandardItemModel(0, 4, this))
{
    setObjectName(QStringLiteral("frmBatSelectFood"));
    setWindowTitle(QStringLiteral("菜品选择"));
    resize(720, 460);
    m_list->setHorizontalHeaderLabels(
        {QStringLiteral("选择"), QStringLiteral("代码"), QStringLiteral("项目名称"), QStringLiteral("单价")});
    grdFoodTypes = new DataGrid(this);
    grdFoodTypes->setObjectName(QStringLiteral("grdFoodTypes"));
    grdFoodTypes->setModel(m_types);
    grdFoods = new DataGrid(this);
    grdFoods->setObjectName(QStringLiteral("grdFoods"));
    grdFoods->setEmptyText(QStringLiteral("无酒水信息"));
    grdFoods->setModel(m_list);
    // The tick is the one thing to change here.
    grdFoods->setEditTriggers(QAbstractItemView::AllEditTriggers);
    grdFoods->setSpareColumn(2);
    auto *btnAll = FormButton(this, "btnAll", QStringLiteral("&A全选"));
    auto *btnNone = FormButton(this, "btnNone", QStringLiteral("&N全不选"));
    auto *btnOk = FormButton(this, "btnOk", QStringLiteral("&O确认"));
    auto *btnCancel = FormButton(this, "btnCancel", QStringLiteral("&C取消"));
    auto *left = new QGroupBox(QStringLiteral("菜品类别"), this);
    (new QVBoxLayout(left))->addWidget(grdFoodTypes);
    auto *right = new QGroupBox(QStringLiteral("菜品列表"), this);
    (new QVBoxLayout(right))->addWidget(grdFoods);
    auto *top = new QHBoxLayout;
    top->addWidget(left, 1);
    top->addWidget(right, 3);
    auto *bottom = new QHBoxLayout;
    for (QPushButton *b : {btnAll, btnNone})
        bottom->addWidget(b);
    bottom->addStretch();
    for (QPushButton *b : {btnOk, btnCancel})
        bottom->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);
    connect(btnAll, &QPushButton::clicked, this, [this] { tickAll(true); });
    connect(btnNone, &QPushButton::clicked, this, [this] { tickAll(false); });
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Connected before the first category is made current below, so that this first selection
    // fills the item list too.
    connect(grdFoodTypes->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TfrmBatSelectFood::fill);
    if (categories.loadFoodTypes(m_types) && m_types->rowCount() > 0)
        grdFoodTypes->setCurrentIndex(m_types->index(0, 0));
}

void TfrmBatSelectFood::fill()
{
    // Only the rows go; clearing the whole model would drop the column headings as well.
    m_list->removeRows(0, m_list->rowCount());
    const int row = grdFoodTypes->currentSourceRow();
    if (row < 0)
        return;
    for (const BorrowCategories::MenuItem &f : m_categories->menu(m_types->text(row, QStringLiteral("FT_No")))) {
        auto *tick = new QStandardItem;
        tick->setCheckable(true);
        tick->setCheckState(Qt::Unchecked);
        // This bars typing in the cell; the box can still be ticked, as that hangs on the
        // checkable flag.
        tick->setEditable(false);
        // Standard items are editable by default and the grid opens an editor on every trigger, so
        // each text cell has to refuse editing itself.
        auto cell = [](const QString &text) {
            auto *i = new QStandardItem(text);
            i->setEditable(false);
            return i;
        };
        m_list->appendRow({tick, cell(f.no), cell(f.name), cell(QString::number(f.price))});
    }
}

void TfrmBatSelectFood::tickAll(bool on)
{
    for (int r = 0; r < m_list->rowCount(); ++r)
        m_list->item(r, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    if (m_list->rowCount() > 0)
        grdFoods->setCurrentIndex(m_list->index(0, 0));
}

// Codes come in list order, not in the order of ticking: with rows 0 and 2 ticked, the texts of
// column 1 in those two rows are returned. Nothing ticked gives an empty list.
QStringList TfrmBatSelectFood::ticked() const
{
    QStringList nos;
    for (int r = 0; r < m_list->rowCount(); ++r)
        if (m_list->item(r, 0)->checkState() == Qt::Checked)
            nos << m_list->item(r, 1)->text();
    return nos;
}

} // namespace sw
