/*
 * Lets the user pick an item from two grids, where the current category on the left narrows the
 * items on the right. Both models are filled once in the constructor; after that categoryChanged
 * only resets the filter and reads nothing from the database. The double click and the select
 * button accept the dialog, and foodNo and foodName answer from whichever item row is current at
 * the time of the call.
 */
#include "borrowing/SelectJieJiuItemfrm.h"

#include "app/Sysset.h"
#include "borrowing/BorrowSettings.h"
#include "storedwine/StorableItems.h"
#include "ui/DataGrid.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace sw {

TfrmSelectJieJiuItem::TfrmSelectJieJiuItem(BorrowCategories &service, QWidget *parent)
    : QDialog(parent)
    , m_categories(BorrowCategories::newCategoryModel(this))
    , m_items(BorrowCategories::newPickerModel(this))
    , m_filter(new ItemCategoryFilter(this, QStringLiteral("SWJJLB_ID")))
{
    setObjectName(QStringLiteral("frmSelectJieJiuItem"));
    setWindowTitle(QStringLiteral("选择借酒酒水"));
    resize(640, 420);
    // Items are read only once the categories have loaded; otherwise the item model stays
    // unfilled.
    if (service.loadCategories(m_categories))
        service.loadPickerItems(m_items);
    m_filter->setSourceModel(m_items);
    grdCategories = new DataGrid(this);
    grdCategories->setObjectName(QStringLiteral("grdCategories"));
    grdCategories->setEmptyText(QStringLiteral("存酒类别"));
    grdCategories->setModel(m_categories);
    grdItems = new DataGrid(this);
    grdItems->setObjectName(QStringLiteral("grdItems"));
    grdItems->setEmptyText(QStringLiteral("存酒项目"));
    grdItems->setModel(m_filter);
    btnSelect = new QPushButton(QStringLiteral("选择(&S)"), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    auto *btnReturn = new QPushButton(QStringLiteral("返回(&C)"), this);
    btnReturn->setObjectName(QStringLiteral("btnReturn"));
    // Without this the button could act as the dialog's default, and Enter might close the dialog
    // as cancelled.
    btnReturn->setAutoDefault(false);
    auto *left = new QGroupBox(QStringLiteral("借酒类别"), this);
    (new QVBoxLayout(left))->addWidget(grdCategories);
    auto *right = new QGroupBox(QStringLiteral("借酒项目"), this);
    (new QVBoxLayout(right))->addWidget(grdItems);
    auto *top = new QHBoxLayout;
    top->addWidget(left, 1);
    top->addWidget(right, 2);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnSelect);
    bottom->addWidget(btnReturn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);
    // Connected after setModel, since the selection model belongs to the model the grid was given.
    connect(grdCategories->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmSelectJieJiuItem::categoryChanged);
    connect(grdItems, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
    // Activating a row only moves the focus to the select button, so the choice still needs a
    // separate confirmation.
    connect(grdItems, &DataGrid::rowActivated, btnSelect, qOverload<>(&QWidget::setFocus));
    connect(btnSelect, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnReturn, &QPushButton::clicked, this, &QDialog::reject);
    // An item is current from the start, so accepting at once returns something whenever the list
    // has rows.
    if (m_filter->rowCount() > 0)
        grdItems->setCurrentIndex(m_filter->index(0, 0));
}

// Without a current category the last filter stays in force. The first item is then selected anew,
// because the former one may have been filtered out; an empty result clears the selection.
void TfrmSelectJieJiuItem::categoryChanged()
{
    const int row = grdCategories->currentSourceRow();
    if (row >= 0)
        m_filter->setCategory(m_categories->text(row, QStringLiteral("SWJJLB_ID")));
    grdItems->setCurrentIndex(m_filter->rowCount() > 0 ? m_filter->index(0, 0) : QModelIndex());
}

// currentSourceRow gives the row in m_items rather than in the filtered view. No selection yields
// an empty string, and padding around the number is cut off.
QString TfrmSelectJieJiuItem::foodNo() const
{
    const int row = grdItems->currentSourceRow();
    return row < 0 ? QString() : m_items->text(row, QStringLiteral("FD_No")).trimmed();
}

QString TfrmSelectJieJiuItem::foodName() const
{
    const int row = grdItems->currentSourceRow();
    return row < 0 ? QString() : m_items->text(row, QStringLiteral("FD_Name"));
}

} // namespace sw
