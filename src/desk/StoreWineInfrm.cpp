/*
 * Runs the desk dialog for registered cards and their lines, with searching, editing, deposit,
 * retrieval, cancelling, writing off and printing. Control flows one way: loadCards fills the
 * upper grid and picks a card, loadLines fills the lower grid for it, and updateButtons enables
 * what the current line and the user's rights allow. The loaders silence the selection signals
 * while they work and call the next step themselves, so each load runs the chain once. LineView
 * stands between the lines and their grid and holds the ticks, which last until the next
 * loadLines. Actions that change a line note its id first, since rows may move, and select it
 * again after the reload.
 */
#include "desk/StoreWineInfrm.h"

#include "app/Sysset.h"
#include "base/Prompter.h"
#include "base/Pubs.h"
#include "deposit/LineHistoryfrm.h"
#include "deposit/SaveStoreWinefrm.h"
#include "deposit/StoreWineMainfrm.h"
#include "desk/CardRegister.h"
#include "desk/DeskServices.h"
#include "reports/ReportPrinter.h"
#include "retrieval/ModifyStoreWineEndDatefrm.h"
#include "retrieval/ResumePassWordfrm.h"
#include "retrieval/ResumeStoreWinefrm.h"
#include "retrieval/ViewStoreWineTotalfrm.h"
#include "session/MemberLookup.h"
#include "ui/DataGrid.h"
#include "ui/Failures.h"
#include "ui/LineTones.h"
#include "ui/ModalRunner.h"

#include <QBrush>
#include <QCheckBox>
#include <QColor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace sw {

// The line grid's face of the lines: ticks and the two flags as check
// boxes, stock to one decimal, and each line in the colour of its state.
class LineView : public QIdentityProxyModel
{
public:
    // Keeps the typed pointer beside the proxy's own source so that data() can look up columns and
    // fields by name.
    LineView(RecordModel *lines, QObject *parent)
        : QIdentityProxyModel(parent)
        , m_lines(lines)
    {
        setSourceModel(lines);
    }

    // Ticks are kept as line ids (SW_ID), not as rows. They exist only here and are not written to
    // the model.
    QSet<qint64> ticked;
    // The day that end dates are compared with for the colours. loadLines sets it before each
    // read.
    QString today;

    // Tick and flag columns answer with a check state and an empty text, so the raw number does
    // not appear beside the box. Quantity is shown to one decimal, 2 as "2.0". The background
    // comes from the line's state; anything else is the source's own answer.
    QVariant data(const QModelIndex &index, int role) const override
    {
        const int row = index.row();
        const int column = index.column();
        // Columns are found by field name, so a change in the model's column order does not upset
        // the check boxes.
        const bool tick = column == m_lines->columnOf(QStringLiteral("Selected"));
        const bool flag = column == m_lines->columnOf(QStringLiteral("SW_Resumed"))
            || column == m_lines->columnOf(QStringLiteral("SW_TurnedStore"));
        if (role == Qt::CheckStateRole && (tick || flag)) {
            // A flag is read through the base class on purpose: this override answers DisplayRole
            // with nothing in these columns, so asking itself would leave each flag unchecked.
            const bool on = tick ? ticked.contains(m_lines->value(row, QStringLiteral("SW_ID")).toLongLong())
                                 : QIdentityProxyModel::data(index, Qt::DisplayRole).toInt() != 0;
            return on ? Qt::Checked : Qt::Unchecked;
        }
        if (role == Qt::DisplayRole && (tick || flag))
            return {};
        if (role == Qt::DisplayRole && column == m_lines->columnOf(QStringLiteral("SW_Quantity")))
            return QString::number(m_lines->value(row, QStringLiteral("SW_Quantity")).toDouble(), 'f', 1);
        if (role == Qt::BackgroundRole)
            return LineToneBrush(
                CardRegister::lineTone(m_lines->value(row, QStringLiteral("SW_CanceledFlag")).toInt() != 0,
                                       DateTextOf(m_lines->value(row, QStringLiteral("SW_EndDate"))), today,
                                       m_lines->value(row, QStringLiteral("SW_Resumed")).toInt() != 0));
        return QIdentityProxyModel::data(index, role);
    }

    // Ticks lie outside the source model, so the grid hears of a change only through this signal.
    // It covers all cells and expects at least one row, which holds in toggleTick, the one place
    // that calls it.
    void refresh() { emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1)); }

private:
    RecordModel *m_lines;
};

// CustomizeWindowHint drops the default title bar hints; what is asked for is a title and a
// maximize button, with no close button. m_lineView is built from m_lines, and members are
// initialized in the order of their declaration, so m_lines has to be declared before it.
TfrmStoreWineIn::TfrmStoreWineIn(TSysset &sys, DeskServices &services, ModalRunner &runner, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint)
    , m_sys(sys)
    , m_services(&services)
    , m_runner(runner)
    , m_http(std::make_unique<NetworkHttpGetter>())
    , m_register(&services.cardRegister)
    , m_cards(CardRegister::newCardModel(this))
    , m_lines(CardRegister::newLineModel(this))
    , m_lineView(new LineView(m_lines, this))
{
    setObjectName(QStringLiteral("frmStoreWineIn"));
    setWindowTitle(QStringLiteral("存取酒管理"));
    resize(980, 680);
    // Each keystroke in a search box runs search(). textEdited is not sent for clear() or
    // setText(), which lets acceptCard empty the boxes without a reload for each.
    auto line = [this](const char *name, int max) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(max);
        connect(e, &QLineEdit::textEdited, this, &TfrmStoreWineIn::search);
        return e;
    };
    edtGuestName = line("edtGuestName", 30);
    edtNo = line("edtNo", 12);
    edtVipCardNo = line("edtVipCardNo", 30);
    edtPhone = line("edtPhone", 25);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then press
    // one of them; this is switched off for the buttons made here.
    auto button = [this](const char *name, const QString &caption, void (TfrmStoreWineIn::*slot)()) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    btnKaiKa = button("btnKaiKa", QStringLiteral("&K.开卡"), &TfrmStoreWineIn::newCard);
    btnModifyMain = button("btnModifyMain", QStringLiteral("&G.修改"), &TfrmStoreWineIn::editCard);
    btnDeleteMain = button("btnDeleteMain", QStringLiteral("&D.删除"), &TfrmStoreWineIn::deleteCard);
    btnReprint = button("btnReprint", QStringLiteral("&B.补打"), &TfrmStoreWineIn::reprintCard);
    btnWriteOff = button("btnWriteOff", QStringLiteral("&W.销卡"), &TfrmStoreWineIn::writeOff);
    btnStoreWine = button("btnStoreWine", QStringLiteral("&S.存酒"), &TfrmStoreWineIn::deposit);
    btnModify = button("btnModify", QStringLiteral("&M.修改"), &TfrmStoreWineIn::editLine);
    btnPrint = button("btnPrint", QStringLiteral("&P.补打"), &TfrmStoreWineIn::reprintLine);
    btnCancel = button("btnCancel", QStringLiteral("&C.取消"), &TfrmStoreWineIn::cancelLine);
    btnResume = button("btnResume", QStringLiteral("&Q.取酒"), &TfrmStoreWineIn::retrieve);
    btnModifyEndDate = button("btnModifyEndDate", QStringLiteral("&R.修改到期日期"), &TfrmStoreWineIn::changeExpiry);
    btnViewTotal = button("btnViewTotal", QStringLiteral("&T.汇总"), &TfrmStoreWineIn::viewTotals);
    btnHistory = button("btnHistory", QStringLiteral("&H.履历"), &TfrmStoreWineIn::viewHistory);
    // Read once, when the dialog is built, so a later change of the parameter does not show or
    // hide the button here.
    btnHistory->setVisible(m_sys.params.lineHistory);
    cbResumed = new QCheckBox(QStringLiteral("显示已取"), this);
    cbResumed->setObjectName(QStringLiteral("cbResumed"));
    edtYiQuDays = new QSpinBox(this);
    edtYiQuDays->setObjectName(QStringLiteral("edtYiQuDays"));
    // The number of days goes into the line filter together with the check box for retrieved
    // lines. The value is set before the signal is connected, so it starts no load.
    edtYiQuDays->setRange(0, 3650);
    edtYiQuDays->setValue(7);
    cbGuoQi = new QCheckBox(QStringLiteral("显示过期"), this);
    cbGuoQi->setObjectName(QStringLiteral("cbGuoQi"));
    btnReturn = new QPushButton(QStringLiteral("返回(&X)"), this);
    btnReturn->setObjectName(QStringLiteral("btnReturn"));
    connect(btnReturn, &QPushButton::clicked, this, &QDialog::accept);

    grdStoreWineMain = new DataGrid(this);
    grdStoreWineMain->setObjectName(QStringLiteral("grdStoreWineMain"));
    grdStoreWineMain->setModel(m_cards);
    lblCardCount = new QLabel(this);
    lblCardCount->setObjectName(QStringLiteral("lblCardCount"));
    grdStoreWineList = new DataGrid(this);
    grdStoreWineList->setObjectName(QStringLiteral("grdStoreWineList"));
    grdStoreWineList->setModel(m_lineView);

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
    cardButtons->addWidget(lblCardCount);
    auto *cardLayout = new QVBoxLayout(cardBox);
    cardLayout->addLayout(find);
    cardLayout->addLayout(cardButtons);
    cardLayout->addWidget(grdStoreWineMain, 1);
    auto *lineBox = new QGroupBox(QStringLiteral("&W.存酒明细"), this);
    // An empty colour leaves the label in its normal look. The colours are written out in the
    // calls below while the rows get theirs from LineToneBrush, so a change of colour has to be
    // made in both places.
    auto legend = [this](const char *name, const QString &caption, const QString &colour) {
        auto *l = new QLabel(caption, this);
        l->setObjectName(QLatin1String(name));
        l->setAutoFillBackground(true);
        l->setStyleSheet(colour.isEmpty() ? QString() : QStringLiteral("background-color:%1;padding:2px").arg(colour));
        return l;
    };
    auto *legends = new QHBoxLayout;
    legends->addWidget(legend("pnlDefault", QStringLiteral("默认显示"), {}));
    legends->addWidget(legend("pnlCanceled", QStringLiteral("取消的存酒"), QStringLiteral("#FDD0BD")));
    legends->addWidget(legend("pnlResumed", QStringLiteral("已取存酒"), QStringLiteral("#79D3FF")));
    legends->addWidget(legend("pnlEnded", QStringLiteral("到期未取"), QStringLiteral("#B3FFDE")));
    legends->addStretch();
    auto *lineButtons = new QHBoxLayout;
    for (QPushButton *b :
         {btnStoreWine, btnModify, btnCancel, btnResume, btnPrint, btnModifyEndDate, btnViewTotal, btnHistory})
        lineButtons->addWidget(b);
    lineButtons->addStretch();
    lineButtons->addWidget(cbResumed);
    lineButtons->addWidget(edtYiQuDays);
    lineButtons->addWidget(new QLabel(QStringLiteral("日内已取"), this));
    lineButtons->addWidget(cbGuoQi);
    auto *lineLayout = new QVBoxLayout(lineBox);
    lineLayout->addLayout(lineButtons);
    lineLayout->addWidget(grdStoreWineList, 1);
    lineLayout->addLayout(legends);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnReturn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cardBox, 1);
    layout->addWidget(lineBox, 1);
    layout->addLayout(bottom);

    // Both grids already have their models here; setModel brings a new selection model, so
    // connecting earlier would listen to the wrong one. A new current card reloads the lines, a
    // new current line only sets the buttons.
    connect(grdStoreWineMain->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmStoreWineIn::loadLines);
    connect(grdStoreWineList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmStoreWineIn::updateButtons);
    for (QCheckBox *c : {cbResumed, cbGuoQi})
        connect(c, &QCheckBox::toggled, this, &TfrmStoreWineIn::loadLines);
    connect(edtYiQuDays, &QSpinBox::valueChanged, this, &TfrmStoreWineIn::loadLines);
    connect(grdStoreWineList, &QAbstractItemView::doubleClicked, this, &TfrmStoreWineIn::toggleTick);
    for (QLineEdit *e : {edtGuestName, edtNo, edtVipCardNo, edtPhone})
        e->installEventFilter(this);
    // The first load comes last because it runs down through loadLines and updateButtons, which
    // use the filters, both grids and the buttons.
    loadCards({});
}

TfrmStoreWineIn::~TfrmStoreWineIn() = default;

// Gives the number exactly as the model holds it, since loadCards looks it up again by plain
// equality. Empty means no card is current.
QString TfrmStoreWineIn::currentCard() const
{
    const int row = grdStoreWineMain->currentSourceRow();
    return row < 0 ? QString() : m_cards->text(row, QStringLiteral("SWM_No"));
}

int TfrmStoreWineIn::currentLine() const
{
    return grdStoreWineList->currentSourceRow();
}

// True while none of the three flags is set. The row must exist, so callers rule out a negative
// row first.
bool TfrmStoreWineIn::isStored(int row) const
{
    return m_lines->value(row, QStringLiteral("SW_CanceledFlag")).toInt() == 0
        && m_lines->value(row, QStringLiteral("SW_TurnedStore")).toInt() == 0
        && m_lines->value(row, QStringLiteral("SW_Resumed")).toInt() == 0;
}

// Gives 0 when there is no row.
qint64 TfrmStoreWineIn::lineId(int row) const
{
    return row < 0 ? 0 : m_lines->value(row, QStringLiteral("SW_ID")).toLongLong();
}

// Makes the line with this id current, which reaches updateButtons through the signal. If the id
// is not listed, for instance because the filter now leaves it out, the row chosen by loadLines
// stays current.
void TfrmStoreWineIn::selectLine(qint64 id)
{
    for (int r = 0; r < m_lines->rowCount(); ++r)
        if (lineId(r) == id) {
            grdStoreWineList->setCurrentIndex(m_lineView->index(r, 1));
            return;
        }
}

// Reads the cards that match the search boxes and makes the given one current. If it is missing
// from the first page, a second read starts the list at it; if it is still missing, or none was
// asked for, the first row read is taken. With no rows there is no current card.
void TfrmStoreWineIn::loadCards(const QString &current)
{
    {
        // Keeps the change of row from running loadLines in the middle of the reload. The block
        // ends with the inner scope, before loadLines is called on purpose below.
        const QSignalBlocker blocker(grdStoreWineMain->selectionModel());
        const CardRegister::CardFilter filter{edtNo->text(), edtGuestName->text(), edtVipCardNo->text(),
                                              edtPhone->text()};
        // An empty number fails the loop's condition at once and gives -1, so search() goes
        // straight to the first row without a second read.
        auto rowOf = [this](const QString &card) {
            for (int r = 0; r < m_cards->rowCount() && !card.isEmpty(); ++r)
                if (m_cards->text(r, QStringLiteral("SWM_No")) == card)
                    return r;
            return -1;
        };
        bool read = m_register->loadCards(m_cards, filter);
        int row = rowOf(current);
        bool fromStart = true;
        // Beyond the first page: the database finds it, and the list starts there.
        if (read && row < 0 && !current.isEmpty()) {
            read = m_register->loadCards(m_cards, filter, current);
            row = rowOf(current);
            // The list now begins at the wanted card, so its rows alone no longer tell the whole
            // count; CardCount is told so.
            fromStart = false;
        }
        // The failure is reported but does not stop the method: row, count and lines are still set
        // from what the model holds.
        if (!read)
            SayReadFailure(m_sys, QStringLiteral("存酒登记卡列表"));
        if (row < 0 && m_cards->rowCount() > 0)
            row = 0;
        grdStoreWineMain->setCurrentQuietly(row >= 0 ? m_cards->index(row, 0) : QModelIndex());
        const qint64 count = CardCount(read, fromStart, *m_cards, [&] { return m_register->countCards(filter); });
        lblCardCount->setText(CardCountText(count, m_register->countCap()));
    }
    // Needed because the selection signal was blocked; without it the lower grid would still show
    // the previous card's lines.
    loadLines();
}

// Passes no card to return to, so each keystroke makes the first match current.
void TfrmStoreWineIn::search()
{
    loadCards({});
}

// Rebuilds the lower grid for the current card and the three filter controls, then sets the
// buttons. The first line becomes current; callers that want another call selectLine afterwards.
void TfrmStoreWineIn::loadLines()
{
    const QString card = currentCard();
    const QSignalBlocker blocker(grdStoreWineList->selectionModel());
    // Any reload drops the ticks, also one caused by a filter control, so they refer to lines the
    // user ticked in the list now shown.
    m_lineView->ticked.clear();
    // Taken anew at each load, so a dialog left open into another business day colours its lines
    // by the current date.
    m_lineView->today = m_sys.GetSystemDate();
    if (card.isEmpty()) {
        m_lines->clear();
    } else {
        CardRegister::LineFilter f;
        f.showRetrieved = cbResumed->isChecked();
        f.retrievedDays = edtYiQuDays->value();
        f.showExpired = cbGuoQi->isChecked();
        f.businessDate = m_sys.GetSystemDate();
        if (!m_register->loadLines(card, f, m_lines))
            SayReadFailure(m_sys, QStringLiteral("存酒明细"));
    }
    // The selection signals are still blocked at this point, so updateButtons has to be called by
    // hand.
    grdStoreWineList->setCurrentQuietly(m_lines->rowCount() > 0 ? m_lineView->index(0, 1) : QModelIndex());
    updateButtons();
}

// Without a card all these buttons go off and the method ends. With one, the card buttons go on,
// and the line buttons depend on the current line and the rights. A retrieved line, for example,
// can still be printed and its history viewed, but not modified, cancelled, retrieved or given a
// new end date.
void TfrmStoreWineIn::updateButtons()
{
    const bool cards = !currentCard().isEmpty();
    for (QPushButton *b : {btnModifyMain, btnDeleteMain, btnReprint, btnWriteOff, btnStoreWine, btnViewTotal})
        b->setEnabled(cards);
    if (!cards) {
        for (QPushButton *b : {btnModify, btnResume, btnCancel, btnModifyEndDate, btnPrint, btnHistory})
            b->setEnabled(false);
        return;
    }
    const int row = currentLine();
    const bool any = row >= 0;
    const bool stored = any && isStored(row);
    btnModify->setEnabled(stored);
    btnResume->setEnabled(stored && m_sys.rights.canRetrieve);
    btnCancel->setEnabled(stored && m_sys.rights.canCancelStoredWine);
    btnModifyEndDate->setEnabled(stored && m_sys.rights.canChangeExpiry);
    btnPrint->setEnabled(any);
    btnHistory->setEnabled(any);
}

// Finds the registered card that belongs to a store card and makes it current. The result is true
// even if nothing was found or the read failed, so it does not tell the caller whether the list
// moved.
bool TfrmStoreWineIn::acceptCard(const QString &cardNo)
{
    QString card;
    if (m_register->cardOfStoreCard(cardNo, &card) == Lookup::Failed)
        SayReadFailure(m_sys, QStringLiteral("存酒登记卡"));
    // If the card is already current nothing is reloaded, so the ticks and the search stay.
    // Otherwise the boxes are emptied first, because their text would filter the load and could
    // hide the card.
    if (!card.isEmpty() && card != currentCard()) {
        edtNo->clear();
        edtGuestName->clear();
        edtVipCardNo->clear();
        edtPhone->clear();
        loadCards(card);
    }
    return true;
}

void TfrmStoreWineIn::newCard()
{
    TfrmStoreWineMain editor(m_sys, m_services->pickers, m_services->types, m_services->storedWineCards(m_sys.params),
                             m_services->chain, m_runner, TfrmStoreWineMain::Mode::NewCard, this);
    if (m_runner.run(editor) == QDialog::Accepted)
        loadCards(editor.cardNo());
}

void TfrmStoreWineIn::editCard()
{
    const QString card = currentCard();
    if (card.isEmpty())
        return;
    TfrmStoreWineMain editor(m_sys, m_services->pickers, m_services->types, m_services->storedWineCards(m_sys.params),
                             m_services->chain, m_runner, TfrmStoreWineMain::Mode::Edit, this);
    // A card that cannot be loaded into the editor ends the action before the dialog opens.
    if (editor.loadCard(card) && m_runner.run(editor) == QDialog::Accepted)
        loadCards(card);
}

void TfrmStoreWineIn::deleteCard()
{
    const QString card = currentCard();
    if (card.isEmpty())
        return;
    // A card with lines is refused and a failed delete is reported, and both leave the list
    // untouched. Only a real deletion reaches the reload, which goes to the first row because the
    // former card is gone.
    switch (m_register->deleteCard(card)) {
    case CardRegister::Deletion::HasLines:
        ShowMsg(m_sys.prompter(), QStringLiteral("该存酒登记卡下已有存酒记录,不能删除!"));
        return;
    case CardRegister::Deletion::Failed:
        SaySaveFailure(m_sys);
        return;
    case CardRegister::Deletion::Deleted:
        break;
    }
    loadCards({});
}

void TfrmStoreWineIn::reprintCard()
{
    const QString card = currentCard();
    if (card.isEmpty()
        || ShowMsg(m_sys.prompter(), QStringLiteral("请先将存酒登记卡放入打印机,是否确认打印?"), MsgYesNo) == AnswerNo)
        return;
    // The report gets its card through this variable and not as an argument of print(), so it has
    // to be set first.
    m_sys.reportVariables.set(QStringLiteral("rmSWM_No"), card);
    QString error;
    if (ReportPrinter(m_sys).print(QStringLiteral("00000"), 1, &error) == ReportPrinter::Outcome::Failed)
        ShowMsg(m_sys.prompter(), error);
}

void TfrmStoreWineIn::deposit()
{
    const QString card = currentCard();
    if (card.isEmpty())
        return;
    TfrmSaveStoreWine entry(m_sys, m_services->pickers, m_services->deposit, m_services->lookups, m_runner, *m_http,
                            TfrmSaveStoreWine::Mode::NewLines, this);
    entry.setCard(card);
    // The reload puts the first line current, so the new one is selected by the id the entry
    // screen reports.
    if (m_runner.run(entry) == QDialog::Accepted) {
        loadLines();
        selectLine(entry.lineId());
    }
}

void TfrmStoreWineIn::editLine()
{
    const int row = currentLine();
    if (row < 0)
        return;
    TfrmSaveStoreWine entry(m_sys, m_services->pickers, m_services->deposit, m_services->lookups, m_runner, *m_http,
                            TfrmSaveStoreWine::Mode::Edit, this);
    // Noted before the dialog runs, because the row number may stand for another line after the
    // reload.
    const qint64 id = lineId(row);
    if (entry.setLine(id) && m_runner.run(entry) == QDialog::Accepted) {
        loadLines();
        selectLine(id);
    }
}

void TfrmStoreWineIn::viewHistory()
{
    const int row = currentLine();
    if (row < 0)
        return;
    TfrmLineHistory history(m_services->history, lineId(row),
                            m_lines->text(row, QStringLiteral("SW_No")) + QLatin1Char(' ')
                                + m_lines->text(row, QStringLiteral("SW_FoodName")),
                            this);
    m_runner.run(history);
}

// The line's retrieved flag decides the slip: a retrieved line prints its retrieval slip, found by
// line id and number, any other line prints its deposit slip. A message appears only if the
// outcome is Failed.
void TfrmStoreWineIn::reprintLine()
{
    const int row = currentLine();
    if (row < 0)
        return;
    QString error;
    const QString wineNo = m_lines->text(row, QStringLiteral("SW_No"));
    const auto outcome = m_lines->value(row, QStringLiteral("SW_Resumed")).toInt() != 0
        ? PrintRetrievalSlip(m_sys, currentCard(), lineId(row), wineNo, &error)
        : PrintDepositItemSlip(m_sys, currentCard(), wineNo, &error);
    if (outcome == ReportPrinter::Outcome::Failed)
        ShowMsg(m_sys.prompter(), error);
}

// A double click ticks a line and a second one removes the tick. New ticks need a line still in
// store and the right to retrieve, because retrieve() is what uses them.
void TfrmStoreWineIn::toggleTick(const QModelIndex &index)
{
    const int row = index.row();
    if (row < 0)
        return;
    const qint64 id = lineId(row);
    // remove() returns true only if the id was in the set, so this one call both tests for a tick
    // and takes it off.
    if (m_lineView->ticked.remove(id)) {
        m_lineView->refresh();
        return;
    }
    if (!isStored(row))
        return;
    btnModify->setEnabled(true);
    if (m_sys.rights.canRetrieve) {
        m_lineView->ticked.insert(id);
        m_lineView->refresh();
    }
}

// Enter goes from guest name to card number, member card and then the card grid; the phone box
// leads to the guest name. For these boxes the key stops here, so the dialog does not see it; from
// any other widget it is passed on.
bool TfrmStoreWineIn::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            QWidget *next = watched == edtGuestName ? static_cast<QWidget *>(edtNo)
                : watched == edtNo                  ? static_cast<QWidget *>(edtVipCardNo)
                : watched == edtVipCardNo           ? static_cast<QWidget *>(grdStoreWineMain)
                : watched == edtPhone               ? static_cast<QWidget *>(edtGuestName)
                                                    : nullptr;
            if (next) {
                next->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Writes off the card and takes out its remaining wine in one service call, after a question that
// says so. If the call fails, the failure is shown and the list is left alone.
void TfrmStoreWineIn::writeOff()
{
    const QString card = currentCard();
    if (card.isEmpty()
        || ShowMsg(m_sys.prompter(), QStringLiteral("执行销卡操作同时会自动取出该酒卡下面的存酒,是否确认该操作?"),
                   MsgYesNo)
            == AnswerNo)
        return;
    CardRegister::WriteOff done;
    QString error;
    Failure failure;
    if (!m_register->writeOff(m_sys.session(), card,
                              {m_sys.params.retrieveSmsEnabled, m_sys.params.retrieveSmsTemplate},
                              m_sys.params.spareMonad, &done, &failure)) {
        SayFailure(m_sys, failure);
        return;
    }
    // Without retrieved lines there is no slip; otherwise one is asked for, with the id and number
    // of the last line. The write-off is already done here, so a print failure is only told and
    // the reload still follows.
    if (done.lines > 0
        && PrintRetrievalSlip(m_sys, card, done.lastLineId, done.lastWineNo, &error) == ReportPrinter::Outcome::Failed)
        ShowMsg(m_sys.prompter(), error);
    loadCards({});
}

void TfrmStoreWineIn::cancelLine()
{
    const int row = currentLine();
    // The row is tested first, so the question does not appear when no line is current.
    if (row < 0 || ShowMsg(m_sys.prompter(), QStringLiteral("是否确认取消该项存酒记录?"), MsgYesNo) == AnswerNo)
        return;
    const qint64 id = lineId(row);
    Failure failure;
    if (!m_register->cancelLine(m_sys.session(), id,
                                {m_sys.params.retrieveSmsEnabled, m_sys.params.retrieveSmsTemplate},
                                m_sys.params.spareMonad, &failure))
        SayFailure(m_sys, failure);
    // Reloads after a failure as well, so the grid shows the stored state, and returns to the same
    // line if the filter still lists it.
    loadLines();
    selectLine(id);
}

// Asks for the password, gathers the lines and hands them to the retrieval screen. Accepting it
// reloads the lines, which also drops the ticks, and returns to the line that was current.
void TfrmStoreWineIn::retrieve()
{
    const int row = currentLine();
    const int cardRow = grdStoreWineMain->currentSourceRow();
    if (row < 0 || cardRow < 0)
        return;
    const QString card = currentCard();
    if (!TfrmResumePassWord::Passed(m_sys, m_services->password, m_services->lookups, m_runner, card, this))
        return;
    const qint64 current = lineId(row);
    QList<qint64> ids;
    // Ticks count only if the current line is one of them. With 11 and 13 ticked and 13 current,
    // both go out, in grid order; with 12 current, 12 goes alone and the ticks are passed over.
    if (m_lineView->ticked.contains(current)) {
        for (int r = 0; r < m_lines->rowCount(); ++r)
            if (m_lineView->ticked.contains(lineId(r)))
                ids << lineId(r);
    } else {
        ids << current;
    }
    TfrmResumeStoreWine screen(m_sys, m_services->pickers, m_services->retrieval, m_services->lookups, m_runner,
                               *m_http, this);
    screen.setCard(card);
    // The screen is not shown unless its lines were read; the failure is told instead, and the
    // ticks stay for another try.
    if (!screen.Load(ids)) {
        SayReadFailure(m_sys, QStringLiteral("存酒明细"));
        return;
    }
    if (m_runner.run(screen) == QDialog::Accepted) {
        loadLines();
        selectLine(current);
    }
}

// The guest comes from the card grid and the rest from the line, so both need a current row. The
// dialog gets the quantity with two decimals, 1.5 as "1.50", where the grid shows "1.5".
void TfrmStoreWineIn::changeExpiry()
{
    const int row = currentLine();
    const int cardRow = grdStoreWineMain->currentSourceRow();
    if (row < 0 || cardRow < 0)
        return;
    TfrmModifyStoreWineEndDate::Line line;
    line.id = lineId(row);
    line.wineNo = m_lines->text(row, QStringLiteral("SW_No"));
    line.guest = m_cards->text(cardRow, QStringLiteral("SWM_GuestName"));
    line.drink = m_lines->text(row, QStringLiteral("FD_Name"));
    line.quantityText = QString::number(m_lines->value(row, QStringLiteral("SW_Quantity")).toDouble(), 'f', 2);
    line.endDate = DateTextOf(m_lines->value(row, QStringLiteral("SW_EndDate")));
    TfrmModifyStoreWineEndDate dialog(m_sys, m_services->pickers, m_services->expiry, m_runner, line, this);
    if (m_runner.run(dialog) == QDialog::Accepted) {
        loadLines();
        selectLine(line.id);
    }
}

// Loads the card's totals into the view before it runs; nothing is reloaded when it closes, so
// ticks and current line stay.
void TfrmStoreWineIn::viewTotals()
{
    const QString card = currentCard();
    if (card.isEmpty())
        return;
    TfrmViewStoreWineTotal view(m_sys, m_services->cardViews, this);
    view.Load(card);
    m_runner.run(view);
}

} // namespace sw
