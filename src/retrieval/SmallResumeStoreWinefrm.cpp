/*
 * Runs the dialog that hands out wine from one card, with bottles optionally kept in storage or
 * exchanged for drinks. CardRetrieval, held in m_retrieval, owns the working state; both grids are
 * copies redrawn from it after a change, and their row numbers serve as indexes into its lists.
 * Load has to find the card before the dialog is of use. Edits go through saveChange, addDrink and
 * deleteDrink, which pass the input to m_retrieval and redraw. confirm then collects clerk and
 * note, validates, gets authorization and the new card's details where needed, and commits last.
 */
#include "retrieval/SmallResumeStoreWinefrm.h"

#include "app/Sysset.h"
#include "base/Prompter.h"
#include "db/RecordModel.h"
#include "reports/ReportPrinter.h"
#include "retrieval/SmallStoreWineXuCunfrm.h"
#include "session/MemberLookup.h"
#include "session/Pickers.h"
#include "session/SelectAuthorizeClerkfrm.h"
#include "session/SelectClerkfrm.h"
#include "storedwine/CardFace.h"
#include "storedwine/CardHandOut.h"
#include "ui/DataGrid.h"
#include "ui/EnterWalk.h"
#include "ui/Failures.h"
#include "ui/FormButton.h"
#include "ui/ModalRunner.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QSysInfo>
#include <QVBoxLayout>

#include <optional>

namespace sw {

// m_retrieval is built from *m_service, so m_service has to be declared ahead of it in the class:
// members are initialised in declaration order, not in the order of this list.
TfrmSmallResumeStoreWine::TfrmSmallResumeStoreWine(TSysset &sys, Pickers &pickers, VisibleRetrieval &service,
                                                   VisibleCardDeposit &deposit, ModalRunner &runner, HttpGetter &http,
                                                   QWidget *parent)
    : QDialog(parent)
    , m_sys(sys)
    , m_pickers(&pickers)
    , m_deposit(&deposit)
    , m_runner(runner)
    , m_http(http)
    , m_service(&service)
    , m_retrieval(std::make_unique<CardRetrieval>(sys, *m_service, http))
{
    setObjectName(QStringLiteral("frmSmallResumeStoreWine"));
    setWindowTitle(QStringLiteral("取酒"));
    // Card details are for display only, hence disabled. Masked fields hold the real text but show
    // it as password characters.
    auto shown = [this](const char *name, bool masked = false) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setEnabled(false);
        if (masked)
            e->setEchoMode(QLineEdit::Password);
        return e;
    };
    edtStoreWineMainNo = shown("edtStoreWineMainNo");
    edtOldSWMNO = shown("edtOldSWMNO");
    edtGuestName = shown("edtGuestName");
    edtTelNo = shown("edtTelNo", true);
    edtVipCardNo = shown("edtVipCardNo", true);
    edtStoreType = shown("edtStoreType", true);
    edtStoreClerk = shown("edtStoreClerk", true);
    edtStoreRoomNo = shown("edtStoreRoomNo", true);
    edtStoreNote = shown("edtStoreNote", true);
    edtResumeClerk = new QLineEdit(this);
    edtResumeClerk->setObjectName(QStringLiteral("edtResumeClerk"));
    edtResumeNote = new QLineEdit(this);
    edtResumeNote->setObjectName(QStringLiteral("edtResumeNote"));
    lkcbRoomNo = new QComboBox(this);
    lkcbRoomNo->setObjectName(QStringLiteral("lkcbRoomNo"));
    // The blank first entry stands for no room chosen; it has no data, so roomChanged passes an
    // empty number for it.
    lkcbRoomNo->addItem(QString());
    for (const RetrievalRoom &r : m_retrieval->rooms())
        lkcbRoomNo->addItem(QStringLiteral("%1  %2  %3").arg(r.no, r.state, r.reserveClerk), r.no);
    // Stays empty here, because the drinks on offer are known only once Load has read the card.
    lkcbExFood = new QComboBox(this);
    lkcbExFood->setObjectName(QStringLiteral("lkcbExFood"));
    // The range is only a starting point: rowChanged narrows it for the kept and exchanged counts,
    // while the drink count keeps 0 to 9999.
    auto spin = [this](const char *name) {
        auto *s = new QSpinBox(this);
        s->setObjectName(QLatin1String(name));
        s->setRange(0, 9999);
        return s;
    };
    edtContinueStoreQuantity = spin("edtContinueStoreQuantity");
    edtExchangeQuantity = spin("edtExchangeQuantity");
    edtExCount = spin("edtExCount");
    auto *btnSelectClerk = FormButton(this, "btnSelectClerk", QStringLiteral("选择员工"));
    auto *btnBaoCunMingxi = FormButton(this, "btnBaoCunMingxi", QStringLiteral("&B保存修改"));
    auto *btnAddEx = FormButton(this, "btnAddEx", QStringLiteral("&A保存兑换"));
    auto *btnDelEx = FormButton(this, "btnDelEx", QStringLiteral("&D删除兑换"));
    auto *btnOk = FormButton(this, "btnOk", QStringLiteral("&O.确定取酒"));
    auto *btnCancel = FormButton(this, "btnCancel", QStringLiteral("取消(&X)"));

    // The column order is repeated by showLines when it appends rows, and column 5 also carries
    // the footer total, so change them together.
    m_lineRows = new QStandardItemModel(0, 9, this);
    m_lineRows->setHorizontalHeaderLabels({QStringLiteral("存酒名称"), QStringLiteral("开/整"), QStringLiteral("存量"),
                                           QStringLiteral("余量"), QStringLiteral("兑换价"), QStringLiteral("兑换额"),
                                           QStringLiteral("兑换"), QStringLiteral("续存"), QStringLiteral("本次取")});
    dbgridStoreWine = new DataGrid(this);
    dbgridStoreWine->setObjectName(QStringLiteral("dbgridStoreWine"));
    dbgridStoreWine->setModel(m_lineRows);
    // showDrinks fills these six columns in the same order and puts its total under column 4.
    m_drinkRows = new QStandardItemModel(0, 6, this);
    m_drinkRows->setHorizontalHeaderLabels({QStringLiteral("代码"), QStringLiteral("兑换项目"), QStringLiteral("单价"),
                                            QStringLiteral("数量"), QStringLiteral("金额"), QStringLiteral("单位")});
    grddbvExchange = new DataGrid(this);
    grddbvExchange->setObjectName(QStringLiteral("grddbvExchange"));
    grddbvExchange->setModel(m_drinkRows);

    auto *header = new QGridLayout;
    const QList<std::pair<QString, QWidget *>> fields{
        {QStringLiteral("酒卡号:"), edtStoreWineMainNo},   {QStringLiteral("续存前酒卡号:"), edtOldSWMNO},
        {QStringLiteral("存酒人:"), edtGuestName},         {QStringLiteral("联系电话:"), edtTelNo},
        {QStringLiteral("会员卡号:"), edtVipCardNo},       {QStringLiteral("存酒单分类:"), edtStoreType},
        {QStringLiteral("存酒员工/房台:"), edtStoreClerk}, {QString(), edtStoreRoomNo},
        {QStringLiteral("存酒备注:"), edtStoreNote}};
    // Three label and field pairs go on each row. Field 7 lands in row 2, with its label in column
    // 2 and its edit in column 3; its label is blank because field 6 names both clerk and room.
    for (int i = 0; i < fields.size(); ++i) {
        header->addWidget(new QLabel(fields[i].first, this), i / 3, (i % 3) * 2);
        header->addWidget(fields[i].second, i / 3, (i % 3) * 2 + 1);
    }
    auto *inputs = new QGridLayout;
    inputs->addWidget(new QLabel(QStringLiteral("取酒房台:"), this), 0, 0);
    inputs->addWidget(lkcbRoomNo, 0, 1);
    inputs->addWidget(new QLabel(QStringLiteral("取酒员工:"), this), 0, 2);
    auto *clerk = new QHBoxLayout;
    clerk->addWidget(edtResumeClerk, 1);
    clerk->addWidget(btnSelectClerk);
    inputs->addLayout(clerk, 0, 3);
    inputs->addWidget(new QLabel(QStringLiteral("取酒备注:"), this), 0, 4);
    inputs->addWidget(edtResumeNote, 0, 5);
    inputs->addWidget(new QLabel(QStringLiteral("续存数:"), this), 1, 0);
    inputs->addWidget(edtContinueStoreQuantity, 1, 1);
    inputs->addWidget(new QLabel(QStringLiteral("兑换数:"), this), 1, 2);
    inputs->addWidget(edtExchangeQuantity, 1, 3);
    inputs->addWidget(btnBaoCunMingxi, 1, 5);
    auto *exchange = new QGroupBox(QStringLiteral("兑换饮品"), this);
    auto *ex = new QGridLayout(exchange);
    ex->addWidget(new QLabel(QStringLiteral("兑换项目:"), this), 0, 0);
    ex->addWidget(lkcbExFood, 0, 1);
    ex->addWidget(new QLabel(QStringLiteral("兑换数量:"), this), 0, 2);
    ex->addWidget(edtExCount, 0, 3);
    ex->addWidget(btnAddEx, 0, 4);
    ex->addWidget(btnDelEx, 0, 5);
    ex->addWidget(grddbvExchange, 1, 0, 1, 6);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(dbgridStoreWine, 2);
    layout->addLayout(inputs);
    layout->addWidget(exchange, 1);
    layout->addLayout(buttons);
    resize(980, 700);

    // Connected only after the rooms were added: the first item put into an empty combo box
    // becomes current and would already call roomChanged.
    connect(lkcbRoomNo, &QComboBox::currentIndexChanged, this, &TfrmSmallResumeStoreWine::roomChanged);
    // The selection model comes with setModel, so this connection has to follow it; giving the
    // grid another model later would lose it.
    connect(dbgridStoreWine->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmSmallResumeStoreWine::rowChanged);
    connect(btnBaoCunMingxi, &QPushButton::clicked, this, &TfrmSmallResumeStoreWine::saveChange);
    // The drink number is taken from the item's data, not from its visible text, which is made of
    // input code and name.
    connect(btnAddEx, &QPushButton::clicked, this,
            [this] { addDrink(lkcbExFood->currentData().toString(), edtExCount->value()); });
    connect(btnDelEx, &QPushButton::clicked, this, &TfrmSmallResumeStoreWine::deleteDrink);
    connect(btnSelectClerk, &QPushButton::clicked, this, &TfrmSmallResumeStoreWine::pickClerk);
    connect(btnOk, &QPushButton::clicked, this, &TfrmSmallResumeStoreWine::confirm);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    new EnterWalk(this, {lkcbRoomNo, edtResumeClerk, edtResumeNote, edtContinueStoreQuantity, edtExchangeQuantity});
    new EnterWalk(this, {edtExCount, edtExchangeQuantity});
}

// Defined here because destroying m_retrieval needs the complete CardRetrieval type.
TfrmSmallResumeStoreWine::~TfrmSmallResumeStoreWine() = default;

// Any result but Found returns before a field is touched, so the caller can report it and drop the
// dialog.
Lookup TfrmSmallResumeStoreWine::Load(const QString &cardNo)
{
    if (const Lookup card = m_retrieval->load(cardNo); card != Lookup::Found)
        return card;
    const RetrievalCard &c = m_retrieval->card();
    edtStoreWineMainNo->setText(c.no);
    edtOldSWMNO->setText(c.oldNo);
    edtGuestName->setText(c.guest);
    edtTelNo->setText(c.phone);
    edtVipCardNo->setText(c.vipCardNo);
    edtStoreType->setText(c.category);
    edtStoreClerk->setText(c.storeClerk);
    edtStoreRoomNo->setText(c.storeRoom);
    edtStoreNote->setText(c.note);
    // Emptied first, so that a second Load does not list the drinks twice. The blank entry is what
    // addDrink returns to after a success.
    lkcbExFood->clear();
    lkcbExFood->addItem(QString());
    for (const ExchangeDrink &d : m_retrieval->offered())
        lkcbExFood->addItem(d.inputCode + QLatin1Char(' ') + d.name, d.no);
    showLines();
    dbgridStoreWine->setCurrentIndex(m_lineRows->index(0, 0));
    // Called directly because selecting row 0 gives no signal when it is already current or when
    // the card has no lines. In the latter case both counts become 0 and read-only.
    rowChanged();
    return Lookup::Found;
}

// A room missing from the list returns false and leaves the current choice alone. Otherwise the
// change of index runs roomChanged, just as a choice by hand does.
bool TfrmSmallResumeStoreWine::chooseRoom(const QString &roomNo)
{
    const int at = lkcbRoomNo->findData(roomNo);
    if (at < 0)
        return false;
    lkcbRoomNo->setCurrentIndex(at);
    return true;
}

// The room is handed over first, since both grids are then redrawn from what m_retrieval holds for
// it.
void TfrmSmallResumeStoreWine::roomChanged()
{
    m_retrieval->chooseRoom(lkcbRoomNo->currentData().toString());
    showLines();
    showDrinks();
}

// Rebuilds all rows in the order of lines(), which rowChanged and saveChange rely on when they use
// the row number as an index.
void TfrmSmallResumeStoreWine::showLines()
{
    // Read before the rows are removed, because emptying the model loses the current row.
    const int current = dbgridStoreWine->currentSourceRow();
    // Keeps rowChanged from running during the rebuild, where it would see a passing selection and
    // overwrite the counts in the two spin boxes.
    const QSignalBlocker blocker(dbgridStoreWine->selectionModel());
    m_lineRows->setRowCount(0);
    for (const CardRetrievalLine &l : m_retrieval->lines()) {
        auto number = [](qint64 v) {
            auto *item = new QStandardItem(QString::number(v));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            return item;
        };
        // The remainder is shown with two decimals, so 0.5 appears as "0.50". An opened line
        // leaves the last column blank, as it has no count of bottles to take.
        m_lineRows->appendRow({new QStandardItem(l.foodName), new QStandardItem(OpenedName(l.opened)),
                               number(l.bottles), new QStandardItem(QString::number(l.remainder, 'f', 2)),
                               number(l.price), number(l.exchangeMoney()), number(l.exchanged), number(l.kept),
                               l.opened ? new QStandardItem() : number(l.taken())});
    }
    // The total travels as header data under a role of its own, so it takes up no row and the row
    // numbers still match lines().
    m_lineRows->setHeaderData(5, Qt::Horizontal, QString::number(m_retrieval->exchangeMoney()),
                              RecordModel::FooterRole);
    // The old row may no longer exist if the list became shorter; then no row is selected again.
    if (current >= 0 && current < m_lineRows->rowCount())
        dbgridStoreWine->setCurrentIndex(m_lineRows->index(current, 0));
}

// One row per chosen drink, in the order of chosen(), so that deleteDrink can pass the grid's row
// as the index.
void TfrmSmallResumeStoreWine::showDrinks()
{
    m_drinkRows->setRowCount(0);
    for (const ExchangeDrink &d : m_retrieval->chosen()) {
        m_drinkRows->appendRow({new QStandardItem(d.no), new QStandardItem(d.name),
                                new QStandardItem(QString::number(d.price)),
                                new QStandardItem(QString::number(d.quantity)),
                                new QStandardItem(QString::number(d.money())), new QStandardItem(d.monad)});
    }
    m_drinkRows->setHeaderData(4, Qt::Horizontal, QString::number(m_retrieval->drinksMoney()), RecordModel::FooterRole);
}

// Only an unopened line can have bottles kept or exchanged. With an opened line or no valid row,
// both boxes are held at 0 and made read-only.
void TfrmSmallResumeStoreWine::rowChanged()
{
    const int row = dbgridStoreWine->currentSourceRow();
    const QList<CardRetrievalLine> &lines = m_retrieval->lines();
    const bool whole = row >= 0 && row < lines.size() && !lines[row].opened;
    for (QSpinBox *s : {edtContinueStoreQuantity, edtExchangeQuantity}) {
        s->setReadOnly(!whole);
        // The maximum goes first because setValue clips to the current range: moving from a line
        // of 2 bottles to one of 6 with 4 kept would otherwise show 2. Each box is limited on its
        // own, so whether both counts fit together is left to m_retrieval's setCounts.
        s->setMaximum(whole ? lines[row].bottles : 0);
    }
    edtContinueStoreQuantity->setValue(whole ? lines[row].kept : 0);
    edtExchangeQuantity->setValue(whole ? lines[row].exchanged : 0);
}

// Enters counts from code along the same path as an operator's input, so the same limits and
// messages apply.
void TfrmSmallResumeStoreWine::setCounts(int row, int kept, int exchanged)
{
    dbgridStoreWine->setCurrentIndex(m_lineRows->index(row, 0));
    // Sets the limits even when the row was already current and no signal came. Counts above the
    // line's bottles are then clipped by the boxes.
    rowChanged();
    edtContinueStoreQuantity->setValue(kept);
    edtExchangeQuantity->setValue(exchanged);
    saveChange();
}

void TfrmSmallResumeStoreWine::saveChange()
{
    const QString problem = m_retrieval->setCounts(dbgridStoreWine->currentSourceRow(),
                                                   edtContinueStoreQuantity->value(), edtExchangeQuantity->value());
    // A refused change leaves the typed counts in place for correction, and the grid goes on
    // showing the last accepted ones.
    if (!problem.isEmpty()) {
        ShowMsg(m_sys.prompter(), problem);
        return;
    }
    showLines();
}

// Input is cleared only after success; after a refusal the drink and count stay for another try.
void TfrmSmallResumeStoreWine::addDrink(const QString &foodNo, int count)
{
    const QString problem = m_retrieval->addDrink(foodNo, count);
    if (!problem.isEmpty()) {
        ShowMsg(m_sys.prompter(), problem);
        return;
    }
    lkcbExFood->setCurrentIndex(0);
    edtExCount->setValue(0);
    showDrinks();
}

void TfrmSmallResumeStoreWine::deleteDrink()
{
    m_retrieval->removeDrink(grddbvExchange->currentSourceRow());
    showDrinks();
}

// Cancelling the picker leaves a name already typed or chosen as it is.
void TfrmSmallResumeStoreWine::pickClerk()
{
    TfrmSelectClerk picker(m_sys, m_pickers->staff, this);
    picker.LoadStaffList();
    if (m_runner.run(picker) == QDialog::Accepted)
        edtResumeClerk->setText(picker.clerkName());
}

// Each refusal or cancelled step returns with the dialog still open and its entries intact. The
// write comes last, once no question is left that the operator could cancel.
void TfrmSmallResumeStoreWine::confirm()
{
    // With no lines the question is not even asked, as there is nothing to take.
    if (m_retrieval->lines().isEmpty()
        || ShowMsg(m_sys.prompter(), QStringLiteral("是否确认执行取酒操作?"), MsgYesNo) != AnswerYes)
        return;
    // Clerk and note are stored first, so that problem() judges what is on screen now.
    m_retrieval->setClerk(edtResumeClerk->text());
    m_retrieval->setNote(edtResumeNote->text());
    bool focusDrinks = false;
    const QString problem = m_retrieval->problem(&focusDrinks);
    if (!problem.isEmpty()) {
        ShowMsg(m_sys.prompter(), problem);
        // Some problems are to be solved in the drinks box, so the cursor is moved there after the
        // message.
        if (focusDrinks)
            lkcbExFood->setFocus();
        return;
    }
    if (m_retrieval->wantsExchangeAuthorization()) {
        TfrmSelectAuthorizeClerk auth(m_sys, *m_pickers, m_runner, m_retrieval->exchangeAuthorization(),
                                      QSysInfo::machineHostName(), this);
        auth.setCardBoxReadOnly(true);
        // Choosing another clerk is possible only in mode 2; the card box is read-only in every
        // mode.
        auth.setSelectClerkEnabled(m_sys.params.exchangeAuthMode == 2);
        if (m_runner.run(auth) != QDialog::Accepted)
            return;
    }
    // Stays empty when no bottles are kept, which is how commit learns that there is no new
    // storage to write.
    std::optional<ContinuedStorage> continued;
    if (m_retrieval->keeps()) {
        Failure failure;
        const QList<VisibleLine> kept = m_retrieval->continuedLines(&failure);
        // An empty list counts as failure here, because keeps() has already said that there are
        // bottles to store.
        if (kept.isEmpty()) {
            SayFailure(m_sys, failure);
            return;
        }
        TfrmSmallStoreWineXuCun screen(m_sys, *m_deposit, this);
        // The numbers drawn for the new card stay unused when it cannot be
        // read; the operator is told why.
        const RetrievalRoom &room = m_retrieval->room();
        const Lookup card = screen.Load(m_retrieval->cardNo(), m_retrieval->clerk(), room.no, room.masterId, kept);
        if (card != Lookup::Found) {
            SayLookupFailure(m_sys, card, QStringLiteral("存酒卡"), CardGoneText(m_retrieval->cardNo()));
            return;
        }
        if (m_runner.run(screen) != QDialog::Accepted)
            return;
        // Built only after the screen was accepted, so it holds the card and lines as the operator
        // left them, and before the screen goes out of scope.
        continued = ContinuedStorage{
            screen.card(), screen.lines(), {m_sys.params.depositSmsEnabled, m_sys.params.depositSmsTemplate}};
    }
    Failure failure;
    // Only Failed keeps the dialog open; any other result closes it as accepted.
    if (m_retrieval->commit(continued, &failure) == CardRetrieval::Commit::Failed) {
        SayFailure(m_sys, failure);
        return;
    }
    accept();
}

} // namespace sw
