/*
 * Runs a two-pane editor: borrowing categories on the left, the menu items of the selected
 * category on the right. Selecting a category puts its name into the edit box and its items into
 * the second grid. Both panes store and read through BorrowCategories, and after a successful
 * change the lists are read again instead of being patched in place. m_adding decides whether
 * saving creates a category or updates the current one. Since reload() sets it again by way of
 * categoryChanged(), the order of steps in save() matters.
 */
#include "borrowing/JieJiuDetailSetfrm.h"

#include "app/Sysset.h"
#include "base/Prompter.h"
#include "base/Pubs.h"
#include "borrowing/BatSelectFoodfrm.h"
#include "borrowing/BorrowSettings.h"
#include "ui/DataGrid.h"
#include "ui/Failures.h"
#include "ui/ModalRunner.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sw {

TfrmJieJiuDetailSet::TfrmJieJiuDetailSet(TSysset &sys, BorrowCategories &service, ModalRunner &runner, QWidget *parent)
    : QDialog(parent)
    , m_sys(sys)
    , m_runner(runner)
    , m_service(&service)
    , m_categories(BorrowCategories::newCategoryModel(this))
    , m_items(BorrowCategories::newItemModel(this))
{
    setObjectName(QStringLiteral("frmJieJiuDetailSet"));
    setWindowTitle(QStringLiteral("可借酒水项目设置"));
    resize(820, 520);
    // autoDefault is on by default for push buttons in a QDialog; it is turned off so that Enter
    // in the name box does not press one of these.
    auto button = [this](const char *name, const QString &caption, void (TfrmJieJiuDetailSet::*slot)()) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    grdCategories = new DataGrid(this);
    grdCategories->setObjectName(QStringLiteral("grdCategories"));
    grdCategories->setEmptyText(QStringLiteral("无数据"));
    grdCategories->setModel(m_categories);
    edtJieJiuName = new QLineEdit(this);
    edtJieJiuName->setObjectName(QStringLiteral("edtJieJiuName"));
    edtJieJiuName->setMaxLength(30);
    auto *btnAddSet = button("btnAddSet", QStringLiteral("添加(&T)"), &TfrmJieJiuDetailSet::add);
    auto *btnSave = button("btnSave", QStringLiteral("&保存(&S)"), &TfrmJieJiuDetailSet::save);
    auto *btnDeleteSet = button("btnDeleteSet", QStringLiteral("&删除(K)"), &TfrmJieJiuDetailSet::remove);
    grdItems = new DataGrid(this);
    grdItems->setObjectName(QStringLiteral("grdItems"));
    grdItems->setEmptyText(QStringLiteral("无酒水信息"));
    grdItems->setModel(m_items);
    grdItems->setSpareColumn(1);
    auto *btnAddDetail = button("btnAddDetail", QStringLiteral("&添加(&M)"), &TfrmJieJiuDetailSet::addItems);
    auto *btnDeleteDetail = button("btnDeleteDetail", QStringLiteral("&删除(N)"), &TfrmJieJiuDetailSet::removeItem);
    auto *btnReturn = new QPushButton(QStringLiteral("返回(&C)"), this);
    btnReturn->setObjectName(QStringLiteral("btnReturn"));
    connect(btnReturn, &QPushButton::clicked, this, &QDialog::accept);

    auto *left = new QGroupBox(QStringLiteral("可借酒水类别"), this);
    auto *l = new QVBoxLayout(left);
    l->addWidget(grdCategories, 1);
    auto *name = new QHBoxLayout;
    name->addWidget(new QLabel(QStringLiteral("名称:"), left));
    name->addWidget(edtJieJiuName);
    l->addLayout(name);
    auto *lb = new QHBoxLayout;
    for (QPushButton *b : {btnAddSet, btnSave, btnDeleteSet})
        lb->addWidget(b);
    l->addLayout(lb);
    // The item grid and its two buttons become children of this box through its layout, so
    // reload() can switch off the whole pane by disabling the box alone.
    gbJieJiuDetail = new QGroupBox(QStringLiteral("可借酒水明细"), this);
    gbJieJiuDetail->setObjectName(QStringLiteral("gbJieJiuDetail"));
    auto *r = new QVBoxLayout(gbJieJiuDetail);
    r->addWidget(grdItems, 1);
    auto *rb = new QHBoxLayout;
    rb->addStretch();
    rb->addWidget(btnAddDetail);
    rb->addWidget(btnDeleteDetail);
    r->addLayout(rb);
    auto *top = new QHBoxLayout;
    top->addWidget(left, 2);
    top->addWidget(gbJieJiuDetail, 3);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnReturn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);
    // A Qt view gets a new selection model with setModel(), so this connection has to come after
    // the grid has its model.
    connect(grdCategories->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmJieJiuDetailSet::categoryChanged);
    // Comes last because the first load already fills the name box and enables or greys the item
    // pane.
    reload(0);
}

TfrmJieJiuDetailSet::~TfrmJieJiuDetailSet() = default;

// Gives 0 when no row is current, which remove() and addItems() take as nothing to do.
qint64 TfrmJieJiuDetailSet::currentCategory() const
{
    const int row = grdCategories->currentSourceRow();
    return row < 0 ? 0 : m_categories->value(row, QStringLiteral("SWJJLB_ID")).toLongLong();
}

// Reads the categories again and selects the one with the given id. With ids 7, 9 and 12 loaded,
// reload(9) ends on row 1, while reload(0) matches none and stays on row 0. An empty list gives
// row -1 and disables the item pane.
void TfrmJieJiuDetailSet::reload(qint64 current)
{
    m_service->loadCategories(m_categories);
    int row = m_categories->rowCount() > 0 ? 0 : -1;
    for (int r = 0; r < m_categories->rowCount(); ++r)
        if (m_categories->value(r, QStringLiteral("SWJJLB_ID")).toLongLong() == current)
            row = r;
    const bool any = row >= 0;
    gbJieJiuDetail->setEnabled(any);
    gbJieJiuDetail->setStyleSheet(any ? QString() : QStringLiteral("QGroupBox{color:rgb(185,185,185)}"));
    grdCategories->setCurrentQuietly(any ? m_categories->index(row, 0) : QModelIndex());
    // Called directly so that name, items and m_adding follow even when the row number stays the
    // same, as after deleting the first of several categories.
    categoryChanged();
}

void TfrmJieJiuDetailSet::categoryChanged()
{
    const int row = grdCategories->currentSourceRow();
    if (row < 0) {
        // With no category to update, the next save can only create one.
        m_adding = true;
        m_items->clear();
        return;
    }
    m_adding = false;
    edtJieJiuName->setText(m_categories->text(row, QStringLiteral("SWJJLB_Name")).trimmed());
    m_service->loadItems(currentCategory(), m_items);
}

// The grid keeps its current row, so deleting and the item buttons still act on that category
// while a new name is typed.
void TfrmJieJiuDetailSet::add()
{
    m_adding = true;
    edtJieJiuName->clear();
    edtJieJiuName->setFocus();
}

void TfrmJieJiuDetailSet::save()
{
    SetWaitCursor(true);
    Failure failure;
    // Has to be taken before reload(), which sets m_adding to false once a row is selected.
    const bool adding = m_adding;
    // Id 0 asks for a new category. A result of 0 means failure, and the typed name is then left
    // in the box for correction.
    const qint64 id = m_service->save(adding ? 0 : currentCategory(), edtJieJiuName->text(), &failure);
    SetWaitCursor(false);
    if (id == 0) {
        SayFailure(m_sys, failure);
        edtJieJiuName->setFocus();
        return;
    }
    reload(id);
    if (adding)
        add(); // ready for the next one
}

void TfrmJieJiuDetailSet::remove()
{
    const qint64 id = currentCategory();
    if (id == 0)
        return;
    // An empty text means success. Otherwise the text is shown and both lists stay as they were.
    const QString problem = m_service->remove(id);
    if (!problem.isEmpty()) {
        ShowMsg(m_sys.prompter(), problem);
        return;
    }
    reload(0);
}

void TfrmJieJiuDetailSet::addItems()
{
    const qint64 id = currentCategory();
    if (id == 0)
        return;
    TfrmBatSelectFood picker(m_sys, *m_service, this);
    if (m_runner.run(picker) != QDialog::Accepted)
        return;
    Failure failure;
    // Only a negative result is a failure. The items are read again in both cases, so the grid
    // shows what is stored.
    if (m_service->addItems(id, picker.ticked(), &failure) < 0)
        SayFailure(m_sys, failure);
    m_service->loadItems(id, m_items);
}

void TfrmJieJiuDetailSet::removeItem()
{
    const int row = grdItems->currentSourceRow();
    if (row < 0)
        return;
    const QString problem = m_service->removeItem(m_items->value(row, QStringLiteral("SWJJSD_ID")).toLongLong(),
                                                  m_items->text(row, QStringLiteral("FD_No")), m_sys.GetSystemDate());
    if (!problem.isEmpty()) {
        ShowMsg(m_sys.prompter(), problem);
        return;
    }
    m_service->loadItems(currentCategory(), m_items);
}

} // namespace sw
