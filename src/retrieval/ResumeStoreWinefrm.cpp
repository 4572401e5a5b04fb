/*
 * Hands stored bottle lines back to a guest, with the option of keeping some bottles of a line as
 * a new deposit. The caller sets the card first and then calls Load(), which fills m_lines; that
 * list is the working copy, and the grid is redrawn from it after each change. Edits stay in
 * memory until confirm() checks the lines, asks for a yes, and passes them with staff, room and
 * settings to the service in one request. Slips are printed only after the service reports
 * success, and a printing problem does not stop the dialog from closing as accepted.
 */
#include "retrieval/ResumeStoreWinefrm.h"

#include "app/Sysset.h"
#include "base/Prompter.h"
#include "db/RecordModel.h"
#include "reports/ReportPrinter.h"
#include "session/MemberLookup.h"
#include "session/Pickers.h"
#include "session/SelectClerkfrm.h"
#include "storedwine/VenueLookups.h"
#include "ui/DataGrid.h"
#include "ui/Failures.h"
#include "ui/FormButton.h"
#include "ui/ModalRunner.h"
#include "ui/StaffSwipe.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace sw {

TfrmResumeStoreWine::TfrmResumeStoreWine(TSysset &sys, Pickers &pickers, RetrievalService &service,
                                         VenueLookups &lookups, ModalRunner &runner, HttpGetter &http, QWidget *parent)
    : QDialog(parent)
    , m_sys(sys)
    , m_pickers(&pickers)
    , m_lookups(&lookups)
    , m_runner(runner)
    , m_http(http)
    , m_service(&service)
    , m_rows(new RecordModel({{QStringLiteral("SW_FoodName"), QStringLiteral("存酒名称")},
                              {QStringLiteral("SW_StoreDate"), QStringLiteral("存酒日期")},
                              {QStringLiteral("SW_StoreRoomNo"), QStringLiteral("存酒房台")},
                              {QStringLiteral("SW_OpenedFlagName"), QStringLiteral("开/整")},
                              {QStringLiteral("SW_Quantity"), QStringLiteral("存量")},
                              {QStringLiteral("SW_SpareQuantity"), QStringLiteral("余量")},
                              {QStringLiteral("SW_ContinueQuantity"), QStringLiteral("续存")},
                              {QStringLiteral("SW_ResumeQuantity"), QStringLiteral("本次取")}},
                             this))
{
    setObjectName(QStringLiteral("frmResumeStoreWine"));
    setWindowTitle(QStringLiteral("取酒"));
    resize(760, 520);
    auto line = [this](const char *name, int max) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(max);
        return e;
    };
    cbResumeRoomNo = new QComboBox(this);
    cbResumeRoomNo->setObjectName(QStringLiteral("cbResumeRoomNo"));
    cbResumeRoomNo->addItems(m_lookups->rooms());
    // No room is preselected; the operator or setRoom() chooses one.
    cbResumeRoomNo->setCurrentIndex(-1);
    edtResumeNote = line("edtResumeNote", 100);
    edtResumeClerk = line("edtResumeClerk", 30);
    // Not typed into: the name comes from a staff card, the staff picker or setClerkName().
    edtResumeClerk->setEnabled(false);
    btnSelectClerk = FormButton(this, "btnSelectClerk", QStringLiteral("选择员工"));
    // A setting of 1 leaves the card swipe as the operator's only way to name the staff member. At
    // other values the picker is open too, and confirm() insists on a name for any value above 0.
    btnSelectClerk->setEnabled(sys.params.retrieveNeedsStaffCard != 1);
    dbgrdhDanJuMingXi = new DataGrid(this);
    dbgrdhDanJuMingXi->setObjectName(QStringLiteral("dbgrdhDanJuMingXi"));
    dbgrdhDanJuMingXi->setModel(m_rows);
    edtContinueStoreQuantity = new QSpinBox(this);
    edtContinueStoreQuantity->setObjectName(QStringLiteral("edtContinueStoreQuantity"));
    edtContinueStoreQuantity->setReadOnly(true);
    // Nothing can be kept back until rowChanged() sets the range for a selected line.
    edtContinueStoreQuantity->setRange(0, 0);
    gbNew = new QGroupBox(QStringLiteral("余量重存"), this);
    gbNew->setObjectName(QStringLiteral("gbNew"));
    edtStoreWineNo = line("edtStoreWineNo", 12);
    auto *newLayout = new QHBoxLayout(gbNew);
    newLayout->addWidget(new QLabel(QStringLiteral("新酒卡号:"), gbNew));
    newLayout->addWidget(edtStoreWineNo);
    // Where numbers are assigned automatically there is no new number to type, so the field is
    // hidden.
    gbNew->setVisible(sys.params.wineNoAutoMode != 1);
    btnBaoCunMingxi = FormButton(this, "btnBaoCunMingxi", QStringLiteral("&B保存修改"));
    btnBaoCunMingxi->setEnabled(false);
    edtGuestName = line("edtGuestName", 30);
    edtPhone = line("edtPhone", 30);
    edtSWM_No = line("edtSWM_No", 30);
    for (QLineEdit *e : {edtGuestName, edtPhone, edtSWM_No})
        e->setEnabled(false);
    btnOk = FormButton(this, "btnOk", QStringLiteral("&O.确认取酒"));
    btnExit = FormButton(this, "btnExit", QStringLiteral("取消(&C)"));

    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("取酒房间:"), this), 0, 0);
    top->addWidget(cbResumeRoomNo, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("取酒备注:"), this), 0, 2);
    top->addWidget(edtResumeNote, 0, 3);
    top->addWidget(new QLabel(QStringLiteral("取酒员工:"), this), 1, 0);
    top->addWidget(edtResumeClerk, 1, 1);
    top->addWidget(btnSelectClerk, 1, 2);
    auto *keep = new QHBoxLayout;
    keep->addWidget(new QLabel(QStringLiteral("续存数:"), this));
    keep->addWidget(edtContinueStoreQuantity);
    keep->addWidget(gbNew);
    keep->addWidget(btnBaoCunMingxi);
    keep->addStretch();
    auto *guestBox = new QGroupBox(QStringLiteral("客人信息"), this);
    auto *guest = new QGridLayout(guestBox);
    guest->addWidget(new QLabel(QStringLiteral("客人姓名:"), guestBox), 0, 0);
    guest->addWidget(edtGuestName, 0, 1);
    guest->addWidget(new QLabel(QStringLiteral("客人电话:"), guestBox), 0, 2);
    guest->addWidget(edtPhone, 0, 3);
    guest->addWidget(new QLabel(QStringLiteral("登记单号:"), guestBox), 0, 4);
    guest->addWidget(edtSWM_No, 0, 5);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnOk);
    bottom->addWidget(btnExit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(guestBox);
    layout->addLayout(top);
    layout->addWidget(dbgrdhDanJuMingXi, 1);
    layout->addLayout(keep);
    layout->addLayout(bottom);

    connect(btnSelectClerk, &QPushButton::clicked, this, &TfrmResumeStoreWine::pickStaff);
    connect(btnBaoCunMingxi, &QPushButton::clicked, this, &TfrmResumeStoreWine::saveChange);
    connect(btnOk, &QPushButton::clicked, this, &TfrmResumeStoreWine::confirm);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    // Connected after setModel, which gives the grid the selection model used here; connected
    // earlier, the row changes would be missed.
    connect(dbgrdhDanJuMingXi->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmResumeStoreWine::rowChanged);
}

TfrmResumeStoreWine::~TfrmResumeStoreWine() = default;

bool TfrmResumeStoreWine::Load(const QList<qint64> &lineIds)
{
    const CardGuest guest = m_lookups->cardGuest(m_cardNo);
    // An unreadable card stops the load before any line is read. A card that is merely not found
    // leaves the guest fields as they are, and the lines are still loaded.
    if (guest.unread)
        return false;
    if (guest.found) {
        edtGuestName->setText(guest.name);
        edtPhone->setText(guest.phone);
        edtSWM_No->setText(m_cardNo);
    }
    const bool ok = m_service->loadLines(m_cardNo, lineIds, &m_lines);
    // Drawn even when the lines could not be read, so the grid matches m_lines whatever the
    // result.
    showRows();
    return ok;
}

void TfrmResumeStoreWine::setRoom(const QString &roomNo)
{
    // findText gives -1 for a room that is not in the list, which leaves the box without a
    // selection instead of on a wrong room.
    cbResumeRoomNo->setCurrentIndex(cbResumeRoomNo->findText(roomNo.trimmed()));
}

void TfrmResumeStoreWine::setClerkName(const QString &name)
{
    // Sets the name only; m_clerkNo is set by pickStaff() and acceptCard().
    edtResumeClerk->setText(name);
}

void TfrmResumeStoreWine::askFor(qint64 lineId, int bottles)
{
    for (int row = 0; row < m_lines.size(); ++row) {
        RetrievalLine &l = m_lines[row];
        // Acts only on a real split: at least one bottle out and at least one kept, on a line that
        // allows it. A request for all 6 of 6 bottles changes nothing here, as there is no rest to
        // keep.
        if (l.id != lineId || bottles <= 0 || bottles >= l.bottles || !l.canContinue())
            continue;
        // With 6 bottles on the line and 2 asked for, 4 are kept.
        const int kept = l.bottles - bottles;
        if (m_sys.params.wineNoAutoMode == 1) {
            RetrievalService::setContinue(l, kept, QString());
            showRows();
            return;
        }
        dbgrdhDanJuMingXi->setCurrentQuietly(m_rows->index(row, 0));
        // Called directly so that the spin box has this line's range before the value is set. With
        // the old range, perhaps 0 to 0, setValue would cut the count down.
        rowChanged();
        // So far the count stands only in the spin box; saveChange() puts it into m_lines once a
        // number has been entered.
        edtContinueStoreQuantity->setValue(kept);
        edtStoreWineNo->setFocus();
        return;
    }
}

void TfrmResumeStoreWine::showRows()
{
    // The row is noted before the model is refilled, so the operator stays on the same line after
    // a save. No current row counts as row 0.
    const int current = qMax(0, dbgrdhDanJuMingXi->currentSourceRow());
    QList<QVariantMap> rows;
    // Grid rows are built in the order of m_lines, and the other methods use the grid's source row
    // as an index into that list. Sorting or filtering m_lines alone would make them act on the
    // wrong line.
    for (const RetrievalLine &l : m_lines)
        rows << QVariantMap{{QStringLiteral("SW_FoodName"), l.foodName},
                            {QStringLiteral("SW_StoreDate"), l.storeDate},
                            {QStringLiteral("SW_StoreRoomNo"), l.storeRoom},
                            {QStringLiteral("SW_OpenedFlagName"), OpenedName(l.opened)},
                            {QStringLiteral("SW_Quantity"), l.bottles},
                            {QStringLiteral("SW_SpareQuantity"), QString::number(l.remainder, 'f', 2)},
                            {QStringLiteral("SW_ContinueQuantity"), l.continueCount},
                            {QStringLiteral("SW_ResumeQuantity"), l.resumeQuantity}};
    {
        // Keeps rowChanged() from running halfway through the refill; it is called once below,
        // when rows and selection agree again.
        const QSignalBlocker blocker(dbgrdhDanJuMingXi->selectionModel());
        m_rows->setRows(rows);
        // If the list got shorter, the last row is taken: a current row of 4 with 3 rows left
        // becomes row 2.
        if (!rows.isEmpty())
            dbgrdhDanJuMingXi->setCurrentQuietly(m_rows->index(qMin(current, int(rows.size()) - 1), 0));
    }
    rowChanged();
}

void TfrmResumeStoreWine::rowChanged()
{
    const int row = dbgrdhDanJuMingXi->currentSourceRow();
    // Null when no row is current or the index lies outside m_lines; the controls then fall back
    // to 0 and read-only.
    const RetrievalLine *l = row >= 0 && row < m_lines.size() ? &m_lines.at(row) : nullptr;
    const bool can = l && l->canContinue();
    // A line that can be split goes up to one less than its bottles, so 6 bottles allow 0 to 5 and
    // at least one goes out. For other lines the range only reaches the count already held, so
    // that it can be displayed without being cut. The range comes before the value because a spin
    // box clamps to its current range.
    edtContinueStoreQuantity->setRange(0, can ? l->bottles - 1 : qMax(0, l ? l->continueCount : 0));
    edtContinueStoreQuantity->setValue(l ? l->continueCount : 0);
    edtContinueStoreQuantity->setReadOnly(!can);
    btnBaoCunMingxi->setEnabled(can);
}

void TfrmResumeStoreWine::saveChange()
{
    const int row = dbgrdhDanJuMingXi->currentSourceRow();
    if (row < 0 || row >= m_lines.size())
        return;
    const QString no = edtStoreWineNo->text().trimmed();
    const int count = edtContinueStoreQuantity->value();
    // New numbers already taken by the other kept-back lines of this retrieval, for the check
    // below. The current row is left out, so saving it again does not meet its own earlier number.
    QStringList others;
    for (int i = 0; i < m_lines.size(); ++i)
        if (i != row && m_lines.at(i).continueCount > 0)
            others << m_lines.at(i).newNo;
    const QString problem = m_service->continueProblem(count, no, m_sys.params.wineNoAutoMode == 1, others);
    if (!problem.isEmpty()) {
        ShowMsg(m_sys.prompter(), problem);
        // A rejected number is removed so the next one can be typed straight away. The line in
        // m_lines is untouched, and the count stays in the spin box.
        if (!no.isEmpty())
            edtStoreWineNo->clear();
        edtStoreWineNo->setFocus();
        return;
    }
    // Changes the working copy only; the service receives it when the retrieval is confirmed.
    // showRows() then reloads the controls from the saved line.
    RetrievalService::setContinue(m_lines[row], count, no);
    showRows();
}

void TfrmResumeStoreWine::pickStaff()
{
    TfrmSelectClerk picker(m_sys, m_pickers->staff, this);
    picker.LoadStaffList();
    // Cancelling keeps the staff member chosen before. Otherwise number and name are replaced
    // together, so they describe the same person.
    if (m_runner.run(picker) != QDialog::Accepted)
        return;
    m_clerkNo = picker.clerkNo();
    edtResumeClerk->setText(picker.clerkName());
}

bool TfrmResumeStoreWine::acceptCard(const QString &cardNo)
{
    // A card equal to the last one is passed back as not taken. It is remembered before the
    // lookup, so a card that names no clerk is not looked up twice in a row either.
    if (cardNo == m_lastCard)
        return false;
    m_lastCard = cardNo;
    QString no, name;
    if (ClerkOfSwipedCard(m_sys, cardNo, &no, &name)) {
        m_clerkNo = no;
        edtResumeClerk->setText(name);
    }
    return true;
}

void TfrmResumeStoreWine::confirm()
{
    if (m_sys.params.retrieveNeedsStaffCard > 0 && edtResumeClerk->text().isEmpty()) {
        ShowMsg(m_sys.prompter(), QStringLiteral("请先刷取酒员工的卡!"));
        return;
    }
    // Fetched once and used for both the check and the session, so the lines are judged and booked
    // under the same date even if it changes while the question is on screen.
    const QString today = m_sys.GetSystemDate();
    bool failed = false;
    const QString problem = m_service->check(m_lines, today, &failed);
    if (failed)
        return;
    if (!problem.isEmpty()) {
        ShowMsg(m_sys.prompter(), problem);
        return;
    }
    if (ShowMsg(m_sys.prompter(), QStringLiteral("是否确认取出存酒?"), MsgYesNo) == AnswerNo)
        return;
    RetrievalService::Request r;
    r.session = m_sys.session(today);
    r.cardNo = m_cardNo;
    r.lines = m_lines;
    r.clerkNo = m_clerkNo;
    r.clerkName = edtResumeClerk->text();
    r.roomNo = cbResumeRoomNo->currentText();
    r.note = edtResumeNote->text();
    r.autoNumbers = m_sys.params.wineNoAutoMode == 1;
    // The membership only matters for bottles that stay, so a retrieval that takes everything
    // skips that lookup and cannot be held up by it.
    const bool continues
        = std::any_of(m_lines.cbegin(), m_lines.cend(), [](const RetrievalLine &l) { return l.continueCount > 0; });
    if (continues) {
        const VipExtension member = GetVipStoreExtension(m_sys, m_http, m_cardNo);
        // Stops before anything is written, because going on would book the kept bottles without
        // knowing the member's extra months and days.
        if (member.unread) {
            SayReadFailure(m_sys, kMemberReadWhat);
            return;
        }
        r.extension = {member.months, member.days};
    }
    r.depositSms = {m_sys.params.depositSmsEnabled, m_sys.params.depositSmsTemplate};
    r.retrievalSms = {m_sys.params.retrieveSmsEnabled, m_sys.params.retrieveSmsTemplate};
    r.spareMonad = m_sys.params.spareMonad;
    // Stays 0 unless setRequest() was called for a room's request.
    r.callId = m_callId;
    const RetrievalService::Outcome out = m_service->retrieve(r);
    // The dialog stays open with all entries, so the operator can correct something and confirm
    // again.
    if (!out.ok) {
        SayFailure(m_sys, out.failure);
        return;
    }
    // The wine is out: a slip that fails to print is said, not undone.
    QString error;
    if (PrintRetrievalSlip(m_sys, m_cardNo, out.lastLineId, out.lastNewNo, &error) == ReportPrinter::Outcome::Failed)
        ShowMsg(m_sys.prompter(), error);
    // A non-empty new number means bottles were kept, and that deposit gets a slip of its own.
    // This runs even if the first slip failed.
    if (!out.lastNewNo.isEmpty()
        && PrintDepositSaveSlip(m_sys, m_cardNo, out.lastNewNo, &error) == ReportPrinter::Outcome::Failed)
        ShowMsg(m_sys.prompter(), error);
    // Reached whatever the printing did; staying open would invite a second retrieval of the same
    // wine.
    accept();
}

} // namespace sw
