/*
 * Edits deposit lines through one set of boxes, in one of two modes fixed at construction. For new
 * lines, saveLine checks the boxes, settles the wine number and puts the result in m_lines;
 * finalSave then writes the whole list in one call and prints the slip. In Edit, setLine reads a
 * stored line and finalSave writes one line back without a slip. m_editing tells whether the boxes
 * belong to a listed line, and an empty number in m_drink means that no drink is chosen. The card
 * number must be known before a line is built: setCard gives it, or setLine reads it.
 */
#include "deposit/SaveStoreWinefrm.h"

#include "app/Sysset.h"
#include "base/Prompter.h"
#include "db/ColumnSizes.h"
#include "db/RecordModel.h"
#include "reports/ReportPrinter.h"
#include "session/MemberLookup.h"
#include "session/Pickers.h"
#include "session/SelectClerkfrm.h"
#include "session/SelectStoreWineItemfrm.h"
#include "storedwine/VenueLookups.h"
#include "ui/BottleLineBoxes.h"
#include "ui/DataGrid.h"
#include "ui/EnterWalk.h"
#include "ui/Failures.h"
#include "ui/FormButton.h"
#include "ui/ModalRunner.h"
#include "ui/RoomBox.h"
#include "ui/SmsReminderBoxes.h"
#include "ui/StaffSwipe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace sw {

// lookups is used only in here, so the rooms and drinks on offer are those read when the dialog
// was built. The other services are kept and must outlive it.
TfrmSaveStoreWine::TfrmSaveStoreWine(TSysset &sys, Pickers &pickers, DepositService &service, VenueLookups &lookups,
                                     ModalRunner &runner, HttpGetter &http, Mode mode, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_sys(sys)
    , m_pickers(&pickers)
    , m_runner(runner)
    , m_http(http)
    , m_mode(mode)
    , m_service(&service)
    , m_list(new RecordModel(BottleLineBoxes::listColumns(), this))
{
    setObjectName(QStringLiteral("frmSaveStoreWine"));
    setWindowTitle(QStringLiteral("存酒"));
    resize(760, 460);
    dbgrdhDanJuMingXi = new DataGrid(this);
    dbgrdhDanJuMingXi->setObjectName(QStringLiteral("dbgrdhDanJuMingXi"));
    dbgrdhDanJuMingXi->setModel(m_list);
    edtStoreWineNo = new QLineEdit(this);
    edtStoreWineNo->setObjectName(QStringLiteral("edtStoreWineNo"));
    edtStoreWineNo->setMaxLength(column::SW_No);
    m_line = new BottleLineBoxes(this, BottleLineBoxes::Drink::Typed, sys.params.spareMonad);
    edtNote = new QLineEdit(this);
    edtNote->setObjectName(QStringLiteral("edtNote"));
    edtNote->setMaxLength(100);
    edtStoreClerk = new QLineEdit(this);
    edtStoreClerk->setObjectName(QStringLiteral("edtStoreClerk"));
    edtStoreClerk->setEnabled(false);
    btnSelectClerk = new QPushButton(QStringLiteral("选择员工"), this);
    btnSelectClerk->setObjectName(QStringLiteral("btnSelectClerk"));
    // With the value 1 the clerk cannot be picked by hand, which leaves the card swipe. validate
    // tests for any value above 0, so with 2 the button works and the clerk is still part of the
    // check.
    btnSelectClerk->setEnabled(sys.params.depositNeedsStaffCard != 1);
    cbRoomNo = new QComboBox(this);
    cbRoomNo->setObjectName(QStringLiteral("cbRoomNo"));
    cbRoomNo->setEditable(true);
    // Typed text must not become an item of its own: common and the room check in finalSave tell
    // known rooms from unknown ones by this list.
    cbRoomNo->setInsertPolicy(QComboBox::NoInsert);
    const SmsReminderBoxes sms(this, sys.params.smsHintBeginHour, sys.params.smsHintEndHour);
    cbReceiveHintMsgBeforeDays7 = sms.days7;
    cbReceiveHintMsgBeforeDays3 = sms.days3;
    nedtReceiveHintBeginTime = sms.beginHour;
    nedtReceiveHintEndTime = sms.endHour;
    m_line->makeButtons();
    btnOk = FormButton(this, "btnOk", QStringLiteral("&S保存"));
    btnReturn = FormButton(this, "btnReturn", QStringLiteral("取消(&C)"));

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("酒卡号:"), edtStoreWineNo);
    m_line->addTo(form);
    form->addRow(QStringLiteral("备注:"), edtNote);
    auto *staff = new QHBoxLayout;
    staff->addWidget(edtStoreClerk, 1);
    staff->addWidget(btnSelectClerk);
    form->addRow(QStringLiteral("存酒员工:"), staff);
    form->addRow(QStringLiteral("房台号:"), cbRoomNo);
    sms.addTo(form);
    auto *left = new QVBoxLayout;
    left->addLayout(form);
    left->addLayout(m_line->buttons());
    left->addStretch();
    auto *top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(dbgrdhDanJuMingXi, 1);
    LayOutDialog(this, top, {btnOk, btnReturn}, 1);

    // Edit deals with a single stored line, so the list and its buttons are hidden and the wine
    // number is fixed.
    if (mode == Mode::Edit) {
        for (QWidget *w : {static_cast<QWidget *>(m_line->newLine), static_cast<QWidget *>(m_line->saveLine),
                           static_cast<QWidget *>(m_line->deleteLine), static_cast<QWidget *>(dbgrdhDanJuMingXi)})
            w->hide();
        edtStoreWineNo->setEnabled(false);
    } else if (sys.params.wineNoAutoMode == 1) {
        // This text only fills the box. In automatic mode saveLine takes a new line's number from
        // nextWineNo instead.
        edtStoreWineNo->setText(QStringLiteral("<自动获取>"));
        edtStoreWineNo->setEnabled(false);
    }
    // The blank item at index 0 stands for no room. common and setLine both rely on it being
    // first.
    cbRoomNo->addItem(QString());
    cbRoomNo->addItems(lookups.rooms());
    // The combo items are added in the order of m_drinks, so an index in one is an index in the
    // other. drinkChosen depends on that; sorting or filtering only one of them would select wrong
    // drinks.
    m_drinks = lookups.storableDrinks();
    for (const StorableDrink &d : std::as_const(m_drinks))
        m_line->drinkList->addItem(d.inputCode + QLatin1Char(' ') + d.name, d.no);
    // A combo box selects the first item added to it, so the selection is taken back to keep that
    // drink from looking chosen.
    m_line->drinkList->setCurrentIndex(-1);

    // Enter walks the boxes in the bar's order; the count or the remainder,
    // whichever the flag leaves open.
    new EnterWalk(
        this,
        {edtStoreWineNo, m_line->drinkList, m_line->openedFlag, m_line->bottles, m_line->remainder, cbRoomNo, btnOk});
    connect(m_line->drinkList, &QComboBox::activated, this, &TfrmSaveStoreWine::drinkChosen);
    // activated covers a pick from the list, editingFinished covers text typed and left with Enter
    // or a change of focus. Both end in drinkChosen.
    connect(m_line->drinkList->lineEdit(), &QLineEdit::editingFinished, this, &TfrmSaveStoreWine::drinkChosen);
    connect(m_line->pickDrink, &QPushButton::clicked, this, &TfrmSaveStoreWine::pickDrink);
    connect(btnSelectClerk, &QPushButton::clicked, this, &TfrmSaveStoreWine::pickStaff);
    connect(m_line->newLine, &QPushButton::clicked, this, &TfrmSaveStoreWine::reset);
    connect(m_line->saveLine, &QPushButton::clicked, this, &TfrmSaveStoreWine::saveLine);
    connect(m_line->deleteLine, &QPushButton::clicked, this, &TfrmSaveStoreWine::deleteLine);
    connect(btnOk, &QPushButton::clicked, this, &TfrmSaveStoreWine::finalSave);
    connect(btnReturn, &QPushButton::clicked, this, &QDialog::reject);
    // Only a click loads a line into the boxes, so showList can refill the grid without disturbing
    // them.
    connect(dbgrdhDanJuMingXi, &QAbstractItemView::clicked, this, &TfrmSaveStoreWine::showListed);
    reset();
    // The caret waits where the bar types first, also where the desktop
    // does not activate the entry as it opens (Wine without a window
    // manager): keys go to a window's focus widget, active or not.
    (edtStoreWineNo->isEnabled() ? static_cast<QWidget *>(edtStoreWineNo) : m_line->drinkList)->setFocus();
}

TfrmSaveStoreWine::~TfrmSaveStoreWine() = default;

// Makes the boxes ready for a new line. Note, clerk and room are kept for the next one, and the
// wine number is cleared only where the operator types it. finalSave reads the emptied m_drink as
// the sign that saveLine succeeded.
void TfrmSaveStoreWine::reset()
{
    m_editing = -1;
    m_drink = StorableDrink();
    m_line->clear();
    if (m_mode == Mode::NewLines && m_sys.params.wineNoAutoMode != 1)
        edtStoreWineNo->clear();
}

void TfrmSaveStoreWine::drinkChosen()
{
    const int i = m_line->drinkList->currentIndex();
    // The text is compared too, because an editable combo can keep its old index while other text
    // is typed over it.
    if (i >= 0 && m_line->drinkList->currentText() == m_line->drinkList->itemText(i)) {
        m_drink = m_drinks.value(i);
        return;
    }
    // Typed text: a drink's input code (what the list is keyed by), else its
    // number.
    m_drink = StorableDrink();
    // drinkTyped returns a pointer into m_drinks, or null when nothing matches, in which case
    // m_drink stays empty. Subtracting the start of the list gives the index: a pointer to the
    // third drink gives 2.
    if (const StorableDrink *d = drinkTyped(m_drinks, m_line->drinkList->currentText())) {
        m_drink = *d;
        const QSignalBlocker blocker(m_line->drinkList);
        m_line->drinkList->setCurrentIndex(int(d - m_drinks.constData()));
    }
}

void TfrmSaveStoreWine::pickDrink()
{
    TfrmSelectStoreWineItem picker(m_pickers->items, this);
    StorableDrink d;
    if (m_runner.run(picker) != QDialog::Accepted || !picker.chosen(&d))
        return;
    m_drink = d;
    const QSignalBlocker blocker(m_line->drinkList);
    // The picker may return a drink that is not in the combo. The index is then -1, and the name
    // is shown as plain text while m_drink holds the pick.
    const int i = m_line->drinkList->findData(d.no);
    m_line->drinkList->setCurrentIndex(i);
    if (i < 0)
        m_line->drinkList->setEditText(d.name);
}

void TfrmSaveStoreWine::pickStaff()
{
    TfrmSelectClerk picker(m_sys, m_pickers->staff, this);
    picker.LoadStaffList();
    if (m_runner.run(picker) != QDialog::Accepted)
        return;
    // Number and name are set together, since common takes the number from here and the name from
    // the box.
    m_staffNo = picker.clerkNo();
    edtStoreClerk->setText(picker.clerkName());
}

bool TfrmSaveStoreWine::acceptCard(const QString &cardNo)
{
    // The connection is tested before the card is remembered, so a card read while offline can be
    // swiped again.
    if (cardNo == m_lastCard || !m_service->connected())
        return false;
    m_lastCard = cardNo;
    QString no, name;
    // An unknown card leaves the clerk entered before in place and still counts as taken.
    if (ClerkOfSwipedCard(m_sys, cardNo, &no, &name)) {
        m_staffNo = no;
        edtStoreClerk->setText(name);
    }
    return true;
}

void TfrmSaveStoreWine::showListed()
{
    const int row = dbgrdhDanJuMingXi->currentSourceRow();
    if (row < 0 || row >= m_lines.size())
        return;
    // From here on saveLine replaces this line instead of adding another.
    m_editing = row;
    const DepositLine &l = m_lines[row];
    edtStoreWineNo->setText(l.wineNo);
    m_drink = l.drink;
    {
        const QSignalBlocker blocker(m_line->drinkList);
        // A drink that is no longer offered gives -1 and a blank box, while m_drink still holds
        // it.
        m_line->drinkList->setCurrentIndex(m_line->drinkList->findData(l.drink.no));
    }
    m_line->show(l.opened, l.bottles, l.remainder);
    edtNote->setText(l.note);
}

bool TfrmSaveStoreWine::validate()
{
    // The rules are in checkLine, which also names the box at fault. Focus moves for the wine
    // number and the drink; other problems only show their message.
    const DepositService::LineCheck check = DepositService::checkLine(
        edtStoreWineNo->text(), m_drink.no, m_sys.params.depositNeedsStaffCard > 0, edtStoreClerk->text(),
        m_line->opened(), m_line->bottles->value(), m_line->remainder->value());
    if (check.message.isEmpty())
        return true;
    ShowMsg(m_sys.prompter(), check.message);
    if (check.box == DepositService::LineCheck::WineNo)
        edtStoreWineNo->setFocus();
    else if (check.box == DepositService::LineCheck::Drink)
        m_line->drinkList->setFocus();
    return false;
}

std::optional<DepositLine> TfrmSaveStoreWine::lineFromBoxes(const QString &wineNo)
{
    // The extension belongs to the card, so m_cardNo must be set by now. If it cannot be read no
    // line is made, rather than one with an end date that leaves it out.
    const VipExtension member = GetVipStoreExtension(m_sys, m_http, m_cardNo);
    if (member.unread) {
        SayReadFailure(m_sys, kMemberReadWhat);
        return std::nullopt;
    }
    return DepositService::makeLine(
        wineNo, m_drink, m_line->opened(), m_line->bottles->value(), m_line->remainder->value(), edtNote->text(),
        QDate::fromString(m_sys.GetSystemDate(), Qt::ISODate), {member.months, member.days}, m_line->remainder->text());
}

DepositCommon TfrmSaveStoreWine::common() const
{
    DepositCommon c;
    c.staffNo = m_staffNo;
    c.staffName = edtStoreClerk->text();
    // Index 0 is the blank item and -1 means not found, so only a listed room is passed on. With
    // the items blank and 101, the text 101 gives index 1 and is kept, while 999 gives -1 and
    // becomes empty.
    c.roomNo = cbRoomNo->findText(cbRoomNo->currentText()) > 0 ? cbRoomNo->currentText() : QString();
    c.hint7 = cbReceiveHintMsgBeforeDays7->isChecked();
    c.hint3 = cbReceiveHintMsgBeforeDays3->isChecked();
    c.hintBegin = nedtReceiveHintBeginTime->value();
    c.hintEnd = nedtReceiveHintEndTime->value();
    return c;
}

void TfrmSaveStoreWine::saveLine()
{
    if (!validate())
        return;
    QString wineNo = edtStoreWineNo->text().trimmed();
    if (m_sys.params.wineNoAutoMode != 1) {
        // The line being edited is left out, or its own number would count as a duplicate. With A1
        // and A2 listed and A2 in the boxes, only A1 is compared.
        QStringList others;
        for (int i = 0; i < m_lines.size(); ++i)
            if (i != m_editing)
                others << m_lines[i].wineNo;
        if (m_service->wineNoInUse(wineNo, others)) {
            ShowMsg(m_sys.prompter(), QStringLiteral("你输入的存酒单号重复!"));
            edtStoreWineNo->setFocus();
            return;
        }
    } else if (m_editing < 0) {
        Failure failure;
        // Automatic numbers are fetched line by line as lines are added, not at the final save.
        wineNo = m_service->nextWineNo(&failure);
        if (wineNo.isEmpty()) {
            SayFailure(m_sys, failure);
            return;
        }
    } else {
        // A listed line keeps the number it was given when it was added.
        wineNo = m_lines[m_editing].wineNo;
    }
    const std::optional<DepositLine> line = lineFromBoxes(wineNo);
    if (!line)
        return;
    if (m_editing >= 0)
        m_lines[m_editing] = *line;
    else
        m_lines << *line;
    showList();
    // The reset also sets m_editing back to -1, so the next save adds a line instead of
    // overwriting this one.
    reset();
}

void TfrmSaveStoreWine::deleteLine()
{
    const int row = dbgrdhDanJuMingXi->currentSourceRow();
    if (row < 0 || row >= m_lines.size())
        return;
    if (ShowMsg(m_sys.prompter(), QStringLiteral("是否确认删除?"), MsgYesNo) == AnswerNo)
        return;
    // Only the list in memory changes, since new lines are not written before finalSave.
    m_lines.removeAt(row);
    showList();
    // Removing a row shifts those after it, so an index held in m_editing could point at another
    // line. With row 2 in the boxes and row 0 deleted, that line is now row 1.
    reset();
}

void TfrmSaveStoreWine::showList()
{
    QList<QVariantMap> rows;
    for (const DepositLine &l : std::as_const(m_lines))
        rows << QVariantMap{{QStringLiteral("SW_FoodName"), l.drink.name},
                            {QStringLiteral("SW_OpenedFlagName"), OpenedName(l.opened)},
                            {QStringLiteral("SW_Quantity"), l.bottles},
                            {QStringLiteral("SW_SpareQuantity"), QString::number(l.remainder, 'f', 2)},
                            {QStringLiteral("SW_EndDate"), l.endDate.toString(Qt::ISODate)}};
    // The keys above must match those in BottleLineBoxes::listColumns, from which the model was
    // built. A remainder of 0.5 is shown as 0.50.
    m_list->setRows(rows);
}

bool TfrmSaveStoreWine::setLine(qint64 lineId)
{
    DepositLine line;
    DepositCommon c;
    const Lookup found = m_service->readLine(lineId, &m_cardNo, &line, &c);
    // A failed read and a missing record get different messages, and both return before the line
    // takes over the form.
    if (found != Lookup::Found) {
        SayLookupFailure(m_sys, found, QStringLiteral("存酒明细"), QStringLiteral("存酒记录不存在!"));
        return false;
    }
    // finalSave passes this id to saveEdit, so setLine must have succeeded before an edit is
    // saved.
    m_lineId = lineId;
    m_lines = {line};
    m_editing = 0;
    showListed();
    m_staffNo = c.staffNo;
    edtStoreClerk->setText(c.staffName);
    // A stored room that is not in the list gives -1, which qMax turns into the blank item at 0.
    cbRoomNo->setCurrentIndex(qMax(0, cbRoomNo->findText(c.roomNo)));
    cbReceiveHintMsgBeforeDays3->setChecked(c.hint3);
    cbReceiveHintMsgBeforeDays7->setChecked(c.hint7);
    nedtReceiveHintBeginTime->setValue(c.hintBegin);
    nedtReceiveHintEndTime->setValue(c.hintEnd);
    return true;
}

// The question comes only for new lines, when some are listed or a drink is chosen in the boxes.
// Any answer but yes keeps the dialog open. An accepted dialog is not asked about, and Edit closes
// at once.
void TfrmSaveStoreWine::reject()
{
    if (m_mode == Mode::NewLines && result() != QDialog::Accepted && (!m_lines.isEmpty() || !m_drink.no.isEmpty())
        && ShowMsg(m_sys.prompter(), QStringLiteral("是否放弃未保存的存酒?"), MsgYesNo) != AnswerYes)
        return;
    QDialog::reject();
}

void TfrmSaveStoreWine::finalSave()
{
    // This comes before either way of saving, because common would silently turn an unknown room
    // into no room.
    if (const QString room = UnknownRoom(cbRoomNo); !room.isEmpty()) {
        ShowMsg(m_sys.prompter(), UnknownRoomText(room));
        cbRoomNo->setFocus();
        return;
    }
    const SmsSettings sms{m_sys.params.depositSmsEnabled, m_sys.params.depositSmsTemplate};
    QString error;
    Failure failure;
    if (m_mode == Mode::Edit) {
        if (!validate())
            return;
        // The wine number comes from the line that was read, not from the box, so an edit cannot
        // change it.
        const std::optional<DepositLine> line = lineFromBoxes(m_lines.value(0).wineNo);
        if (!line)
            return;
        if (!m_service->saveEdit(m_sys.session(), m_lineId, m_cardNo, *line, common(), sms, m_sys.params.spareMonad,
                                 &failure)) {
            SayFailure(m_sys, failure);
            return;
        }
        accept();
        return;
    }
    // A line filled in the boxes and not added yet is what the operator
    // means to store with the others.
    if (!m_drink.no.isEmpty()) {
        // saveLine returns nothing, so its success is read from m_drink, which reset empties only
        // after the line is in the list.
        saveLine();
        if (!m_drink.no.isEmpty())
            return; // refused, and said why
    }
    if (m_lines.isEmpty()) {
        ShowMsg(m_sys.prompter(), QStringLiteral("请先添加存酒!"));
        return;
    }
    qint64 first = 0;
    // The whole list goes down in one call. On failure m_lines is untouched and the dialog stays
    // open, so the save can be tried again.
    if (!m_service->saveNew(m_sys.session(), m_cardNo, m_lines, common(), sms, m_sys.params.spareMonad, &first,
                            &failure)) {
        SayFailure(m_sys, failure);
        return;
    }
    // saveNew reports the first line's id, which the caller can read through lineId once the
    // dialog has closed.
    m_lineId = first;
    // The wine is stored: a slip that does not print is said, not undone.
    if (PrintDepositSaveSlip(m_sys, m_cardNo, m_lines.last().wineNo, &error) == ReportPrinter::Outcome::Failed)
        ShowMsg(m_sys.prompter(), QStringLiteral("存酒单打印失败: ") + error);
    accept();
}

} // namespace sw
