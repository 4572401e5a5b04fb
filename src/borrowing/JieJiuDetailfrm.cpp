/*
 * Shows what one staff member borrowed and returned in the period and starts new borrows, returns
 * and cancellations from there. The person comes in by card through acceptCard(), or is picked in
 * findStaff() and then authorised. Both ways meet in identify(), which sets m_staffId and calls
 * refresh(). While m_staffId is empty, the borrow, return and cancel buttons do nothing. Each of
 * these actions works on the same ledger and is followed by a refresh, so the grids are read again
 * and not edited here.
 */
#include "borrowing/JieJiuDetailfrm.h"

#include "app/Sysset.h"
#include "base/Prompter.h"
#include "borrowing/BorrowLedger.h"
#include "borrowing/JieJiuAddfrm.h"
#include "borrowing/JieJiuGridsfrm.h"
#include "borrowing/JieJiuHuanJiufrm.h"
#include "db/RecordModel.h"
#include "session/Pickers.h"
#include "session/SelectAuthorizeClerkfrm.h"
#include "session/SelectClerkfrm.h"
#include "ui/DataGrid.h"
#include "ui/Failures.h"
#include "ui/FormButton.h"
#include "ui/ModalRunner.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sw {

TfrmJieJiuDetail::TfrmJieJiuDetail(TSysset &sys, Pickers &pickers, BorrowCategories &categories, BorrowLedger &ledger,
                                   VenueLookups &lookups, ModalRunner &runner, const QString &hostName, QWidget *parent)
    : QDialog(parent)
    , m_sys(sys)
    , m_pickers(&pickers)
    , m_itemCategories(&categories)
    , m_lookups(&lookups)
    , m_runner(runner)
    , m_hostName(hostName)
    , m_ledger(&ledger)
    , m_usage(BorrowLedger::newUsageModel(this))
    , m_rows(BorrowLedger::newLedgerModel(this, false))
{
    setObjectName(QStringLiteral("frmJieJiuDetail"));
    setWindowTitle(QStringLiteral("借还明细"));
    resize(900, 600);
    edtClerkName = new QLineEdit(this);
    edtClerkName->setObjectName(QStringLiteral("edtClerkName"));
    edtClerkName->setReadOnly(true);
    lblHintError = new QLabel(QStringLiteral("无借酒权限"), this);
    lblHintError->setObjectName(QStringLiteral("lblHintError"));
    lblHintError->setStyleSheet(QStringLiteral("color:red"));
    lblHintError->hide();
    lblNoCardAuthClerk = new QLabel(QStringLiteral("无卡授权:"), this);
    lblNoCardAuthClerk->setObjectName(QStringLiteral("lblNoCardAuthClerk"));
    lblNoCardAuthClerk->setStyleSheet(QStringLiteral("color:red"));
    lblNoCardAuthClerk->hide();
    auto *btnClear = FormButton(this, "btnClear", QStringLiteral("&L.清除"));
    auto *btnSelectReserveClerk = FormButton(this, "btnSelectReserveClerk", QStringLiteral("查找员工"));
    grdUsage = JieJiuGrid(this, "grdUsage", m_usage);
    // The grid sees the rows through a proxy that shortens the times, while m_rows keeps the full
    // records that refresh() and cancelRow() work on.
    grdDetail = JieJiuGrid(this, "grdDetail", new JieJiuTimeOfDay(m_rows, this));
    lblTotals = new QLabel(this);
    lblTotals->setObjectName(QStringLiteral("lblTotals"));
    auto *btnReturn = FormButton(this, "btnReturn", QStringLiteral("返回(&X)"));
    auto *btnJie = FormButton(this, "btnJie", QStringLiteral("借酒(&J)"));
    auto *btnHuan = FormButton(this, "btnHuan", QStringLiteral("还酒(&H)"));
    auto *btnCancel = FormButton(this, "btnCancel", QStringLiteral("取消(&C)"));

    auto *who = new QHBoxLayout;
    who->addWidget(new QLabel(QStringLiteral("借酒人:"), this));
    who->addWidget(edtClerkName);
    who->addWidget(lblHintError);
    who->addWidget(lblNoCardAuthClerk);
    who->addStretch();
    who->addWidget(btnClear);
    who->addWidget(btnSelectReserveClerk);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lblTotals);
    bottom->addStretch();
    for (QPushButton *b : {btnJie, btnHuan, btnCancel, btnReturn})
        bottom->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(who);
    layout->addWidget(grdUsage, 1);
    layout->addWidget(grdDetail, 3);
    layout->addLayout(bottom);

    connect(btnClear, &QPushButton::clicked, this, &TfrmJieJiuDetail::clear);
    connect(btnSelectReserveClerk, &QPushButton::clicked, this, &TfrmJieJiuDetail::findStaff);
    connect(btnJie, &QPushButton::clicked, this, &TfrmJieJiuDetail::borrow);
    connect(btnHuan, &QPushButton::clicked, this, &TfrmJieJiuDetail::giveBack);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmJieJiuDetail::cancelRow);
    connect(btnReturn, &QPushButton::clicked, this, &QDialog::accept);
}

TfrmJieJiuDetail::~TfrmJieJiuDetail() = default;

void TfrmJieJiuDetail::IdentifyCard(const QString &cardNo)
{
    identify(cardNo, {});
}

// The card just read is turned down, so reading it twice in a row does not load the grids again.
bool TfrmJieJiuDetail::acceptCard(const QString &cardNo)
{
    if (cardNo == m_lastCard)
        return false;
    IdentifyCard(cardNo);
    return true;
}

// Looks the person up by card, or by staff id when the card number is empty. With card A7,
// staffByCard() fills in both id and name; with no card and staff id 105, the id is kept and only
// the name is asked for.
void TfrmJieJiuDetail::identify(const QString &cardNo, const QString &staffId)
{
    // Empty after a lookup by id, so the next card is taken even if it is the one used before.
    m_lastCard = cardNo;
    if (cardNo.isEmpty()) {
        edtClerkName->clear();
        lblHintError->hide();
        closeGrids();
    }
    QString id = staffId, name;
    const Lookup found
        = cardNo.isEmpty() ? m_ledger->staffById(staffId, &name) : m_ledger->staffByCard(cardNo, &id, &name);
    // A read error gets its own message and then goes through the same branch as an unknown
    // person, so the previous borrower does not stay active after a failed read.
    if (found == Lookup::Failed)
        SayReadFailure(m_sys, BorrowLedger::kStaffReadWhat);
    if (found != Lookup::Found) {
        m_staffId.clear();
        edtClerkName->clear();
        lblHintError->show();
        closeGrids();
        return;
    }
    lblHintError->hide();
    m_staffId = id;
    edtClerkName->setText(name);
    refresh();
}

// Usage is read for the system date, the movements for the BorrowPeriod built from that date.
void TfrmJieJiuDetail::refresh()
{
    if (m_staffId.isEmpty())
        return;
    const QString day = m_sys.GetSystemDate();
    // The movements are not read if the usage already failed; one message covers either failure.
    if (!m_ledger->loadUsage(m_staffId, day, m_usage) || !m_ledger->loadLedger(m_staffId, BorrowPeriod(day), m_rows))
        SayReadFailure(m_sys, QStringLiteral("借还明细"));
    // Summed from m_rows, so it has to follow the load.
    lblTotals->setText(JieJiuTotals(m_rows));
}

void TfrmJieJiuDetail::closeGrids()
{
    m_usage->clear();
    m_rows->clear();
    lblTotals->clear();
}

// Drops the no-card authorisation along with the person, so borrow() no longer passes it on.
void TfrmJieJiuDetail::clear()
{
    m_staffId.clear();
    m_noCardAuthorizer.clear();
    edtClerkName->clear();
    lblNoCardAuthClerk->clear();
    lblNoCardAuthClerk->hide();
    lblHintError->hide();
    closeGrids();
}

// Borrowing without a card takes two steps: pick the staff member, then get it authorised. Backing
// out of the first step changes nothing; backing out of the second clears the screen, including a
// borrower shown before.
void TfrmJieJiuDetail::findStaff()
{
    TfrmSelectClerk picker(m_sys, m_pickers->staff, this);
    picker.LoadStaffList({0, 1, 3, 4});
    if (m_runner.run(picker) != QDialog::Accepted)
        return;
    const QString staffId = picker.clerkNo();
    AuthorizeRequest request;
    request.kind = kBorrowOverLimitKind;
    request.description = QStringLiteral(" 员工:%1 无卡借酒授权").arg(staffId);
    TfrmSelectAuthorizeClerk auth(m_sys, *m_pickers, m_runner, request, m_hostName, this);
    auth.setSelectClerkEnabled(false);
    auth.setCardBoxReadOnly(true);
    if (m_runner.run(auth) != QDialog::Accepted) {
        clear();
        return;
    }
    // Kept for borrow(), which hands the name and the label's text to the entry dialog.
    m_noCardAuthorizer = auth.authorizerName();
    lblNoCardAuthClerk->setText(QStringLiteral("无卡授权:") + m_noCardAuthorizer);
    lblNoCardAuthClerk->show();
    identify({}, staffId);
}

void TfrmJieJiuDetail::borrow()
{
    if (m_staffId.isEmpty())
        return;
    TfrmJieJiuAdd entry(m_sys, *m_pickers, *m_itemCategories, *m_ledger, m_runner, m_hostName, this);
    // Only a person authorised without a card is handed over. Otherwise the entry dialog opens
    // with no borrower set from here.
    if (!m_noCardAuthorizer.isEmpty()) {
        entry.IdentifyStaff(m_staffId);
        entry.setNoCardAuthorizer(m_noCardAuthorizer, lblNoCardAuthClerk->text());
    }
    if (m_runner.run(entry) == QDialog::Accepted)
        refresh();
}

// The return dialog is not given m_staffId; it identifies the person by card itself, so the one
// returning may differ from the borrower shown. The refresh still reads the borrower of this
// screen.
void TfrmJieJiuDetail::giveBack()
{
    if (m_staffId.isEmpty())
        return;
    TfrmJieJiuHuanJiu entry(m_sys, *m_itemCategories, *m_ledger, *m_lookups, m_runner, this);
    if (m_runner.run(entry) == QDialog::Accepted)
        refresh();
}

// Cancels the selected movement after a question and an authorisation; declining either leaves the
// ledger untouched.
void TfrmJieJiuDetail::cancelRow()
{
    const int row = grdDetail->currentSourceRow();
    if (m_staffId.isEmpty() || row < 0)
        return;
    const int flag = m_rows->value(row, QStringLiteral("SWJJD_Flag")).toInt();
    // Brought-forward rows cannot be cancelled here, and the method leaves without a message.
    if (flag == BroughtForward)
        return;
    // The question adds both columns so that one text serves borrows and returns: 6 out and 0 back
    // asks about 6, 0 out and 2 back asks about 2. The authorisation text further down uses only
    // the column that fits the flag.
    const int out = m_rows->value(row, QStringLiteral("SWJJD_Quantity_Jie")).toInt();
    const int back = m_rows->value(row, QStringLiteral("SWJJD_Quantity_Huan")).toInt();
    const QString food = m_rows->text(row, QStringLiteral("SWJJD_FoodName"));
    const QString room = m_rows->text(row, QStringLiteral("SWJJD_RoomNo"));
    if (ShowMsg(m_sys.prompter(),
                QStringLiteral("是否确认取消%1,酒水项目:%2,数量:%3?")
                    .arg(m_rows->text(row, QStringLiteral("FlagName")), food)
                    .arg(out + back),
                MsgYesNo)
        == AnswerNo)
        return;
    // The same kind of authorisation as for borrowing without a card in findStaff().
    AuthorizeRequest request;
    request.kind = kBorrowOverLimitKind;
    request.roomNo = room;
    request.description = flag == Borrowed
        ? QStringLiteral(" 房台:%1 借酒人:%2,酒水项目:%3,数量:%4").arg(room, edtClerkName->text(), food).arg(out)
        : QStringLiteral(" 房台:%1 还酒人:%2,酒水项目:%3,数量:%4").arg(room, edtClerkName->text(), food).arg(back);
    // Has to be accepted before the ledger is touched, because cancel() takes the authoriser's
    // name.
    TfrmSelectAuthorizeClerk auth(m_sys, *m_pickers, m_runner, request, m_hostName, this);
    auth.setSelectClerkEnabled(false);
    auth.setCardBoxReadOnly(true);
    if (m_runner.run(auth) != QDialog::Accepted)
        return;
    Failure failure;
    if (!m_ledger->cancel(m_sys.session(), m_rows->value(row, QStringLiteral("SWJJD_ID")).toLongLong(),
                          auth.authorizerName(), &failure))
        SayFailure(m_sys, failure);
    // Runs after a failed cancellation too, so the grids show the ledger's present state.
    refresh();
}

} // namespace sw
