/*
 * Lets staff check a submitted deposit line by line, correct it and confirm it. Load comes first:
 * it fills m_header and m_lines, shows them and starts the photo download, which ends later on its
 * own. From then on m_lines is what counts: showList rebuilds the grid from it, showCurrent copies
 * the current row into the editor, and saveLine and deleteLine change it in memory and show it
 * again. confirm then hands the lines, the numbers of removed lines and the staff swipe to the
 * service in one request.
 */
#include "deposit/SaveStoreWineTmpfrm.h"

#include "app/Sysset.h"
#include "base/Prompter.h"
#include "db/RecordModel.h"
#include "deposit/DepositService.h"
#include "reports/ReportPrinter.h"
#include "session/MemberLookup.h"
#include "session/Pickers.h"
#include "session/SelectStoreWineItemfrm.h"
#include "ui/BottleLineBoxes.h"
#include "ui/DataGrid.h"
#include "ui/Failures.h"
#include "ui/FormButton.h"
#include "ui/ModalRunner.h"
#include "ui/SmsReminderBoxes.h"
#include "ui/StaffSwipe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace sw {

namespace {
// A photo server that does not answer in this time is given up on; the
// screen works without the picture meanwhile.
constexpr int kPhotoTimeoutMs = 5000;
} // namespace

// The window has a title but no close button, since CustomizeWindowHint drops the default ones.
// The services, pickers and runner are held by reference or plain pointer and must outlive the
// dialog; m_net and m_list are its children and go with it.
TfrmSaveStoreWineTmp::TfrmSaveStoreWineTmp(TSysset &sys, Pickers &pickers, DepositConfirmation &service,
                                           DepositService &depositService, ModalRunner &runner, HttpGetter &http,
                                           QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_sys(sys)
    , m_pickers(&pickers)
    , m_deposit(&depositService)
    , m_runner(runner)
    , m_http(http)
    , m_service(&service)
    , m_net(new QNetworkAccessManager(this))
    , m_list(new RecordModel(BottleLineBoxes::listColumns(), this))
{
    setObjectName(QStringLiteral("frmSaveStoreWineTmp"));
    setWindowTitle(QStringLiteral("确认存酒"));
    resize(860, 560);
    auto line = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        // These fields are for display: Load fills them, or a card swipe in the case of the
        // confirming clerk.
        e->setEnabled(false);
        return e;
    };
    edtGuestName = line("edtGuestName");
    edtPhone = line("edtPhone");
    edtSWM_No = line("edtSWM_No");
    imgFood = new QLabel(this);
    imgFood->setObjectName(QStringLiteral("imgFood"));
    imgFood->setMinimumSize(260, 200);
    imgFood->setAlignment(Qt::AlignCenter);
    imgFood->setScaledContents(true);
    dbgrdhDanJuMingXi = new DataGrid(this);
    dbgrdhDanJuMingXi->setObjectName(QStringLiteral("dbgrdhDanJuMingXi"));
    dbgrdhDanJuMingXi->setModel(m_list);
    edtStoreClerk = line("edtStoreClerk");
    edtStoreRoomNo = line("edtStoreRoomNo");
    const SmsReminderBoxes sms(this, sys.params.smsHintBeginHour, sys.params.smsHintEndHour);
    cbReceiveHintMsgBeforeDays7 = sms.days7;
    cbReceiveHintMsgBeforeDays3 = sms.days3;
    nedtReceiveHintBeginTime = sms.beginHour;
    nedtReceiveHintEndTime = sms.endHour;
    m_line = new BottleLineBoxes(this, BottleLineBoxes::Drink::Picked, sys.params.spareMonad);
    m_line->makeButtons();
    lblConfirmStoreClerk = new QLabel(QStringLiteral("确定存酒员工:"), this);
    lblConfirmStoreClerk->setObjectName(QStringLiteral("lblConfirmStoreClerk"));
    edtConfirmStoreClerk = line("edtConfirmStoreClerk");
    // acceptCard and confirm test the same setting in the same way, so the three must change
    // together. At 0 or below the field is hidden and swipes are turned down.
    const bool staffCard = sys.params.wxConfirmNeedsStaffCard > 0;
    lblConfirmStoreClerk->setVisible(staffCard);
    edtConfirmStoreClerk->setVisible(staffCard);
    btnOk = FormButton(this, "btnOk", QStringLiteral("&S保存"));
    btnReturn = FormButton(this, "btnReturn", QStringLiteral("取消(&C)"));

    auto *guestBox = new QGroupBox(QStringLiteral("客人信息"), this);
    auto *guest = new QFormLayout(guestBox);
    guest->addRow(QStringLiteral("客人姓名:"), edtGuestName);
    guest->addRow(QStringLiteral("客人电话:"), edtPhone);
    guest->addRow(QStringLiteral("登记单号:"), edtSWM_No);
    auto *photoBox = new QGroupBox(QStringLiteral("存酒图片"), this);
    auto *photo = new QVBoxLayout(photoBox);
    photo->addWidget(imgFood);
    auto *listBox = new QGroupBox(QStringLiteral("存酒列表"), this);
    auto *list = new QVBoxLayout(listBox);
    list->addWidget(dbgrdhDanJuMingXi);
    auto *deposit = new QFormLayout;
    deposit->addRow(QStringLiteral("存酒员工:"), edtStoreClerk);
    deposit->addRow(QStringLiteral("存酒房台:"), edtStoreRoomNo);
    sms.addTo(deposit);
    m_line->addTo(deposit);
    deposit->addRow(m_line->buttons());
    auto *left = new QVBoxLayout;
    left->addWidget(guestBox);
    left->addWidget(photoBox, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(listBox, 1);
    right->addLayout(deposit);
    auto *top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(right, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lblConfirmStoreClerk);
    bottom->addWidget(edtConfirmStoreClerk);
    bottom->addStretch();
    bottom->addWidget(btnOk);
    bottom->addWidget(btnReturn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    connect(m_line->pickDrink, &QPushButton::clicked, this, &TfrmSaveStoreWineTmp::pickDrink);
    connect(m_line->newLine, &QPushButton::clicked, this, &TfrmSaveStoreWineTmp::newLine);
    connect(m_line->saveLine, &QPushButton::clicked, this, &TfrmSaveStoreWineTmp::saveLine);
    connect(m_line->deleteLine, &QPushButton::clicked, this, &TfrmSaveStoreWineTmp::deleteLine);
    connect(btnOk, &QPushButton::clicked, this, &TfrmSaveStoreWineTmp::confirm);
    connect(btnReturn, &QPushButton::clicked, this, &QDialog::reject);
    // This has to follow setModel, because a Qt view gets a new selection model along with a new
    // model, and a connection to the earlier one would no longer fire.
    connect(dbgrdhDanJuMingXi->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmSaveStoreWineTmp::showCurrent);
    resetEditor();
}

TfrmSaveStoreWineTmp::~TfrmSaveStoreWineTmp() = default;

// False means that the request could not be read or that it has no lines; in the second case the
// header fields are already filled. A failed read of the guest's name is reported but does not
// stop the loading.
bool TfrmSaveStoreWineTmp::Load(int group, qint64 rowId)
{
    m_group = group;
    if (!m_service->load(group, rowId, &m_header, &m_lines))
        return false;
    edtStoreClerk->setText(m_header.staffName);
    edtStoreRoomNo->setText(m_header.roomNo);
    QString guest;
    if (m_service->guestName(m_header.cardNo, &guest) == Lookup::Failed)
        SayReadFailure(m_sys, QStringLiteral("存酒登记卡"));
    // With neither a name nor a card number all three fields stay blank, even if the header holds
    // a phone.
    if (!guest.isEmpty() || !m_header.cardNo.isEmpty()) {
        edtGuestName->setText(guest);
        edtPhone->setText(m_header.phone);
        edtSWM_No->setText(m_header.cardNo);
    }
    showList();
    fetchPhoto();
    return !m_lines.isEmpty();
}

bool TfrmSaveStoreWineTmp::hasPhoto() const
{
    return !imgFood->pixmap().isNull();
}

void TfrmSaveStoreWineTmp::fetchPhoto()
{
    const QString name = DepositConfirmation::photoFileName(m_header.imageUrl);
    if (name.isEmpty())
        return;
    // The address is kept before the request goes out, so photoUrl gives it even when the download
    // fails.
    m_photoUrl = DepositConfirmation::photoUrl(m_sys.mainServerIp, m_sys.conf().photoPort, name);
    QNetworkRequest request(m_photoUrl);
    // The limit is on time in which no data moves, so a slow picture that keeps arriving is not
    // cut off. A request given up on still emits finished, with an error set.
    request.setTransferTimeout(kPhotoTimeoutMs);
    QNetworkReply *reply = m_net->get(request);
    // With the dialog as context object, the handler is dropped if the dialog is destroyed before
    // the answer comes.
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        QImage image;
        // A failed request and data that is no readable image end alike: the label is left as it
        // was and photoArrived is not emitted.
        if (reply->error() == QNetworkReply::NoError && image.loadFromData(reply->readAll())) {
            imgFood->setPixmap(QPixmap::fromImage(image));
            emit photoArrived();
        }
    });
}

void TfrmSaveStoreWineTmp::showList()
{
    // Read before the rows are replaced, so that the same position can be made current again.
    const int current = dbgrdhDanJuMingXi->currentSourceRow();
    QList<QVariantMap> rows;
    for (const SubmittedLine &l : m_lines)
        rows << QVariantMap{{QStringLiteral("SW_FoodName"), l.foodName},
                            {QStringLiteral("SW_OpenedFlagName"), OpenedName(l.opened)},
                            {QStringLiteral("SW_Quantity"), l.bottles},
                            {QStringLiteral("SW_SpareQuantity"), QString::number(l.remainder, 'f', 2)},
                            {QStringLiteral("SW_EndDate"), l.endDate}};
    {
        // Held signals keep showCurrent from running while the grid is being refilled; it is
        // called once afterwards.
        const QSignalBlocker blocker(dbgrdhDanJuMingXi->selectionModel());
        m_list->setRows(rows);
        // The old position is clamped to the new list. If row 2 was current and the last of three
        // lines is deleted, qBound(0, 2, 1) gives row 1; with no current row, -1 becomes 0.
        if (!rows.isEmpty())
            dbgrdhDanJuMingXi->setCurrentQuietly(m_list->index(qBound(0, current, int(rows.size()) - 1), 0));
    }
    showCurrent();
}

void TfrmSaveStoreWineTmp::resetEditor()
{
    // The flag makes the next saveLine append a line even while a grid row is still current.
    m_newLine = true;
    m_drink = {};
    m_line->clear();
}

void TfrmSaveStoreWineTmp::showCurrent()
{
    const int row = dbgrdhDanJuMingXi->currentSourceRow();
    if (row < 0 || row >= m_lines.size())
        return;
    const SubmittedLine &l = m_lines.at(row);
    m_newLine = false;
    // The menu entry supplies the day limits that saveLine passes to ExpiryDate. If the drink is
    // not found or the read fails, a drink is made from the line's own number and name, with zeros
    // for the figures.
    const Lookup menu = m_service->drink(l.foodNo, &m_drink);
    if (menu == Lookup::Failed)
        SayReadFailure(m_sys, QStringLiteral("酒水资料"));
    if (menu != Lookup::Found)
        m_drink = {l.foodNo, l.foodName, {}, 0, 0};
    // The line's name wins over the menu's, because saveLine writes m_drink.name back into the
    // line.
    m_drink.name = l.foodName;
    m_line->drinkName->setText(l.foodName);
    m_line->show(l.opened, l.bottles, l.remainder);
}

void TfrmSaveStoreWineTmp::pickDrink()
{
    TfrmSelectStoreWineItem picker(m_pickers->items, this);
    StorableDrink d;
    if (m_runner.run(picker) != QDialog::Accepted || !picker.chosen(&d))
        return;
    // Only the editor's drink changes. m_newLine is left alone, so a pick made on a listed line
    // replaces that line's drink once it is saved.
    m_drink = d;
    m_line->drinkName->setText(d.name);
}

void TfrmSaveStoreWineTmp::newLine()
{
    // No line is added and no wine number taken yet; both wait for saveLine.
    resetEditor();
    m_line->drinkName->setFocus();
}

void TfrmSaveStoreWineTmp::saveLine()
{
    const bool opened = m_line->opened();
    const QString problem
        = DepositConfirmation::lineProblem(m_drink.no, opened, m_line->bottles->value(), m_line->remainder->value());
    if (!problem.isEmpty()) {
        ShowMsg(m_sys.prompter(), problem);
        if (m_drink.no.isEmpty())
            m_line->pickDrink->setFocus();
        return;
    }
    // Read before the line is touched: an unread extension leaves it as it was.
    const VipExtension member = opened ? VipExtension{} : GetVipStoreExtension(m_sys, m_http, m_header.cardNo);
    // Opened bottles do not have the extension read at all. For the others a failed read stops
    // here, before a wine number is asked for.
    if (member.unread) {
        SayReadFailure(m_sys, kMemberReadWhat);
        return;
    }
    int row = dbgrdhDanJuMingXi->currentSourceRow();
    if (m_newLine || row < 0) {
        Failure failure;
        // The number is fetched before anything is appended, so a failure leaves the list as it
        // was. If no number comes and no failure is given either, the form uses a message of its
        // own.
        const QString no = m_deposit->nextWineNo(&failure);
        if (no.isEmpty()) {
            SayFailure(m_sys, failure.failed() ? failure : Failure::rule(QStringLiteral("酒卡号获取失败!")));
            return;
        }
        SubmittedLine l;
        l.wineNo = no;
        m_lines.append(l);
        row = int(m_lines.size()) - 1;
    }
    // The reference is taken after the append, which may move the list's storage. An existing line
    // keeps its wine number.
    SubmittedLine &l = m_lines[row];
    l.foodNo = m_drink.no;
    l.foodName = m_drink.name;
    l.opened = opened;
    // Just one of the two amounts is kept. With 3 in the bottle box and 0.5 in the remainder box,
    // an opened line gets 0 and 0.5, an unopened one 3 and 0.
    l.bottles = opened ? 0 : m_line->bottles->value();
    l.remainder = opened ? m_line->remainder->value() : 0;
    // The end date is worked out from the current system date, so saving a correction also
    // replaces the date the line came with.
    l.endDate = ExpiryDate(opened, QDate::fromString(m_sys.GetSystemDate(), Qt::ISODate), m_drink.limitDays,
                           m_drink.openedLimitDays, {member.months, member.days})
                    .toString(Qt::ISODate);
    resetEditor();
    {
        // Emptying the grid first makes showList start from row 0. After saving row 2, showList
        // loads row 0 and setCurrentIndex then moves to row 2, whose change signal loads the saved
        // line into the editor.
        const QSignalBlocker blocker(dbgrdhDanJuMingXi->selectionModel());
        m_list->setRows({});
    }
    showList();
    dbgrdhDanJuMingXi->setCurrentIndex(m_list->index(row, 0));
}

void TfrmSaveStoreWineTmp::deleteLine()
{
    const int row = dbgrdhDanJuMingXi->currentSourceRow();
    if (row < 0 || row >= m_lines.size()
        || ShowMsg(m_sys.prompter(), QStringLiteral("是否确认删除?"), MsgYesNo) == AnswerNo)
        return;
    // The line leaves m_lines here, so its wine number is kept for confirm to send as deleted.
    m_deleted << m_lines.takeAt(row).wineNo;
    // The editor is blanked before showList, which reloads it from the row that becomes current.
    // Once the last line is gone there is nothing to load and it has to stay blank.
    resetEditor();
    showList();
}

bool TfrmSaveStoreWineTmp::acceptCard(const QString &cardNo)
{
    if (m_sys.params.wxConfirmNeedsStaffCard <= 0 || cardNo == m_lastCard)
        return false;
    m_lastCard = cardNo;
    DepositService &staff = *m_deposit;
    if (!staff.connected())
        return false;
    // The earlier swipe is forgotten first, so a card without a clerk leaves no staff number for
    // confirm.
    m_swipedNo.clear();
    QString no, name;
    if (ClerkOfSwipedCard(m_sys, cardNo, &no, &name)) {
        m_swipedNo = no;
        edtConfirmStoreClerk->setText(name);
    }
    // True tells that the card was taken, also when no clerk was found for it.
    return true;
}

// What goes out is m_lines and m_deleted, so a correction counts once saveLine has put it there.
void TfrmSaveStoreWineTmp::confirm()
{
    DepositConfirmation::Request r;
    r.session = m_sys.session();
    r.header = m_header;
    r.lines = m_lines;
    r.deleted = m_deleted;
    r.loadedGroup = m_group;
    r.staffCardRequired = m_sys.params.wxConfirmNeedsStaffCard > 0;
    r.confirmStaffNo = m_swipedNo;
    r.confirmStaffName = edtConfirmStoreClerk->text();
    r.hint7 = cbReceiveHintMsgBeforeDays7->isChecked();
    r.hint3 = cbReceiveHintMsgBeforeDays3->isChecked();
    r.hintBegin = nedtReceiveHintBeginTime->value();
    r.hintEnd = nedtReceiveHintEndTime->value();
    r.spareMonad = m_sys.params.spareMonad;
    r.logDir = m_sys.conf().baseDir;
    const DepositConfirmation::Outcome out = m_service->confirm(r);
    // The dialog stays open with its lines and deletions intact, so the operator can correct them
    // and try again.
    if (!out.ok) {
        SayFailure(m_sys, out.failure);
        return;
    }
    m_deleted.clear();
    m_sys.reportVariables.clear();
    QString error;
    // The deposit is confirmed by now, so a slip that fails to print is only reported and the
    // dialog still closes as accepted. The slip's numbers come from the outcome, not from
    // m_header.
    if (PrintDepositSaveSlip(m_sys, out.cardNo, out.lastWineNo, &error) == ReportPrinter::Outcome::Failed)
        ShowMsg(m_sys.prompter(), error);
    accept();
}

} // namespace sw
