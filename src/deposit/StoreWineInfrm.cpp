/*
 * Shows the registration cards in an upper grid and the stored lines of the current card in a
 * lower one, with buttons that open the editing dialogs or print. Control runs downwards: a change
 * of card, search text or filter leads to loadLines, and that ends in updateButtons, which enables
 * the buttons by the current rows and the user's rights. Code that moves a grid's current row
 * itself blocks the selection signals and then calls the next step once by hand. After an accepted
 * dialog the affected grid is read again from the database.
 */
#include "deposit/StoreWineInfrm.h"

#include "app/Sysset.h"
#include "base/Prompter.h"
#include "deposit/CardRegister.h"
#include "deposit/SaveStoreWinefrm.h"
#include "deposit/StoreWineMainfrm.h"
#include "reports/ReportPrinter.h"
#include "session/MemberLookup.h"
#include "ui/DataGrid.h"
#include "ui/ModalRunner.h"

#include <QCheckBox>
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

// Builds the widgets, then the models' connections, and loads the first list last, because
// loadCards touches both grids, the filter boxes and the buttons. Widgets and models belong to
// this dialog through their Qt parent.
TfrmStoreWineIn::TfrmStoreWineIn(TSysset &sys, ModalRunner &runner, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint)
    , m_sys(sys)
    , m_runner(runner)
    , m_http(std::make_unique<NetworkHttpGetter>())
    , m_register(std::make_unique<CardRegister>(sys.acZuVor()))
    , m_cards(CardRegister::newCardModel(this))
    , m_search(new CardSearch(this))
    , m_lines(CardRegister::newLineModel(this))
{
    setObjectName(QStringLiteral("frmStoreWineIn"));
    setWindowTitle(QStringLiteral("存取酒管理"));
    resize(980, 680);
    auto line = [this](const char *name, int max) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(max);
        // textEdited comes from typing but not from setText() or clear(), so code that empties
        // these boxes has to reset the filter itself, as acceptCard does.
        connect(e, &QLineEdit::textEdited, this, &TfrmStoreWineIn::search);
        return e;
    };
    edtGuestName = line("edtGuestName", 30);
    edtNo = line("edtNo", 12);
    edtVipCardNo = line("edtVipCardNo", 30);
    edtPhone = line("edtPhone", 25);
    auto button = [this](const char *name, const QString &caption, void (TfrmStoreWineIn::*slot)()) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // A push button in a QDialog is auto-default unless told otherwise, and Enter in a search
        // box could then click it.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    btnKaiKa = button("btnKaiKa", QStringLiteral("&K.开卡"), &TfrmStoreWineIn::newCard);
    btnModifyMain = button("btnModifyMain", QStringLiteral("&G.修改"), &TfrmStoreWineIn::editCard);
    btnDeleteMain = button("btnDeleteMain", QStringLiteral("&D.删除"), &TfrmStoreWineIn::deleteCard);
    btnReprint = button("btnReprint", QStringLiteral("&B.补打"), &TfrmStoreWineIn::reprintCard);
    btnWriteOff = new QPushButton(QStringLiteral("&W.销卡"), this);
    btnWriteOff->setObjectName(QStringLiteral("btnWriteOff"));
    connect(btnWriteOff, &QPushButton::clicked, this, [this] { later(QStringLiteral("销卡")); });
    btnStoreWine = button("btnStoreWine", QStringLiteral("&S.存酒"), &TfrmStoreWineIn::deposit);
    btnModify = button("btnModify", QStringLiteral("&M.修改"), &TfrmStoreWineIn::editLine);
    btnPrint = button("btnPrint", QStringLiteral("&P.补打"), &TfrmStoreWineIn::reprintLine);
    auto laterButton = [this](const char *name, const QString &caption, const QString &what) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, what] { later(what); });
        return b;
    };
    btnCancel = laterButton("btnCancel", QStringLiteral("&C.取消"), QStringLiteral("取消存酒"));
    btnResume = laterButton("btnResume", QStringLiteral("&Q.取酒"), QStringLiteral("取酒"));
    btnModifyEndDate
        = laterButton("btnModifyEndDate", QStringLiteral("&R.修改到期日期"), QStringLiteral("修改到期日期"));
    btnViewTotal = laterButton("btnViewTotal", QStringLiteral("&T.汇总"), QStringLiteral("汇总"));
    cbResumed = new QCheckBox(QStringLiteral("显示已取"), this);
    cbResumed->setObjectName(QStringLiteral("cbResumed"));
    edtYiQuDays = new QSpinBox(this);
    edtYiQuDays->setObjectName(QStringLiteral("edtYiQuDays"));
    edtYiQuDays->setRange(0, 3650);
    // Set before valueChanged is connected further down, so the starting value causes no load.
    edtYiQuDays->setValue(7);
    cbGuoQi = new QCheckBox(QStringLiteral("显示过期"), this);
    cbGuoQi->setObjectName(QStringLiteral("cbGuoQi"));
    btnReturn = new QPushButton(QStringLiteral("返回(&X)"), this);
    btnReturn->setObjectName(QStringLiteral("btnReturn"));
    connect(btnReturn, &QPushButton::clicked, this, &QDialog::accept);

    m_search->setSourceModel(m_cards);
    grdStoreWineMain = new DataGrid(this);
    grdStoreWineMain->setObjectName(QStringLiteral("grdStoreWineMain"));
    grdStoreWineMain->setModel(m_search);
    grdStoreWineMain->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grdStoreWineList = new DataGrid(this);
    grdStoreWineList->setObjectName(QStringLiteral("grdStoreWineList"));
    grdStoreWineList->setModel(m_lines);
    grdStoreWineList->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    auto *cardBox = new QGroupBox(QStringLiteral("&Q.存酒登记卡"), this);
    auto *find = new QGridLayout;
    find->addWidget(new QLabel(QStringLiteral("存酒人:"), this), 0, 0);
    find->addWidget(edtGuestName, 0, 1);
    find->addWidget(new QLabel(QStringLiteral("登记单号:"), this), 0, 2);
    find->addWidget(edtNo, 0, 3);
    find->addWidget(new QLabel(QStringLiteral("会员卡号:"), this), 0, 4);
    find->addWidget(edtVipCardNo, 0, 5);
    find->addWidget(new QLabel(QStringLiteral("手机号:"), this), 0, 6);
    find->addWidget(edtPhone, 0, 7);
    auto *cardButtons = new QHBoxLayout;
    for (QPushButton *b : {btnKaiKa, btnModifyMain, btnDeleteMain, btnReprint, btnWriteOff})
        cardButtons->addWidget(b);
    cardButtons->addStretch();
    auto *cardLayout = new QVBoxLayout(cardBox);
    cardLayout->addLayout(find);
    cardLayout->addLayout(cardButtons);
    cardLayout->addWidget(grdStoreWineMain, 1);
    auto *lineBox = new QGroupBox(QStringLiteral("&W.存酒明细"), this);
    auto *lineButtons = new QHBoxLayout;
    for (QPushButton *b : {btnStoreWine, btnModify, btnCancel, btnResume, btnPrint, btnModifyEndDate, btnViewTotal})
        lineButtons->addWidget(b);
    lineButtons->addStretch();
    lineButtons->addWidget(cbResumed);
    lineButtons->addWidget(edtYiQuDays);
    lineButtons->addWidget(new QLabel(QStringLiteral("日内已取"), this));
    lineButtons->addWidget(cbGuoQi);
    auto *lineLayout = new QVBoxLayout(lineBox);
    lineLayout->addLayout(lineButtons);
    lineLayout->addWidget(grdStoreWineList, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnReturn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cardBox, 1);
    layout->addWidget(lineBox, 1);
    layout->addLayout(bottom);

    // Must come after setModel(), which gives the view a new selection model; a connection made
    // earlier would stay with the old one.
    connect(grdStoreWineMain->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmStoreWineIn::loadLines);
    connect(grdStoreWineList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmStoreWineIn::updateButtons);
    for (QCheckBox *c : {cbResumed, cbGuoQi})
        connect(c, &QCheckBox::toggled, this, &TfrmStoreWineIn::loadLines);
    connect(edtYiQuDays, &QSpinBox::valueChanged, this, &TfrmStoreWineIn::loadLines);
    loadCards({});
}

TfrmStoreWineIn::~TfrmStoreWineIn() = default;

// The grid shows m_search, but the row is translated back to m_cards, so it stays right while a
// search hides rows. With no current row the result is empty, which the callers take as "no card".
QString TfrmStoreWineIn::currentCard() const
{
    const int row = grdStoreWineMain->currentSourceRow();
    return row < 0 ? QString() : m_cards->text(row, QStringLiteral("SWM_No"));
}

int TfrmStoreWineIn::currentLine() const
{
    return grdStoreWineList->currentSourceRow();
}

// Reads all cards again and makes the given one current, or the first row when it is empty or not
// among the rows that pass the search. The signals are blocked because resetting the model and
// setting the row would each run loadLines; it is called once after the block ends.
void TfrmStoreWineIn::loadCards(const QString &current)
{
    {
        const QSignalBlocker blocker(grdStoreWineMain->selectionModel());
        if (!m_register->loadCards(m_cards))
            ShowMsg(m_sys.prompter(), QStringLiteral("存酒登记卡列表读取失败,请检查网络连接是否正常!"));
        int row = m_search->rowCount() > 0 ? 0 : -1;
        // The comparison uses the text in the grid's second column. With rows A10, A11, A12 and
        // current A12, row starts at 0 and ends at 2; if the search hides A12 it stays 0.
        for (int r = 0; r < m_search->rowCount() && !current.isEmpty(); ++r)
            if (m_search->index(r, 1).data().toString() == current)
                row = r;
        grdStoreWineMain->setCurrentIndex(row >= 0 ? m_search->index(row, 0) : QModelIndex());
    }
    loadLines();
}

// Runs on each edit of a search box and hands over the texts of all four together. The first hit
// becomes current; with no hit the current row is cleared, so loadLines empties the lower grid as
// well.
void TfrmStoreWineIn::search()
{
    {
        const QSignalBlocker blocker(grdStoreWineMain->selectionModel());
        m_search->setTexts(edtNo->text(), edtGuestName->text(), edtVipCardNo->text(), edtPhone->text());
        grdStoreWineMain->setCurrentIndex(m_search->rowCount() > 0 ? m_search->index(0, 0) : QModelIndex());
    }
    loadLines();
}

// Fills the lower grid for the current card with the filter boxes as they stand now. The blocker
// lasts to the end of the method, so currentRowChanged cannot call updateButtons here, and the
// last line must do it, also when the card is empty or the read failed.
void TfrmStoreWineIn::loadLines()
{
    const QString card = currentCard();
    const QSignalBlocker blocker(grdStoreWineList->selectionModel());
    if (card.isEmpty()) {
        m_lines->clear();
    } else {
        CardRegister::LineFilter f;
        f.showRetrieved = cbResumed->isChecked();
        f.retrievedDays = edtYiQuDays->value();
        f.showExpired = cbGuoQi->isChecked();
        // Asked for at each load rather than kept, so a dialog left open follows a change of the
        // date.
        f.businessDate = m_sys.GetSystemDate();
        if (!m_register->loadLines(card, f, m_lines))
            ShowMsg(m_sys.prompter(), QStringLiteral("存酒明细读取失败,请检查网络连接是否正常!"));
    }
    grdStoreWineList->setCurrentIndex(m_lines->rowCount() > 0 ? m_lines->index(0, 0) : QModelIndex());
    updateButtons();
}

// The first group of buttons needs just a current card. The others look at the current line, and
// three of them also need a right of the user. Both grids must have their current rows set before
// this is called.
void TfrmStoreWineIn::updateButtons()
{
    const bool cards = !currentCard().isEmpty();
    for (QPushButton *b : {btnModifyMain, btnDeleteMain, btnReprint, btnWriteOff, btnStoreWine, btnViewTotal})
        b->setEnabled(cards);
    const int row = currentLine();
    const bool any = row >= 0;
    // A line can be worked on while all three flags are 0. With SW_Resumed at 1, for example,
    // stored is false, and of the buttons that depend on the line just btnPrint stays enabled.
    const bool stored = any && m_lines->value(row, QStringLiteral("SW_CanceledFlag")).toInt() == 0
        && m_lines->value(row, QStringLiteral("SW_TurnedStore")).toInt() == 0
        && m_lines->value(row, QStringLiteral("SW_Resumed")).toInt() == 0;
    btnModify->setEnabled(stored);
    btnResume->setEnabled(stored && m_sys.rights.canRetrieve);
    btnCancel->setEnabled(stored && m_sys.rights.canCancelStoredWine);
    btnModifyEndDate->setEnabled(stored && m_sys.rights.canChangeExpiry);
    btnPrint->setEnabled(any);
}

// Jumps to the registration card that the swiped card is bound to; an unknown card, or the one
// already current, changes nothing. The search has to be emptied before loadCards, or the wanted
// card could be filtered out and the first row taken instead. As clear() sends no textEdited, the
// filter is reset by setTexts.
bool TfrmStoreWineIn::acceptCard(const QString &cardNo)
{
    const QString card = m_register->cardOfStoreCard(cardNo);
    if (!card.isEmpty() && card != currentCard()) {
        edtNo->clear();
        edtGuestName->clear();
        edtVipCardNo->clear();
        edtPhone->clear();
        m_search->setTexts({}, {}, {}, {});
        loadCards(card);
    }
    return true;
}

// The editor lives on the stack, so its card number is read before the method returns. Passing it
// to loadCards makes the new card current if the search lets it through.
void TfrmStoreWineIn::newCard()
{
    TfrmStoreWineMain editor(m_sys, m_runner, TfrmStoreWineMain::Mode::NewCard, this);
    if (m_runner.run(editor) == QDialog::Accepted)
        loadCards(editor.cardNo());
}

void TfrmStoreWineIn::editCard()
{
    const QString card = currentCard();
    if (card.isEmpty())
        return;
    TfrmStoreWineMain editor(m_sys, m_runner, TfrmStoreWineMain::Mode::Edit, this);
    // The order matters: loadCard fills the boxes, and the dialog is run only if that worked. On
    // Cancel nothing is read again.
    if (editor.loadCard(card) && m_runner.run(editor) == QDialog::Accepted)
        loadCards(card);
}

void TfrmStoreWineIn::deleteCard()
{
    const QString card = currentCard();
    if (card.isEmpty())
        return;
    // The register itself refuses a card that still has lines, so no check is made here against
    // the lower grid, which may be hiding some of them through its filters.
    if (m_register->deleteCard(card) == CardRegister::Deletion::HasLines) {
        ShowMsg(m_sys.prompter(), QStringLiteral("该存酒登记卡下已有存酒记录,不能删除!"));
        return;
    }
    // The deleted card can't be selected again, so no number is passed and the first row becomes
    // current.
    loadCards({});
}

// The report gets the card number through the shared report variable rSWM_No's entry in m_sys, so
// it is set before print() is called. A message appears for the Failed outcome alone.
void TfrmStoreWineIn::reprintCard()
{
    const QString card = currentCard();
    if (card.isEmpty()
        || ShowMsg(m_sys.prompter(), QStringLiteral("请先将存酒登记卡放入打印机,是否确认打印?"), MsgYesNo) == AnswerNo)
        return;
    m_sys.reportVariables.set(QStringLiteral("rmSWM_No"), card);
    QString error;
    if (ReportPrinter(m_sys).print(QStringLiteral("00000"), 1, &error) == ReportPrinter::Outcome::Failed)
        ShowMsg(m_sys.prompter(), error);
}

// The entry dialog must know its card before it runs. Depositing changes lines and not the card
// list, so loadLines is enough and the current card stays as it is.
void TfrmStoreWineIn::deposit()
{
    const QString card = currentCard();
    if (card.isEmpty())
        return;
    TfrmSaveStoreWine entry(m_sys, m_runner, *m_http, TfrmSaveStoreWine::Mode::NewLines, this);
    entry.setCard(card);
    if (m_runner.run(entry) == QDialog::Accepted)
        loadLines();
}

// The line is handed over by its SW_ID, not by its row, and the dialog reads it itself; if setLine
// returns false the dialog is not run. The test for a still stored line is made in updateButtons,
// not here.
void TfrmStoreWineIn::editLine()
{
    const int row = currentLine();
    if (row < 0)
        return;
    TfrmSaveStoreWine entry(m_sys, m_runner, *m_http, TfrmSaveStoreWine::Mode::Edit, this);
    if (entry.setLine(m_lines->value(row, QStringLiteral("SW_ID")).toLongLong())
        && m_runner.run(entry) == QDialog::Accepted)
        loadLines();
}

// Works for any current line, whatever its flags, which matches btnPrint in updateButtons. The
// slip is identified by card number and SW_No together.
void TfrmStoreWineIn::reprintLine()
{
    const int row = currentLine();
    if (row < 0)
        return;
    QString error;
    if (PrintDepositItemSlip(m_sys, currentCard(), m_lines->text(row, QStringLiteral("SW_No")), &error)
        == ReportPrinter::Outcome::Failed)
        ShowMsg(m_sys.prompter(), error);
}

void TfrmStoreWineIn::later(const QString &what)
{
    ShowMsg(m_sys.prompter(), QStringLiteral("“%1”将在后续版本中提供。").arg(what));
}

} // namespace sw
