/*
 * Maintains who may borrow in which category, with a day and a month limit per right. m_rights
 * holds the rows as loaded and m_filter narrows them for the grid, so grid positions have to be
 * turned into source rows before m_rights is read. Moving in the grid runs rowChanged, which
 * copies the row into the edit boxes; add empties the boxes, and save inserts or updates depending
 * on m_adding. The two staff boxes show text only: the ids they stand for live in m_staffId and
 * m_queryStaffId, set by resolve, pickStaff, rowChanged and add.
 */
#include "borrowing/JieJiuRightsfrm.h"

#include "app/Sysset.h"
#include "base/Prompter.h"
#include "db/RecordModel.h"
#include "session/Pickers.h"
#include "session/SelectClerkfrm.h"
#include "ui/DataGrid.h"
#include "ui/Failures.h"
#include "ui/FormButton.h"
#include "ui/ModalRunner.h"

#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace sw {

namespace {

// The grid's filter of "&Q.查询": a staff member, a category, or both.
class RightsFilter : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // Stores both conditions and makes the proxy test its rows again. A null staff id or a
    // category of 0 or less drops that condition, so set({}, 0) shows the whole list.
    void set(const QString &staffId, qint64 categoryId)
    {
        m_staff = staffId;
        m_category = categoryId;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &) const override
    {
        // The cast relies on the constructor giving this filter a RecordModel as its source;
        // another model type here would be undefined behaviour.
        const auto *m = static_cast<const RecordModel *>(sourceModel());
        // The stored id is trimmed so that padding in the column does not defeat the comparison.
        return (m_staff.isNull() || m->text(row, QStringLiteral("SWJJR_DangAnID")).trimmed() == m_staff)
            && (m_category <= 0 || m->value(row, QStringLiteral("SWJJLB_ID")).toLongLong() == m_category);
    }

private:
    QString m_staff;
    qint64 m_category = 0;
};

} // namespace

TfrmJieJiuRights::TfrmJieJiuRights(TSysset &sys, Pickers &pickers, BorrowRights &service, ModalRunner &runner,
                                   QWidget *parent)
    : QDialog(parent)
    , m_sys(sys)
    , m_pickers(&pickers)
    , m_runner(runner)
    , m_service(&service)
    , m_rights(BorrowRights::newModel(this))
    , m_filter(new RightsFilter(this))
{
    setObjectName(QStringLiteral("frmJieJiuRights"));
    setWindowTitle(QStringLiteral("借酒权限"));
    resize(820, 560);
    // Both lists are read once, ahead of the boxes, because staffBox and categoryBox fill
    // themselves from them.
    m_categories = m_service->categories();
    m_staff = m_service->activeStaff();
    m_filter->setSourceModel(m_rights);
    grdRights = new DataGrid(this);
    grdRights->setObjectName(QStringLiteral("grdRights"));
    grdRights->setEmptyText(QStringLiteral("无权限设置"));
    grdRights->setModel(m_filter);
    lkcbClerkList = staffBox("lkcbClerkList");
    lkcbClerkListQuery = staffBox("lkcbClerkListQuery");
    auto categoryBox = [this](const char *name) {
        auto *c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        for (const BorrowRights::Category &k : std::as_const(m_categories))
            c->addItem(k.name, k.id);
        // Qt selects the first item added to an empty combo box. Going back to -1 keeps "nothing
        // chosen" distinct, which save and query test with currentIndex.
        c->setCurrentIndex(-1);
        // Key presses go through eventFilter, which turns Enter into a step to the next box.
        c->installEventFilter(this);
        return c;
    };
    cbJieJiuLeiBie = categoryBox("cbJieJiuLeiBie");
    cbJieJiuLeiBieQuery = categoryBox("cbJieJiuLeiBieQuery");
    auto limit = [this](const char *name) {
        auto *s = new QSpinBox(this);
        s->setObjectName(QLatin1String(name));
        s->setRange(0, 99999);
        s->installEventFilter(this);
        return s;
    };
    edtDayQuantity = limit("edtDayQuantity");
    edtMonthQuantity = limit("edtMonthQuantity");
    auto *btnPick = FormButton(this, "btnSelectClerk", QStringLiteral("..."));
    auto *btnPickQuery = FormButton(this, "btnSelectClerkQuery", QStringLiteral("..."));
    auto *btnAdd = FormButton(this, "btnAdd", QStringLiteral("&添加(&A)"));
    auto *btnSave = FormButton(this, "btnSave", QStringLiteral("&保存(&S)"));
    auto *btnDelete = FormButton(this, "btnDelete", QStringLiteral("&删除(D)"));
    auto *btnQuery = FormButton(this, "btnQuery", QStringLiteral("&Q.查询"));
    auto *btnReturn = FormButton(this, "btnReturn", QStringLiteral("返回(&C)"));

    auto *list = new QGroupBox(QStringLiteral("借酒权限列表"), this);
    (new QVBoxLayout(list))->addWidget(grdRights);
    auto *edit = new QGridLayout;
    edit->addWidget(new QLabel(QStringLiteral("借酒员工:"), this), 0, 0);
    auto *who = new QHBoxLayout;
    who->addWidget(lkcbClerkList, 1);
    who->addWidget(btnPick);
    edit->addLayout(who, 0, 1);
    edit->addWidget(new QLabel(QStringLiteral("借酒类别:"), this), 0, 2);
    edit->addWidget(cbJieJiuLeiBie, 0, 3);
    edit->addWidget(new QLabel(QStringLiteral("日限额:"), this), 1, 0);
    edit->addWidget(edtDayQuantity, 1, 1);
    edit->addWidget(new QLabel(QStringLiteral("月限额:"), this), 1, 2);
    edit->addWidget(edtMonthQuantity, 1, 3);
    auto *editButtons = new QHBoxLayout;
    editButtons->addStretch();
    for (QPushButton *b : {btnAdd, btnSave, btnDelete})
        editButtons->addWidget(b);
    auto *filter = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *f = new QHBoxLayout(filter);
    f->addWidget(new QLabel(QStringLiteral("借酒员工:"), filter));
    f->addWidget(lkcbClerkListQuery, 1);
    f->addWidget(btnPickQuery);
    f->addWidget(new QLabel(QStringLiteral("借酒类别:"), filter));
    f->addWidget(cbJieJiuLeiBieQuery, 1);
    f->addWidget(btnQuery);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnReturn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(list, 1);
    layout->addLayout(edit);
    layout->addLayout(editButtons);
    layout->addWidget(filter);
    layout->addLayout(bottom);

    connect(btnPick, &QPushButton::clicked, this, [this] { pickStaff(lkcbClerkList); });
    connect(btnPickQuery, &QPushButton::clicked, this, [this] { pickStaff(lkcbClerkListQuery); });
    connect(btnAdd, &QPushButton::clicked, this, &TfrmJieJiuRights::add);
    connect(btnSave, &QPushButton::clicked, this, &TfrmJieJiuRights::save);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmJieJiuRights::remove);
    connect(btnQuery, &QPushButton::clicked, this, &TfrmJieJiuRights::query);
    connect(btnReturn, &QPushButton::clicked, this, &QDialog::accept);
    // setModel gives the view a new selection model, so this connection has to come after
    // grdRights->setModel, or it would listen to an object no longer in use.
    connect(grdRights->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TfrmJieJiuRights::rowChanged);
    // Runs last because it fills the edit boxes from the first row, and they must exist by then.
    reload(0);
}

TfrmJieJiuRights::~TfrmJieJiuRights() = default;

// Builds a staff box that takes typing as well as choosing. The label starts with the initials, so
// the prefix completer finds a person by them, and the item data carries the id.
QComboBox *TfrmJieJiuRights::staffBox(const char *name)
{
    auto *box = new QComboBox(this);
    box->setObjectName(QLatin1String(name));
    // Has to precede the completer and lineEdit calls below: a combo box that is not editable has
    // neither.
    box->setEditable(true);
    // Typed text must not become a list entry, or the box would offer names that m_staff does not
    // hold.
    box->setInsertPolicy(QComboBox::NoInsert);
    for (const BorrowRights::Staff &s : std::as_const(m_staff))
        box->addItem(s.initials + QLatin1Char(' ') + s.name, s.id);
    box->completer()->setFilterMode(Qt::MatchStartsWith);
    box->setCurrentIndex(-1);
    box->installEventFilter(this);
    // Leaving the field and choosing from the list both end in resolve, so the stored id follows
    // the text either way.
    connect(box->lineEdit(), &QLineEdit::editingFinished, this, [this, box] { resolve(box); });
    connect(box, &QComboBox::activated, this, [this, box] { resolve(box); });
    return box;
}

// Compares the whole trimmed text with the "initials name" label and with the bare name. A match
// shortens the text to the name and stores the id. Without a match the text stays as typed but the
// id becomes empty, which is how save recognises a name that belongs to nobody.
QString TfrmJieJiuRights::resolve(QComboBox *box)
{
    const QString text = box->currentText().trimmed();
    QString id, name;
    for (const BorrowRights::Staff &s : std::as_const(m_staff))
        if (!text.isEmpty() && (text == s.initials + QLatin1Char(' ') + s.name || text == s.name)) {
            id = s.id;
            name = s.name;
            break;
        }
    if (!name.isEmpty()) {
        // Keeps the box from emitting signals of its own for a text change made by code.
        const QSignalBlocker blocker(box);
        box->setEditText(name);
    }
    (box == lkcbClerkList ? m_staffId : m_queryStaffId) = id;
    return id;
}

// Takes the name and the id straight from the picker, without going through resolve. If the picker
// is cancelled, both the text and the stored id of that box are emptied.
void TfrmJieJiuRights::pickStaff(QComboBox *box)
{
    TfrmSelectClerk picker(m_sys, m_pickers->staff, this);
    picker.LoadStaffList();
    const bool ok = m_runner.run(picker) == QDialog::Accepted;
    const QSignalBlocker blocker(box);
    // Dropping the list index of an editable box clears its text, so the name is written after it.
    box->setCurrentIndex(-1);
    box->setEditText(ok ? picker.clerkName() : QString());
    (box == lkcbClerkList ? m_staffId : m_queryStaffId) = ok ? picker.clerkNo().trimmed() : QString();
}

bool TfrmJieJiuRights::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (watched == lkcbClerkList && key == Qt::Key_F3) {
            pickStaff(lkcbClerkList);
            return true;
        }
        // Enter walks from staff to category to day limit to month limit. Returning true consumes
        // the key, so the dialog does not also press its default button. Where no next box is set,
        // as on the month limit, the key takes its normal course.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            QWidget *next = nullptr;
            if (watched == lkcbClerkList)
                next = cbJieJiuLeiBie;
            else if (watched == cbJieJiuLeiBie || watched == cbJieJiuLeiBieQuery)
                next = edtDayQuantity;
            else if (watched == edtDayQuantity)
                next = edtMonthQuantity;
            if (next) {
                // The consumed Enter does not reach the line edit, so the typed name is resolved
                // here before the focus moves on.
                if (watched == lkcbClerkList)
                    resolve(lkcbClerkList);
                next->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Reads the rights again and makes the row with id current the selected one. With 0, or an id that
// the filter hides, the first visible row is taken, and with no visible rows there is no
// selection.
void TfrmJieJiuRights::reload(qint64 current)
{
    m_service->load(m_rights);
    int row = m_filter->rowCount() > 0 ? 0 : -1;
    // r counts rows of the filter while m_rights is indexed by source rows, hence mapToSource
    // before the id is read.
    for (int r = 0; r < m_filter->rowCount() && current > 0; ++r)
        if (m_rights->value(m_filter->mapToSource(m_filter->index(r, 0)).row(), QStringLiteral("SWJJR_ID")).toLongLong()
            == current)
            row = r;
    grdRights->setCurrentQuietly(row >= 0 ? m_filter->index(row, 0) : QModelIndex());
    // Called directly so that the edit boxes and m_adding match the new selection without
    // depending on a signal from the grid.
    rowChanged();
}

// Brings the edit side in line with the grid. With no current row it only switches to adding and
// leaves the boxes as they are; otherwise it leaves adding mode and overwrites them.
void TfrmJieJiuRights::rowChanged()
{
    const int row = grdRights->currentSourceRow();
    if (row < 0) {
        m_adding = true;
        return;
    }
    m_adding = false;
    // The id comes from the row itself, so the name written below needs no lookup in the active
    // staff list.
    m_staffId = m_rights->text(row, QStringLiteral("DA_ID")).trimmed();
    {
        const QSignalBlocker blocker(lkcbClerkList);
        lkcbClerkList->setCurrentIndex(-1);
        lkcbClerkList->setEditText(m_rights->text(row, QStringLiteral("DA_XingMing")));
    }
    // findData gives -1 for a category that is not in the list; the box is then empty and save
    // asks for a choice.
    cbJieJiuLeiBie->setCurrentIndex(
        cbJieJiuLeiBie->findData(m_rights->value(row, QStringLiteral("SWJJLB_ID")).toLongLong()));
    edtDayQuantity->setValue(m_rights->value(row, QStringLiteral("SWJJR_DayQuantity")).toInt());
    edtMonthQuantity->setValue(m_rights->value(row, QStringLiteral("SWJJR_MonthQuantity")).toInt());
}

// Prepares an empty entry and writes nothing yet. The grid keeps its current row, so it is
// m_adding, not the selection, that tells save to insert.
void TfrmJieJiuRights::add()
{
    m_adding = true;
    m_staffId.clear();
    {
        const QSignalBlocker blocker(lkcbClerkList);
        lkcbClerkList->setCurrentIndex(-1);
        lkcbClerkList->clearEditText();
    }
    cbJieJiuLeiBie->setCurrentIndex(-1);
    edtDayQuantity->setValue(0);
    edtMonthQuantity->setValue(0);
    lkcbClerkList->setFocus();
}

void TfrmJieJiuRights::save()
{
    // Both tests count: the text can be emptied while m_staffId still holds the last row's id, and
    // text that names nobody leaves the id empty.
    if (lkcbClerkList->currentText().trimmed().isEmpty() || m_staffId.isEmpty()) {
        ShowMsg(m_sys.prompter(), QStringLiteral("请先选择借酒员工!"));
        return;
    }
    if (cbJieJiuLeiBie->currentIndex() < 0) {
        ShowMsg(m_sys.prompter(), QStringLiteral("请选择借酒类别!"));
        cbJieJiuLeiBie->setFocus();
        return;
    }
    const int row = grdRights->currentSourceRow();
    // An id of 0 asks for a new right. With m_adding set the result is 0 even if a row is
    // selected; otherwise it is the SWJJR_ID of that row, which is then updated.
    const qint64 rightId = m_adding || row < 0 ? 0 : m_rights->value(row, QStringLiteral("SWJJR_ID")).toLongLong();
    Failure failure;
    const qint64 saved = m_service->save(rightId, m_staffId, cbJieJiuLeiBie->currentData().toLongLong(),
                                         edtDayQuantity->value(), edtMonthQuantity->value(), &failure);
    // The service answers 0 when nothing was stored; the boxes keep their contents for another
    // try.
    if (saved == 0) {
        SayFailure(m_sys, failure);
        return;
    }
    // After an insert the form is ready for the next one. The order matters: reload ends in
    // rowChanged, which may fill the boxes and leave adding mode, and add then undoes both.
    if (rightId == 0) {
        reload(0);
        add();
        return;
    }
    // The filter is lifted before the reload, because the edit may have changed the staff member
    // or category the filter asks for, and the saved row could not be selected while hidden.
    static_cast<RightsFilter *>(m_filter)->set({}, 0);
    reload(saved);
    lkcbClerkList->setFocus();
}

void TfrmJieJiuRights::remove()
{
    const int row = grdRights->currentSourceRow();
    if (row < 0)
        return;
    // The service is asked for an objection before the user is, so no confirmation appears for a
    // right that may not be deleted.
    const QString problem = m_service->removeProblem(m_rights->text(row, QStringLiteral("SWJJR_DangAnID")).trimmed(),
                                                     m_sys.GetSystemDate());
    if (!problem.isEmpty()) {
        ShowMsg(m_sys.prompter(), problem);
        return;
    }
    if (ShowMsg(m_sys.prompter(),
                QStringLiteral("是否确认删除员工:%1,酒水类别:%2的借酒权限设置!")
                    .arg(m_rights->text(row, QStringLiteral("DA_XingMing")),
                         m_rights->text(row, QStringLiteral("SWJJLB_Name"))),
                MsgYesNo)
        == AnswerNo)
        return;
    Failure failure;
    if (!m_service->remove(m_rights->value(row, QStringLiteral("SWJJR_ID")).toLongLong(), &failure))
        SayFailure(m_sys, failure);
    // Runs after a failed delete too, so the grid shows what the database now holds.
    reload(0);
}

void TfrmJieJiuRights::query()
{
    // The visible text decides whether staff is a condition at all: with a blank box a null id is
    // passed, whatever m_queryStaffId holds.
    const bool byStaff = !lkcbClerkListQuery->currentText().trimmed().isEmpty();
    static_cast<RightsFilter *>(m_filter)->set(
        byStaff ? m_queryStaffId : QString(),
        cbJieJiuLeiBieQuery->currentIndex() >= 0 ? cbJieJiuLeiBieQuery->currentData().toLongLong() : 0);
    // The first match becomes current, or nothing when the filter leaves no rows. rowChanged is
    // called as well, since setting the same index again sends no change signal although the row
    // behind it may differ.
    grdRights->setCurrentIndex(m_filter->rowCount() > 0 ? m_filter->index(0, 0) : QModelIndex());
    rowChanged();
}

} // namespace sw
