/*
 * Runs the desk dialog in which cards are searched in an upper list and the current card's lines
 * are shown below it. Typing copies the search boxes into m_search, reloadCards reads the cards
 * and picks a current row, and cardChanged then reloads the lines, sets the buttons and asks for
 * the member's bottles at other branches. The actions take their card or line from the current
 * rows and run a modal screen or a service call; those that change cards or lines reload
 * afterwards. Barcode, card reader and retrieve button all end in openRetrieval, but only the
 * button passes through the authorization, bar and password checks first.
 */
#include "desk/SmallStoreWineListfrm.h"

#include "app/Sysset.h"
#include "base/Prompter.h"
#include "base/Pubs.h"
#include "deposit/SmallStoreWineInfrm.h"
#include "desk/CardRegister.h"
#include "desk/DeskServices.h"
#include "retrieval/ModifyStoreWineEndDatefrm.h"
#include "retrieval/ResumePassWordfrm.h"
#include "retrieval/SmallResumeStoreWinefrm.h"
#include "retrieval/SmallStoreWineViewfrm.h"
#include "session/MemberLookup.h"
#include "session/SelectAuthorizeClerkfrm.h"
#include "storedwine/CardFace.h"
#include "storedwine/CardHandOut.h"
#include "ui/ChainWineBox.h"
#include "ui/DataGrid.h"
#include "ui/Failures.h"
#include "ui/FormButton.h"
#include "ui/LineTones.h"
#include "ui/ModalRunner.h"

#include <QBrush>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QVBoxLayout>

namespace sw {

namespace {

// Each line in the colour of its state.
class LineTones : public QIdentityProxyModel
{
public:
    // The lines are held twice, as the proxy's source and as a typed pointer, so that data() can
    // read fields by name. The day is a copy that stays the same as long as the proxy lives.
    LineTones(RecordModel *lines, QString today, QObject *parent)
        : QIdentityProxyModel(parent)
        , m_lines(lines)
        , m_today(std::move(today))
    {
        setSourceModel(lines);
    }
    // An identity proxy keeps rows one to one, so its row number is used on m_lines unchanged.
    // Only the background is worked out here, from the two flags and the end date against m_today;
    // other roles pass through to the source.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::BackgroundRole) {
            const int r = index.row();
            return LineToneBrush(
                VisibleCardList::toneOf(m_lines->value(r, QStringLiteral("SW_CanceledFlag")).toInt() != 0,
                                        m_lines->value(r, QStringLiteral("SW_Resumed")).toInt() != 0,
                                        DateTextOf(m_lines->value(r, QStringLiteral("SW_EndDate"))), m_today));
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    RecordModel *m_lines;
    QString m_today;
};

} // namespace

// Widgets are made first, then connected, and the cards are loaded last, because reloadCards
// reaches the check boxes, both grids, the buttons, the count label and the chain box. The widgets
// and models get the dialog as parent.
TfrmSmallStoreWineList::TfrmSmallStoreWineList(TSysset &sys, DeskServices &services, ModalRunner &runner,
                                               QWidget *parent)
    : QDialog(parent)
    , m_sys(sys)
    , m_services(&services)
    , m_runner(runner)
    , m_service(&services.visibleCards)
    , m_cards(VisibleCardList::newCardModel(this))
    , m_lines(VisibleCardList::newLineModel(this))
{
    setObjectName(QStringLiteral("frmSmallStoreWineList"));
    setWindowTitle(QStringLiteral("存取酒管理"));
    m_lineTones = new LineTones(m_lines, sys.GetSystemDate(), this);
    // The event filter installed here is what brings Enter in the six boxes to eventFilter; a box
    // made without this helper would leave Enter to the dialog.
    auto line = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->installEventFilter(this);
        return e;
    };
    edtGuestName = line("edtGuestName");
    edtNo = line("edtNo");
    edtVipCardNo = line("edtVipCardNo");
    edtTiaoXingMa = line("edtTiaoXingMa");
    edtOldNo = line("edtOldNo");
    edtMobileNo = line("edtMobileNo");
    cbIfShowAll = new QCheckBox(QStringLiteral("显示全部存酒"), this);
    cbIfShowAll->setObjectName(QStringLiteral("cbIfShowAll"));
    cbResumed = new QCheckBox(QStringLiteral("显示已取"), this);
    cbResumed->setObjectName(QStringLiteral("cbResumed"));
    btnStoreWine = FormButton(this, "btnStoreWine", QStringLiteral("&S.存酒"));
    btnCancelStoreWine = FormButton(this, "btnCancelStoreWine", QStringLiteral("&D.取消"));
    btnResume = FormButton(this, "btnResume", QStringLiteral("&W.取酒"));
    btnViewStore = FormButton(this, "btnViewStore", QStringLiteral("&V.查看"));
    btnModifyEndDate = FormButton(this, "btnModifyEndDate", QStringLiteral("&M.修改到期日期"));
    btnReadCard = FormButton(this, "btnReadCard", QStringLiteral("&R.读卡"));
    btnOutCard = FormButton(this, "btnOutCard", QStringLiteral("&R.弹卡"));
    btnReprintCard = FormButton(this, "btnReprintCard", QStringLiteral("&P.补打"));
    auto *btnReturn = FormButton(this, "btnReturn", QStringLiteral("返回(&X)"));
    grddbvStoreWineMainList = new DataGrid(this);
    grddbvStoreWineMainList->setObjectName(QStringLiteral("grddbvStoreWineMainList"));
    grddbvStoreWineMainList->setEmptyText(QStringLiteral("无存酒信息"));
    grddbvStoreWineMainList->setModel(m_cards);
    lblCardCount = new QLabel(this);
    lblCardCount->setObjectName(QStringLiteral("lblCardCount"));
    grddbvStoreWine = new DataGrid(this);
    grddbvStoreWine->setObjectName(QStringLiteral("grddbvStoreWine"));
    grddbvStoreWine->setEmptyText(QStringLiteral("存酒记录"));
    // This grid shows the proxy, not m_lines, so a current index for it has to come from
    // m_lineTones, as in reloadLines.
    grddbvStoreWine->setModel(m_lineTones);

    auto *search = new QGroupBox(QStringLiteral("&Q.存酒登记卡"), this);
    auto *fields = new QGridLayout(search);
    const QList<std::pair<QString, QLineEdit *>> boxes{
        {QStringLiteral("存酒人:"), edtGuestName},   {QStringLiteral("酒卡号:"), edtNo},
        {QStringLiteral("会员卡号:"), edtVipCardNo}, {QStringLiteral("条形码:"), edtTiaoXingMa},
        {QStringLiteral("续存前酒卡号:"), edtOldNo}, {QStringLiteral("手机号:"), edtMobileNo}};
    // Three label and box pairs to a row, the label in the even column and its box to the right.
    // The fifth pair, i = 4, lands in row 1, columns 2 and 3; columns 6 and 7 stay free for the
    // check boxes and the count.
    for (int i = 0; i < boxes.size(); ++i) {
        fields->addWidget(new QLabel(boxes[i].first, this), i / 3, (i % 3) * 2);
        fields->addWidget(boxes[i].second, i / 3, (i % 3) * 2 + 1);
    }
    fields->addWidget(cbIfShowAll, 0, 6);
    fields->addWidget(cbResumed, 1, 6);
    fields->addWidget(lblCardCount, 1, 7);
    auto *cardsBox = new QVBoxLayout;
    cardsBox->addWidget(search);
    cardsBox->addWidget(grddbvStoreWineMainList, 3);
    auto *linesGroup = new QGroupBox(QStringLiteral("&W.存酒明细"), this);
    auto *linesBox = new QVBoxLayout(linesGroup);
    linesBox->addWidget(grddbvStoreWine);
    auto *legend = NewLineToneLegend(this);
    legend->addStretch();
    legend->addWidget(btnModifyEndDate);
    linesBox->addLayout(legend);
    cardsBox->addWidget(linesGroup, 2);
    // A member's bottles at the chain's other branches, under the card's own.
    grpChainWine = new ChainWineBox(this);
    cardsBox->addWidget(grpChainWine, 1);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b :
         {btnStoreWine, btnResume, btnCancelStoreWine, btnViewStore, btnReadCard, btnOutCard, btnReprintCard})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btnReturn);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(cardsBox, 1);
    layout->addLayout(buttons);
    resize(1000, 660);

    // These boxes search at each keystroke. textEdited comes from the user's typing and not from
    // clear(), so deposit() can empty the boxes without starting a search for each. The barcode
    // box is left out because it acts on Enter.
    for (QLineEdit *e : {edtNo, edtOldNo, edtVipCardNo, edtGuestName})
        connect(e, &QLineEdit::textEdited, this, [this] { applySearch(false); });
    // Typing a phone number searches with byPhone set. Emptying the box starts no search, so the
    // list stays as it was.
    connect(edtMobileNo, &QLineEdit::textEdited, this, [this] {
        if (!edtMobileNo->text().trimmed().isEmpty())
            applySearch(true);
    });
    // Reloads with the search last applied and keeps the current card if the new list still has
    // it. The other check box changes which lines are shown, so it leaves the cards alone.
    connect(cbIfShowAll, &QCheckBox::toggled, this, [this] { reloadCards(currentCard()); });
    connect(cbResumed, &QCheckBox::toggled, this, [this] { reloadLines(); });
    // Connected after setModel, because giving a view a model also gives it a new selection model,
    // and a connection to the former one would go unheard.
    connect(grddbvStoreWineMainList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmSmallStoreWineList::cardChanged);
    connect(grddbvStoreWine->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmSmallStoreWineList::lineChanged);
    connect(btnStoreWine, &QPushButton::clicked, this, &TfrmSmallStoreWineList::deposit);
    connect(btnCancelStoreWine, &QPushButton::clicked, this, &TfrmSmallStoreWineList::cancelCard);
    connect(btnResume, &QPushButton::clicked, this, &TfrmSmallStoreWineList::retrieveWithoutCard);
    connect(btnViewStore, &QPushButton::clicked, this, &TfrmSmallStoreWineList::view);
    connect(btnModifyEndDate, &QPushButton::clicked, this, &TfrmSmallStoreWineList::changeExpiry);
    connect(btnReadCard, &QPushButton::clicked, this, &TfrmSmallStoreWineList::readCard);
    connect(btnOutCard, &QPushButton::clicked, this, &TfrmSmallStoreWineList::ejectCard);
    connect(btnReprintCard, &QPushButton::clicked, this, &TfrmSmallStoreWineList::reprintCard);
    connect(btnReturn, &QPushButton::clicked, this, &QDialog::accept);
    // Any value but 0 shows the two card buttons, while readCard goes on only when the setting is
    // 1.
    const bool printer = sys.visibleCardPrinter != 0;
    btnReadCard->setVisible(printer);
    btnOutCard->setVisible(printer);
    reloadCards();
}

TfrmSmallStoreWineList::~TfrmSmallStoreWineList() = default;

// Enter walks from guest name to card number, old number, member card and then the card list; the
// phone box leads to the guest name. In the barcode box Enter looks up the code, or moves to the
// phone box when nothing is typed.
bool TfrmSmallStoreWineList::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == edtTiaoXingMa && !edtTiaoXingMa->text().trimmed().isEmpty())
                barcodeEntered();
            else if (watched == edtTiaoXingMa)
                edtMobileNo->setFocus();
            else if (watched == edtGuestName)
                edtNo->setFocus();
            else if (watched == edtNo)
                edtOldNo->setFocus();
            else if (watched == edtOldNo)
                edtVipCardNo->setFocus();
            else if (watched == edtVipCardNo)
                grddbvStoreWineMainList->setFocus();
            else if (watched == edtMobileNo)
                edtGuestName->setFocus();
            // Enter ends here for the watched boxes; passed on, it would reach the dialog, where
            // it can press a default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Takes a trimmed copy of the boxes. Later reloads, such as the one after a retrieval, use this
// copy and not the boxes, so they repeat the search last applied. The phone text is copied even
// when byPhone is false.
void TfrmSmallStoreWineList::applySearch(bool byPhone)
{
    m_search.no = edtNo->text().trimmed();
    m_search.oldNo = edtOldNo->text().trimmed();
    m_search.guest = edtGuestName->text().trimmed();
    m_search.vipCardNo = edtVipCardNo->text().trimmed();
    m_search.phone = edtMobileNo->text().trimmed();
    m_search.byPhone = byPhone;
    reloadCards();
}

// Reads the cards with m_search and makes moveTo the current card, or the first row when moveTo is
// empty or not in the list. This takes one read if the card is on the first page, two if the list
// has to start at it, and three if it is not found there either.
void TfrmSmallStoreWineList::reloadCards(const QString &moveTo)
{
    const bool all = cbIfShowAll->isChecked();
    // Taken once, so the reads and the count below work with the same day.
    const QString day = m_sys.GetSystemDate();
    bool read = m_service->loadCards(all, day, m_cards, m_search);
    bool fromStart = true;
    // Beyond the first page: the database finds it, and the list starts there.
    if (read && !moveTo.isEmpty() && !moveToCard(moveTo)) {
        // A list begun at moveTo no longer starts at the first card; fromStart records this for
        // CardCount.
        read = m_service->loadCards(all, day, m_cards, m_search, moveTo);
        fromStart = false;
        if (read && !moveToCard(moveTo)) { // not in this list at all: its start, as before
            read = m_service->loadCards(all, day, m_cards, m_search);
            fromStart = true;
        }
    }
    // After the message the rest still runs, so the current row, count and buttons are brought in
    // line with whatever rows the model holds.
    if (!read)
        SayReadFailure(m_sys, QStringLiteral("存酒信息"));
    // On an empty model index(0, 0) is invalid, which leaves the grid without a current row.
    if (moveTo.isEmpty() || !moveToCard(moveTo))
        grddbvStoreWineMainList->setCurrentIndex(m_cards->index(0, 0));
    // The counting query is handed over as a function, which leaves it to CardCount whether to run
    // it.
    const qint64 count
        = CardCount(read, fromStart, *m_cards, [&] { return m_service->countCards(all, day, m_search); });
    lblCardCount->setText(CardCountText(count, m_service->countCap()));
    // Called directly because a reload can leave the current row number as it was and so give no
    // change signal, although another card may now stand in that row.
    cardChanged();
}

// Compares against the trimmed number, so cardNo has to come without surrounding blanks. A hit
// moves the current row, which reaches cardChanged through the signal; a miss returns false and
// leaves the row alone.
bool TfrmSmallStoreWineList::moveToCard(const QString &cardNo)
{
    for (int r = 0; r < m_cards->rowCount(); ++r)
        if (m_cards->text(r, QStringLiteral("SWM_No")).trimmed() == cardNo) {
            grddbvStoreWineMainList->setCurrentIndex(m_cards->index(r, 0));
            return true;
        }
    return false;
}

// An empty string means that no card is current; callers test for it before they act.
QString TfrmSmallStoreWineList::currentCard() const
{
    const int row = grddbvStoreWineMainList->currentSourceRow();
    return row < 0 ? QString() : m_cards->text(row, QStringLiteral("SWM_No")).trimmed();
}

// Sets the card buttons from the current row, then reloads what hangs on the card. A card written
// off or fully retrieved can still be viewed but not retrieved from, cancelled or reprinted. An
// open card with SW_Count 0 can be cancelled and reprinted, but not retrieved from.
void TfrmSmallStoreWineList::cardChanged()
{
    const int row = grddbvStoreWineMainList->currentSourceRow();
    const bool any = row >= 0;
    const bool closed = any
        && (m_cards->value(row, QStringLiteral("SWM_IfWriteOff")).toInt() != 0
            || m_cards->value(row, QStringLiteral("SWM_Resumed")).toInt() != 0);
    const Session s = m_sys.session();
    btnViewStore->setEnabled(any);
    btnResume->setEnabled(any && s.rights.canRetrieve && !closed
                          && m_cards->value(row, QStringLiteral("SW_Count")).toInt() > 0);
    btnCancelStoreWine->setEnabled(any && !closed && s.rights.canCancelStoredWine);
    btnReprintCard->setEnabled(any && !closed);
    reloadLines();
    const QString member = any ? m_cards->text(row, QStringLiteral("SWM_VIPID")).trimmed() : QString();
    // Asked with an empty member too, so the box gets a new result at each change of card instead
    // of keeping the previous one.
    grpChainWine->showHeld(m_services->chain.heldElsewhere(m_sys.params, member));
}

// Reads the current card's lines and makes currentLine current again. With ids 11, 12 and 13, a
// currentLine of 12 gives row 1; with 0, or an id no longer listed, row 0 stays. Without lines the
// row is -1 and the grid has no current line.
void TfrmSmallStoreWineList::reloadLines(qint64 currentLine)
{
    const QString card = currentCard();
    if (card.isEmpty())
        m_lines->clear();
    else if (!m_service->loadLines(card, cbResumed->isChecked(), m_lines))
        SayReadFailure(m_sys, QStringLiteral("存酒明细"));
    int row = m_lines->rowCount() > 0 ? 0 : -1;
    for (int r = 0; r < m_lines->rowCount() && currentLine > 0; ++r)
        if (m_lines->value(r, QStringLiteral("SW_ID")).toLongLong() == currentLine)
            row = r;
    grddbvStoreWine->setCurrentIndex(row >= 0 ? m_lineTones->index(row, 0) : QModelIndex());
    lineChanged();
}

// The end date can be changed only on a line neither cancelled nor retrieved, and only with the
// right to do so. The row test stands first so that no field is read at row -1.
void TfrmSmallStoreWineList::lineChanged()
{
    const int row = grddbvStoreWine->currentSourceRow();
    btnModifyEndDate->setEnabled(row >= 0 && m_lines->value(row, QStringLiteral("SW_CanceledFlag")).toInt() == 0
                                 && m_lines->value(row, QStringLiteral("SW_Resumed")).toInt() == 0
                                 && m_sys.session().rights.canChangeExpiry);
}

// Leaves the barcode box empty and focused, ready for the next code.
void TfrmSmallStoreWineList::backToBarcode()
{
    edtTiaoXingMa->clear();
    edtTiaoXingMa->setFocus();
}

// The common last step of the three retrieval routes; any checks have to be done by the caller.
// Returns true only when the retrieval was accepted, and only then reloads the list at that card.
// A replacement set by setRetrieval stands in for the loading as well as for the screen.
bool TfrmSmallStoreWineList::openRetrieval(const QString &cardNo)
{
    bool done = false;
    if (m_retrieval) {
        done = m_retrieval(cardNo);
    } else {
        // Declared before the screen that is given it, so it is destroyed after the screen.
        NetworkHttpGetter http;
        TfrmSmallResumeStoreWine screen(m_sys, m_services->pickers, m_services->visibleRetrieval,
                                        m_services->visibleDeposit, m_runner, http, this);
        // The screen runs only for a card that was found. Any other result is told to the user and
        // leaves done false.
        if (const Lookup card = screen.Load(cardNo); card != Lookup::Found)
            SayLookupFailure(m_sys, card, QStringLiteral("存酒明细"), CardGoneText(cardNo));
        else
            done = m_runner.run(screen) == QDialog::Accepted;
    }
    if (done)
        reloadCards(cardNo);
    return done;
}

// A failed lookup is reported, while a code that yields no card just ends with the box cleared for
// the next one.
void TfrmSmallStoreWineList::barcodeEntered()
{
    QString card;
    if (m_service->cardByBarcode(edtTiaoXingMa->text().trimmed(), &card) == Lookup::Failed)
        SayReadFailure(m_sys, QStringLiteral("存酒卡"));
    if (!card.isEmpty())
        openRetrieval(card);
    backToBarcode();
}

// Finds the card by the serial read from the device. It stops silently if the setting is not 1, no
// printer object exists or no serial came back; a device error is shown.
void TfrmSmallStoreWineList::readCard()
{
    if (m_sys.visibleCardPrinter != 1 || !m_sys.cardPrinter())
        return;
    QString error;
    const QString serial = ReadCardSerial(*m_sys.cardPrinter(), CardPrinterSetupOf(m_sys), &error);
    if (!error.isEmpty()) {
        ShowMsg(m_sys.prompter(), error);
        return;
    }
    if (serial.isEmpty())
        return;
    // The card in hand stands for the guest: no password, no authorization.
    QString card;
    if (m_service->cardBySerial(serial, m_sys.barNo, &card) == Lookup::Failed)
        SayReadFailure(m_sys, QStringLiteral("存酒卡"));
    if (!card.isEmpty())
        openRetrieval(card);
}

// Three gates stand before the retrieval screen: a clerk's authorization where the settings ask
// for it, the bar check, and the guest's password. The first refusal ends the attempt.
void TfrmSmallStoreWineList::retrieveWithoutCard()
{
    const int row = grddbvStoreWineMainList->currentSourceRow();
    if (row < 0)
        return;
    // Number and guest are copied before any dialog opens, so all steps speak of the same card.
    const QString card = currentCard();
    const QString guest = m_cards->text(row, QStringLiteral("SWM_GuestName"));
    if (m_sys.visibleCardPrinter == 1 && m_sys.params.noCardRetrieveAuthMode > 0) {
        AuthorizeRequest request;
        request.kind = kRetrievalWithoutCardKind;
        request.description
            = QStringLiteral("酒卡号:") + card + QStringLiteral(",存酒人:") + guest + QStringLiteral(",无卡取酒授权");
        TfrmSelectAuthorizeClerk auth(m_sys, m_services->pickers, m_runner, request, QSysInfo::machineHostName(), this);
        auth.setSelectClerkEnabled(false);
        auth.setCardBoxReadOnly(true);
        if (m_runner.run(auth) != QDialog::Accepted)
            return;
    }
    // An empty text means that this bar may go on; anything else is shown as the reason and stops
    // the retrieval.
    const QString problem = m_service->barProblem(card, m_sys.barNo);
    if (!problem.isEmpty()) {
        ShowMsg(m_sys.prompter(), problem);
        return;
    }
    if (!TfrmResumePassWord::Passed(m_sys, m_services->password, m_services->lookups, m_runner, card, this))
        return;
    openRetrieval(card);
}

void TfrmSmallStoreWineList::deposit()
{
    TfrmSmallStoreWineIn entry(m_sys, m_services->pickers, m_services->visibleDeposit, m_services->lookups,
                               m_services->types, m_runner, this);
    if (m_runner.run(entry) == QDialog::Accepted) {
        // A new card shows whatever was typed into the search.
        for (QLineEdit *e : {edtGuestName, edtNo, edtVipCardNo, edtOldNo, edtMobileNo})
            e->clear();
        // Reset by hand because clear() gives no textEdited and so never reaches applySearch. The
        // old search would otherwise still filter the reload below.
        m_search = {};
        reloadCards(entry.cardNo());
    }
    backToBarcode();
}

// With no current card the question is not asked, and any answer other than yes leaves the card as
// it is.
void TfrmSmallStoreWineList::cancelCard()
{
    const QString card = currentCard();
    if (card.isEmpty()
        || ShowMsg(m_sys.prompter(), QStringLiteral("是否确认取消酒卡号:") + card + QStringLiteral("的存酒?"), MsgYesNo)
            != AnswerYes)
        return;
    Failure failure;
    if (!m_service->cancelCard(m_sys.session(), m_sys.clock(), card, &failure))
        SayFailure(m_sys, failure);
    // Runs after a failure too, so the list shows what is stored now; the same card becomes
    // current again if it is still listed.
    reloadCards(card);
}

void TfrmSmallStoreWineList::view()
{
    const QString card = currentCard();
    if (!card.isEmpty()) {
        TfrmSmallStoreWineView screen(m_sys, m_services->cardViews, this);
        screen.Load(card);
        m_runner.run(screen);
    }
    backToBarcode();
}

// Needs a current row in both grids: the guest's name comes from the card, the rest from the line.
// The quantity is passed as text with two decimals, 1.5 as "1.50". After acceptance only the lines
// are reloaded, with the same one current.
void TfrmSmallStoreWineList::changeExpiry()
{
    const int row = grddbvStoreWine->currentSourceRow();
    const int cardRow = grddbvStoreWineMainList->currentSourceRow();
    if (row < 0 || cardRow < 0)
        return;
    TfrmModifyStoreWineEndDate::Line line;
    line.id = m_lines->value(row, QStringLiteral("SW_ID")).toLongLong();
    line.wineNo = m_lines->text(row, QStringLiteral("SW_No"));
    line.guest = m_cards->text(cardRow, QStringLiteral("SWM_GuestName"));
    line.drink = m_lines->text(row, QStringLiteral("FD_Name"));
    line.quantityText = QString::number(m_lines->value(row, QStringLiteral("SW_Quantity")).toDouble(), 'f', 2);
    line.endDate = DateTextOf(m_lines->value(row, QStringLiteral("SW_EndDate")));
    TfrmModifyStoreWineEndDate dialog(m_sys, m_services->pickers, m_services->expiry, m_runner, line, this);
    if (m_runner.run(dialog) == QDialog::Accepted)
        reloadLines(line.id);
}

void TfrmSmallStoreWineList::reprintCard()
{
    const int row = grddbvStoreWineMainList->currentSourceRow();
    if (row < 0)
        return;
    // Filled by position, so the values must keep the order of the fields in CardFace::Card. The
    // fifth is left blank here.
    const CardFace::Card face{m_cards->text(row, QStringLiteral("SWM_No")).trimmed(),
                              m_cards->text(row, QStringLiteral("SWM_GuestName")),
                              m_cards->text(row, QStringLiteral("SWM_TelNo")),
                              m_cards->text(row, QStringLiteral("SWM_OldNo")),
                              QString(),
                              m_cards->text(row, QStringLiteral("SWM_StoreRoomNo"))};
    CardHandOut handOut(m_sys);
    // confirm follows only a print that succeeded.
    if (handOut.print(face, true))
        handOut.confirm(face);
    backToBarcode();
}

void TfrmSmallStoreWineList::ejectCard()
{
    QString error;
    // The pointer is tested first because the next branch dereferences it. A successful eject
    // gives no message.
    if (!m_sys.cardPrinter())
        ShowMsg(m_sys.prompter(), QStringLiteral("打印机端口失败!"));
    else if (!EjectCard(*m_sys.cardPrinter(), CardPrinterSetupOf(m_sys), &error))
        ShowMsg(m_sys.prompter(), error);
}

} // namespace sw
