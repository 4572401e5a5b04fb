/*
 * Sends a member's stored bottles to another branch and receives those sent here, as a two-tab
 * dialog over ChainTransfers. On the first tab a card lookup fills m_lines and its grid; send()
 * turns the ticked rows into line ids, asks, sends, prints the slip and reads the lists again.
 * Cancelling and reprinting start from the row selected in the sent list. On the second tab the
 * slip's number and a receiver's name go to ChainTransfers, and the lines that come back are
 * shown. m_cardNo, set once a lookup has succeeded, ties a send to the card that was looked up
 * rather than to what the field says now.
 */
#include "desk/StoreWineTransferfrm.h"

#include "app/Sysset.h"
#include "base/Prompter.h"
#include "reports/ReportPrinter.h"
#include "ui/Failures.h"
#include "ui/FormButton.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace sw {
namespace {

// The design printSlip() hands to ReportPrinter, for a first print and a reprint alike.
const QString kSlipDesign = QStringLiteral("00040");

// An empty read-only grid with one column per header. Whole rows are selected, one at a time,
// which selectedTransfer() counts on when it reads the current row.
QTableWidget *newGrid(QWidget *parent, const char *name, const QStringList &headers)
{
    auto *grid = new QTableWidget(0, int(headers.size()), parent);
    grid->setObjectName(QLatin1String(name));
    grid->setHorizontalHeaderLabels(headers);
    // Stops typing into cells only; a check box in a cell can still be ticked.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// Appends one row. With checkable set, the first cell alone gets a tick box and starts ticked, so
// a card is sent whole unless the clerk unticks something.
void addRow(QTableWidget *grid, const QStringList &cells, bool checkable = false)
{
    const int row = grid->rowCount();
    grid->insertRow(row);
    for (int c = 0; c < cells.size(); ++c) {
        auto *item = new QTableWidgetItem(cells[c]);
        if (checkable && c == 0) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        }
        // The grid owns the item from here and deletes it when the row goes, as with
        // setRowCount(0).
        grid->setItem(row, c, item);
    }
}

// The cells of one bottle line, in the order of kLineHeaders; change both together. A remainder of
// 0.5 reads "0.50", and a line with no valid end date gets an empty cell.
QStringList lineCells(const ChainTransfers::Line &l)
{
    return {l.drink, l.opened ? QStringLiteral("开封") : QStringLiteral("整瓶"), QString::number(l.bottles),
            QString::number(l.remainder, 'f', 2), l.endDate.toString(Qt::ISODate)};
}

// Shared by the card's grid and the received grid, since lineCells() fills both.
const QStringList kLineHeaders{QStringLiteral("存酒名称"), QStringLiteral("开/整"), QStringLiteral("存量"),
                               QStringLiteral("余量"), QStringLiteral("到期日")};

} // namespace

// Keeps references to sys and transfers, so both must outlive the dialog. The widgets belong to
// their Qt parents and need no deleting.
TfrmStoreWineTransfer::TfrmStoreWineTransfer(TSysset &sys, ChainTransfers &transfers, QWidget *parent)
    : QDialog(parent)
    , m_sys(sys)
    , m_transfers(transfers)
{
    setObjectName(QStringLiteral("frmStoreWineTransfer"));
    setWindowTitle(QStringLiteral("分店调拨"));
    resize(760, 560);
    tabTransfer = new QTabWidget(this);
    tabTransfer->setObjectName(QStringLiteral("tabTransfer"));

    // Sending: a member's card, its lines, where they go.
    auto *out = new QWidget(tabTransfer);
    edtCardNo = new QLineEdit(out);
    edtCardNo->setObjectName(QStringLiteral("edtCardNo"));
    edtCardNo->setMaxLength(12);
    btnFindCard = FormButton(out, "btnFindCard", QStringLiteral("查找"));
    grdCardLines = newGrid(out, "grdCardLines", kLineHeaders);
    // The ticks alone choose what is sent; a highlighted row beside them would suggest a second
    // choice.
    grdCardLines->setSelectionMode(QAbstractItemView::NoSelection);
    cmbToBranch = new QComboBox(out);
    cmbToBranch->setObjectName(QStringLiteral("cmbToBranch"));
    cmbToBranch->setMinimumWidth(160);
    edtSendClerk = new QLineEdit(out);
    edtSendClerk->setObjectName(QStringLiteral("edtSendClerk"));
    edtSendClerk->setMaxLength(30);
    btnSend = FormButton(out, "btnSend", QStringLiteral("&S.调出并打印调拨单"));
    grdSent = newGrid(out, "grdSent",
                      {QStringLiteral("调拨单号"), QStringLiteral("调往分店"), QStringLiteral("会员"),
                       QStringLiteral("状态"), QStringLiteral("调出人"), QStringLiteral("调出时间"),
                       QStringLiteral("接收人"), QStringLiteral("接收时间")});
    btnCancelTransfer = FormButton(out, "btnCancelTransfer", QStringLiteral("撤销调拨"));
    btnReprint = FormButton(out, "btnReprint", QStringLiteral("补打调拨单"));

    auto *cardRow = new QHBoxLayout;
    cardRow->addWidget(new QLabel(QStringLiteral("登记卡号:"), out));
    cardRow->addWidget(edtCardNo);
    cardRow->addWidget(btnFindCard);
    cardRow->addStretch();
    auto *sendRow = new QHBoxLayout;
    sendRow->addWidget(new QLabel(QStringLiteral("调往分店:"), out));
    sendRow->addWidget(cmbToBranch);
    sendRow->addWidget(new QLabel(QStringLiteral("经手人:"), out));
    sendRow->addWidget(edtSendClerk);
    sendRow->addStretch();
    sendRow->addWidget(btnSend);
    auto *sentButtons = new QHBoxLayout;
    sentButtons->addWidget(new QLabel(QStringLiteral("本店调出的调拨单"), out));
    sentButtons->addStretch();
    sentButtons->addWidget(btnReprint);
    sentButtons->addWidget(btnCancelTransfer);
    auto *outLayout = new QVBoxLayout(out);
    outLayout->addLayout(cardRow);
    outLayout->addWidget(grdCardLines, 1);
    outLayout->addLayout(sendRow);
    outLayout->addLayout(sentButtons);
    outLayout->addWidget(grdSent, 1);
    // Added first, so this is index 0, the number showCard() and the focus handler below rely on.
    tabTransfer->addTab(out, QStringLiteral("调出"));

    // Receiving: the number from the slip, typed or scanned.
    auto *in = new QWidget(tabTransfer);
    edtTransferNo = new QLineEdit(in);
    edtTransferNo->setObjectName(QStringLiteral("edtTransferNo"));
    edtTransferNo->setMaxLength(20);
    edtReceiver = new QLineEdit(in);
    edtReceiver->setObjectName(QStringLiteral("edtReceiver"));
    edtReceiver->setMaxLength(30);
    btnReceive = FormButton(in, "btnReceive", QStringLiteral("&R.接收"));
    lblReceived = new QLabel(in);
    lblReceived->setObjectName(QStringLiteral("lblReceived"));
    lblReceived->setWordWrap(true);
    grdReceived = newGrid(in, "grdReceived", kLineHeaders);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("调拨单号:"), edtTransferNo);
    form->addRow(QStringLiteral("接收人:"), edtReceiver);
    auto *inLayout = new QVBoxLayout(in);
    auto *inRow = new QHBoxLayout;
    inRow->addLayout(form);
    inRow->addWidget(btnReceive, 0, Qt::AlignBottom);
    inRow->addStretch();
    inLayout->addLayout(inRow);
    inLayout->addWidget(lblReceived);
    inLayout->addWidget(grdReceived, 1);
    tabTransfer->addTab(in, QStringLiteral("调入"));

    btnClose = FormButton(this, "btnClose", QStringLiteral("&C.关闭"));
    auto *body = new QVBoxLayout;
    body->addWidget(tabTransfer);
    LayOutDialog(this, body, {btnClose}, 1);

    connect(edtCardNo, &QLineEdit::returnPressed, this, &TfrmStoreWineTransfer::findCard);
    connect(btnFindCard, &QPushButton::clicked, this, &TfrmStoreWineTransfer::findCard);
    connect(btnSend, &QPushButton::clicked, this, &TfrmStoreWineTransfer::send);
    connect(btnCancelTransfer, &QPushButton::clicked, this, &TfrmStoreWineTransfer::cancelSelected);
    connect(btnReprint, &QPushButton::clicked, this, &TfrmStoreWineTransfer::reprintSelected);
    // Enter does the same as the button, so a scanner that ends its input with Enter receives the
    // transfer without a click.
    connect(edtTransferNo, &QLineEdit::returnPressed, this, &TfrmStoreWineTransfer::receive);
    connect(btnReceive, &QPushButton::clicked, this, &TfrmStoreWineTransfer::receive);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    // The bar types or scans at once: the card on the first tab, the
    // slip's number on the second.
    connect(tabTransfer, &QTabWidget::currentChanged, this,
            [this](int index) { (index == 0 ? edtCardNo : edtTransferNo)->setFocus(); });
    // The handler above runs only when the tab changes, so the first tab's field needs its focus
    // set here.
    edtCardNo->setFocus();

    // Both names start as the operator logged in and can be typed over when someone else hands
    // over or takes the bottles.
    const QString me = m_sys.session().operatorName;
    edtSendClerk->setText(me);
    edtReceiver->setText(me);
    loadBranches();
    loadSent();
}

// Refills the list of destinations. The old failure is wiped before reading, so a read that
// succeeds lets send() go on.
void TfrmStoreWineTransfer::loadBranches()
{
    cmbToBranch->clear();
    QList<ChainBranches::Branch> branches;
    // Said when a send is tried, not as the screen opens on a receive.
    m_branchesUnread = {};
    m_transfers.destinations(&branches, &m_branchesUnread);
    // The item shows number and name, and its data is the number alone: branch 02 named East shows
    // as "02 East" and carries "02". send() takes the name back out of the text, so the single
    // space between them matters.
    for (const ChainBranches::Branch &b : std::as_const(branches))
        cmbToBranch->addItem(QStringLiteral("%1 %2").arg(b.no, b.name), b.no);
}

// Empties the grid before reading, so after a failure it shows no transfers rather than outdated
// ones.
void TfrmStoreWineTransfer::loadSent()
{
    grdSent->setRowCount(0);
    QList<ChainTransfers::Transfer> sent;
    Failure failure;
    if (!m_transfers.sent(&sent, &failure)) {
        SayFailure(m_sys, failure);
        return;
    }
    // The transfer number must stay in the first column, where selectedTransfer() reads it. A
    // transfer not yet received has no valid receive time, which prints as an empty cell;
    // trimmed() drops the space left when the branch has no name.
    for (const ChainTransfers::Transfer &t : std::as_const(sent))
        addRow(grdSent,
               {t.no, QStringLiteral("%1 %2").arg(t.toBranch, t.toBranchName).trimmed(), t.guestName,
                ChainTransfers::Transfer::stateText(t.state), t.sendClerk,
                t.sendTime.toString(QStringLiteral("yyyy-MM-dd hh:mm")), t.receiveClerk,
                t.receiveTime.toString(QStringLiteral("yyyy-MM-dd hh:mm"))});
    grdSent->resizeColumnsToContents();
}

// Goes through the same lookup as a typed number, messages included.
void TfrmStoreWineTransfer::showCard(const QString &cardNo)
{
    tabTransfer->setCurrentIndex(0);
    edtCardNo->setText(cardNo);
    findCard();
}

void TfrmStoreWineTransfer::findCard()
{
    showCardLines(true);
}

// Looks up the card in edtCardNo and shows its lines ticked. tellWhyNone is true for a lookup the
// clerk asked for, and false for a refresh after a send or a cancel, where an empty grid needs no
// explaining.
void TfrmStoreWineTransfer::showCardLines(bool tellWhyNone)
{
    // Grid, lines and card number are cleared together before anything can fail, so after an empty
    // field or a failed read send() finds no card and refuses.
    grdCardLines->setRowCount(0);
    m_lines.clear();
    m_cardNo.clear();
    const QString no = edtCardNo->text().trimmed();
    if (no.isEmpty()) {
        ShowMsg(m_sys.prompter(), QStringLiteral("请输入登记卡号!"));
        edtCardNo->setFocus();
        return;
    }
    QString vip;
    Failure failure;
    if (!m_transfers.cardLines(no, &m_lines, &vip, &failure)) {
        SayFailure(m_sys, failure);
        edtCardNo->setFocus();
        return;
    }
    m_cardNo = no;
    // Row n of the grid is m_lines[n]. send() uses that to find the ids, so the grid must not be
    // sorted or filtered on its own.
    for (const ChainTransfers::Line &l : std::as_const(m_lines))
        addRow(grdCardLines, lineCells(l), true);
    grdCardLines->resizeColumnsToContents();
    if (!tellWhyNone)
        return;
    // Not being a member's card is told first, since it explains more than the lack of lines does.
    if (vip.isEmpty())
        ShowMsg(m_sys.prompter(), ChainTransfers::kMembersOnly);
    else if (m_lines.isEmpty())
        ShowMsg(m_sys.prompter(), QStringLiteral("这张登记卡没有未取的存酒"));
}

void TfrmStoreWineTransfer::send()
{
    if (m_cardNo.isEmpty()) {
        ShowMsg(m_sys.prompter(), QStringLiteral("请先查找登记卡!"));
        edtCardNo->setFocus();
        return;
    }
    // Checked before the count below, or a failed read would be reported as a chain with no other
    // branch. The failure is said before loadBranches(), which overwrites it.
    if (m_branchesUnread.failed()) {
        SayFailure(m_sys, m_branchesUnread);
        loadBranches(); // the next try asks again
        return;
    }
    if (cmbToBranch->count() == 0) {
        ShowMsg(m_sys.prompter(), QStringLiteral("会员中心没有其他分店,不能调拨"));
        return;
    }
    ChainTransfers::SendRequest r;
    r.session = m_sys.session();
    r.cardNo = m_cardNo;
    // Unticked rows are passed over; the row number picks the id out of m_lines.
    for (int row = 0; row < grdCardLines->rowCount(); ++row)
        if (grdCardLines->item(row, 0)->checkState() == Qt::Checked)
            r.lineIds << m_lines.at(row).id;
    r.toBranch = cmbToBranch->currentData().toString();
    // Everything after the first space: "02 East Side" gives "East Side", so a name may hold
    // spaces but a branch number may not.
    r.toBranchName = cmbToBranch->currentText().section(u' ', 1);
    r.clerkName = edtSendClerk->text().trimmed();
    // With nothing ticked there is nothing to confirm, so the question is skipped and the empty
    // request goes on to ChainTransfers, whose outcome decides.
    if (!r.lineIds.isEmpty()
        && ShowMsg(m_sys.prompter(),
                   QStringLiteral("确定把选中的%1行存酒调往%2分店吗?").arg(r.lineIds.size()).arg(r.toBranch), MsgYesNo)
            != AnswerYes)
        return;
    const ChainTransfers::Outcome o = m_transfers.send(r);
    if (!o.ok) {
        SayFailure(m_sys, o.failure);
        return;
    }
    // The transfer is already made, so the result of printing is not looked at: a failed slip is
    // reported by printSlip() and can be printed again from the list.
    printSlip(o.transfer.no);
    loadSent();
    showCardLines(false);
    ShowMsg(m_sys.prompter(), QStringLiteral("已调出,调拨单号%1").arg(o.transfer.no));
}

// The number in the selected row, or an empty string when no row is current; the callers take
// empty to mean nothing was chosen.
QString TfrmStoreWineTransfer::selectedTransfer() const
{
    const int row = grdSent->currentRow();
    return row >= 0 && grdSent->item(row, 0) ? grdSent->item(row, 0)->text() : QString();
}

void TfrmStoreWineTransfer::cancelSelected()
{
    const QString no = selectedTransfer();
    if (no.isEmpty()) {
        ShowMsg(m_sys.prompter(), QStringLiteral("请选择要撤销的调拨单!"));
        return;
    }
    if (ShowMsg(m_sys.prompter(), QStringLiteral("确定撤销调拨单%1吗?存酒将回到原登记卡上。").arg(no), MsgYesNo)
        != AnswerYes)
        return;
    const ChainTransfers::Outcome o = m_transfers.cancel(m_sys.session(), no);
    if (!o.ok) {
        SayFailure(m_sys, o.failure);
        return;
    }
    loadSent();
    // Only when the cancelled transfer came from the card on screen do its lines need reading
    // again; another card's lines are left with their ticks as they are.
    if (o.transfer.cardNo == m_cardNo)
        showCardLines(false);
}

void TfrmStoreWineTransfer::reprintSelected()
{
    const QString no = selectedTransfer();
    if (no.isEmpty()) {
        ShowMsg(m_sys.prompter(), QStringLiteral("请选择要补打的调拨单!"));
        return;
    }
    printSlip(no);
}

// Prints the slip of transfer no and tells whether it was printed. The design learns which
// transfer it is for from the report variable, so that must be set before print().
bool TfrmStoreWineTransfer::printSlip(const QString &no)
{
    m_sys.reportVariables.set(QStringLiteral("rmSWX_No"), no);
    QString error;
    switch (ReportPrinter(m_sys).print(kSlipDesign, 1, &error)) {
    case ReportPrinter::Outcome::Printed:
        return true;
    case ReportPrinter::Outcome::NoDesign:
        return false; // the venue prints no slip
    case ReportPrinter::Outcome::Failed:
        break;
    }
    ShowMsg(m_sys.prompter(), QStringLiteral("调拨单打印失败(可在列表中补打): %1").arg(error));
    return false;
}

// Takes in the transfer whose number was typed or scanned. Both fields are checked before
// ChainTransfers is asked, and a failure leaves the previous result on screen.
void TfrmStoreWineTransfer::receive()
{
    const QString no = edtTransferNo->text().trimmed();
    if (no.isEmpty()) {
        ShowMsg(m_sys.prompter(), QStringLiteral("请输入或扫描调拨单号!"));
        edtTransferNo->setFocus();
        return;
    }
    const QString receiver = edtReceiver->text().trimmed();
    if (receiver.isEmpty()) {
        ShowMsg(m_sys.prompter(), QStringLiteral("请输入接收人!"));
        edtReceiver->setFocus();
        return;
    }
    const ChainTransfers::Outcome o = m_transfers.receive(m_sys.session(), no, receiver);
    if (!o.ok) {
        SayFailure(m_sys, o.failure);
        // The refused number stays readable, but selected, so the next scan replaces it instead of
        // being added to its end.
        edtTransferNo->selectAll();
        edtTransferNo->setFocus();
        return;
    }
    grdReceived->setRowCount(0);
    for (const ChainTransfers::Line &l : o.transfer.lines)
        addRow(grdReceived, lineCells(l));
    grdReceived->resizeColumnsToContents();
    // Both texts use the same five places in the same order, because one chain of arg() calls
    // fills either: transfer, sending branch, number of lines, card, member. Keep them matched
    // when rewording.
    lblReceived->setText(
        (o.again ? QStringLiteral("调拨单%1早已接收,没有重复入账: %2分店调来的%3行存酒在登记卡%4上(会员%5)")
                 : QStringLiteral("调拨单%1: %2分店调来的%3行存酒已在登记卡%4上(会员%5)"))
            .arg(o.transfer.no, o.transfer.fromBranch)
            .arg(o.transfer.lines.size())
            .arg(o.transfer.receivedCardNo, o.transfer.guestName));
    // A warning comes with a receipt that succeeded but has something left to finish. The number
    // field is cleared below, so receiving again means entering the number once more; the label
    // still shows it.
    if (!o.warning.isEmpty())
        ShowMsg(m_sys.prompter(), o.warning + QStringLiteral("\n稍后再接收一次即可完成。"));
    edtTransferNo->clear();
    edtTransferNo->setFocus();
}

} // namespace sw
