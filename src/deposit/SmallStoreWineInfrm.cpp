/*
 * Collects one card's header and any number of bottle lines in memory, and writes to storage only
 * when the whole card is saved. m_lines holds the lines and the grid is a copy redrawn from it;
 * m_editing says whether the editor works on a listed line or a new one. Choosing a drink or a
 * member fills m_drink and m_member, from which the end date is proposed and each line is checked.
 * saveCard then passes the header and m_lines to CardHandOut, and the dialog closes only when that
 * reports Done.
 */
#include "deposit/SmallStoreWineInfrm.h"

#include "app/Sysset.h"
#include "base/Prompter.h"
#include "db/RecordModel.h"
#include "deposit/StoreWineTypefrm.h"
#include "deposit/StoreWineTypes.h"
#include "session/FindVipfrm.h"
#include "session/Pickers.h"
#include "session/SelectClerkfrm.h"
#include "session/SelectStoreWineItemfrm.h"
#include "storedwine/CardHandOut.h"
#include "storedwine/VenueLookups.h"
#include "ui/BottleLineBoxes.h"
#include "ui/DataGrid.h"
#include "ui/EnterWalk.h"
#include "ui/Failures.h"
#include "ui/FormButton.h"
#include "ui/ModalRunner.h"
#include "ui/RoomBox.h"
#include "ui/SmsReminderBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace sw {

// The services, pickers and runner are borrowed, so they must outlive the dialog; only m_handOut
// is owned. m_today is read from the system date once, so a dialog left open past midnight goes on
// proposing and checking dates against the day it was opened.
TfrmSmallStoreWineIn::TfrmSmallStoreWineIn(TSysset &sys, Pickers &pickers, VisibleCardDeposit &service,
                                           VenueLookups &lookups, StoreWineTypes &types, ModalRunner &runner,
                                           QWidget *parent)
    : QDialog(parent)
    , m_sys(sys)
    , m_pickers(&pickers)
    , m_types(&types)
    , m_lookups(&lookups)
    , m_runner(runner)
    , m_service(&service)
    , m_handOut(std::make_unique<CardHandOut>(sys))
    , m_today(QDate::fromString(sys.GetSystemDate(), Qt::ISODate))
{
    setObjectName(QStringLiteral("frmSmallStoreWineIn"));
    setWindowTitle(QStringLiteral("存酒单"));
    auto line = [this](const char *name, int length, bool masked = false) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        // A length of 0 would leave Qt's own limit in place.
        if (length > 0)
            e->setMaxLength(length);
        if (masked)
            e->setEchoMode(QLineEdit::Password); // shown as "*"
        return e;
    };
    edtStoreWineMainNo = line("edtStoreWineMainNo", 12);
    edtGuestName = line("edtGuestName", 30);
    edtTelNo = line("edtTelNo", 25, true);
    edtVipCardNo = line("edtVipCardNo", 30);
    edtStoreClerk = line("edtStoreClerk", 30);
    edtYWTelNo = line("edtYWTelNo", 25, true);
    edtNote = line("edtNote", 30);
    cbStoreType = new QComboBox(this);
    cbStoreType->setObjectName(QStringLiteral("cbStoreType"));
    cbRoomNo = new QComboBox(this);
    cbRoomNo->setObjectName(QStringLiteral("cbRoomNo"));
    cbRoomNo->setEditable(true);
    // A room typed by hand stays in the edit field and is not added to the list when Enter is
    // pressed.
    cbRoomNo->setInsertPolicy(QComboBox::NoInsert);
    // The blank entry comes first, so a new card starts with no room chosen.
    cbRoomNo->addItem(QString());
    cbRoomNo->addItems(m_lookups->rooms());
    const SmsReminderBoxes sms(this, sys.params.smsHintBeginHour, sys.params.smsHintEndHour);
    cbReceiveHintMsgBeforeDays7 = sms.days7;
    cbReceiveHintMsgBeforeDays3 = sms.days3;
    nedtReceiveHintBeginTime = sms.beginHour;
    nedtReceiveHintEndTime = sms.endHour;
    m_line = new BottleLineBoxes(this, BottleLineBoxes::Drink::Picked, QString());
    // The share of the bottle left, as the card face shows it ("50%").
    m_line->remainder->setSuffix(QStringLiteral(" 瓶"));
    m_line->remainder->setToolTip(QStringLiteral("开封瓶中剩下的部分: 0.5为半瓶, 卡面上印作50%"));
    dtEndDate = new QDateEdit(this);
    dtEndDate->setObjectName(QStringLiteral("dtEndDate"));
    dtEndDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtEndDate->setCalendarPopup(true);
    dtEndDate->setDate(m_today);
    // With a positive expiryChangeAuth the date is closed to the user, but setDate still works on
    // a disabled box, so proposeEnd and showRow go on filling it.
    dtEndDate->setEnabled(sys.params.expiryChangeAuth <= 0);

    // The five columns must keep the order in which refreshLines builds its items.
    m_rows = new QStandardItemModel(0, 5, this);
    m_rows->setHorizontalHeaderLabels({QStringLiteral("存酒名称"), QStringLiteral("开/整"), QStringLiteral("存量"),
                                       QStringLiteral("余量"), QStringLiteral("到期日")});
    grdDanJuMingXi = new DataGrid(this);
    grdDanJuMingXi->setObjectName(QStringLiteral("grdDanJuMingXi"));
    grdDanJuMingXi->setModel(m_rows);

    auto *btnFindVip = new QToolButton(this);
    btnFindVip->setObjectName(QStringLiteral("btnFindVip"));
    btnFindVip->setText(QStringLiteral("…"));
    auto *btnAddStoreWineType = new QToolButton(this);
    btnAddStoreWineType->setObjectName(QStringLiteral("btnAddStoreWineType"));
    btnAddStoreWineType->setText(QStringLiteral("+"));
    auto *btnSelectClerk = FormButton(this, "btnSelectClerk", QStringLiteral("选择员工"));
    auto *btnSelectYeWu = FormButton(this, "btnSelectYeWu", QStringLiteral("..."));
    m_line->makeButtons();
    auto *btnSave = FormButton(this, "btnSave", QStringLiteral("&S保存"));
    auto *btnReturn = FormButton(this, "btnReturn", QStringLiteral("返回(&C)"));

    auto row = [](QWidget *a, QWidget *b = nullptr, QWidget *c = nullptr) {
        auto *l = new QHBoxLayout;
        // Missing widgets are skipped, and only the first one stretches, so buttons keep their
        // size beside a growing box.
        for (QWidget *w : {a, b, c})
            if (w)
                l->addWidget(w, w == a ? 1 : 0);
        return l;
    };
    auto *card = new QGroupBox(QStringLiteral("存酒卡"), this);
    auto *form = new QFormLayout(card);
    form->addRow(QStringLiteral("酒卡号:"), edtStoreWineMainNo);
    form->addRow(QStringLiteral("会员卡号:"), row(edtVipCardNo, btnFindVip));
    form->addRow(QStringLiteral("存酒人:"), row(edtGuestName, btnSelectYeWu));
    form->addRow(QStringLiteral("存酒人电话:"), edtTelNo);
    form->addRow(QStringLiteral("存酒单分类:"), row(cbStoreType, btnAddStoreWineType));
    form->addRow(QStringLiteral("存酒员工:"), row(edtStoreClerk, btnSelectClerk));
    form->addRow(QStringLiteral("房台号:"), cbRoomNo);
    form->addRow(QStringLiteral("业务电话:"), edtYWTelNo);
    sms.addTo(form);
    form->addRow(QStringLiteral("备注:"), edtNote);

    auto *lines = new QGroupBox(QStringLiteral("存酒明细"), this);
    auto *editor = new QGridLayout;
    editor->addWidget(new QLabel(QStringLiteral("酒水项目:"), this), 0, 0);
    editor->addLayout(row(m_line->drinkName, m_line->pickDrink), 0, 1, 1, 3);
    editor->addWidget(new QLabel(QStringLiteral("整瓶/开封:"), this), 1, 0);
    editor->addWidget(m_line->openedFlag, 1, 1);
    editor->addWidget(new QLabel(QStringLiteral("到期日期:"), this), 1, 2);
    editor->addWidget(dtEndDate, 1, 3);
    editor->addWidget(new QLabel(QStringLiteral("存量:"), this), 2, 0);
    editor->addWidget(m_line->bottles, 2, 1);
    editor->addWidget(new QLabel(QStringLiteral("余量:"), this), 2, 2);
    editor->addWidget(m_line->remainder, 2, 3);
    editor->addLayout(row(m_line->newLine, m_line->saveLine, m_line->deleteLine), 3, 0, 1, 4);
    auto *right = new QVBoxLayout(lines);
    right->addLayout(editor);
    right->addWidget(grdDanJuMingXi, 1);

    auto *body = new QHBoxLayout;
    body->addWidget(card);
    body->addWidget(lines, 1);
    LayOutDialog(this, body, {btnSave, btnReturn}, 1);
    resize(960, 520);

    // editingFinished comes from Enter or from leaving the box, not from setText, which is why
    // findMember has to call memberByNumber itself.
    connect(edtVipCardNo, &QLineEdit::editingFinished, this, &TfrmSmallStoreWineIn::memberByNumber);
    connect(btnFindVip, &QToolButton::clicked, this, &TfrmSmallStoreWineIn::findMember);
    connect(btnAddStoreWineType, &QToolButton::clicked, this, &TfrmSmallStoreWineIn::editCategories);
    connect(cbRoomNo->lineEdit(), &QLineEdit::editingFinished, this, &TfrmSmallStoreWineIn::roomLeft);
    // Choosing from the list and typing raise different signals, so both lead to roomLeft.
    connect(cbRoomNo, &QComboBox::activated, this, &TfrmSmallStoreWineIn::roomLeft);
    connect(btnSelectClerk, &QPushButton::clicked, this, &TfrmSmallStoreWineIn::pickClerk);
    connect(btnSelectYeWu, &QPushButton::clicked, this, &TfrmSmallStoreWineIn::pickSales);
    connect(m_line->pickDrink, &QPushButton::clicked, this, &TfrmSmallStoreWineIn::pickDrink);
    // A changed flag proposes the drink's own limit, without the membership.
    connect(m_line, &BottleLineBoxes::flagChanged, this, [this] { proposeEnd(false); });
    connect(m_line->newLine, &QPushButton::clicked, this, &TfrmSmallStoreWineIn::resetEditor);
    connect(m_line->saveLine, &QPushButton::clicked, this, &TfrmSmallStoreWineIn::saveLine);
    connect(m_line->deleteLine, &QPushButton::clicked, this, &TfrmSmallStoreWineIn::deleteLine);
    connect(btnSave, &QPushButton::clicked, this, &TfrmSmallStoreWineIn::saveCard);
    connect(btnReturn, &QPushButton::clicked, this, &QDialog::reject);
    // This has to follow setModel, because setting a model gives the view a new selection model
    // and a connection to the earlier one would no longer fire.
    connect(grdDanJuMingXi->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmSmallStoreWineIn::showRow);

    loadCategories();
    // The number can be typed only when cardNoAutoMode is 0; in other modes the box shows it once
    // saveCard has received it.
    edtStoreWineMainNo->setEnabled(sys.params.cardNoAutoMode == 0);
    cbReceiveHintMsgBeforeDays7->setChecked(sys.params.expirySmsDefaultOn);
    cbReceiveHintMsgBeforeDays3->setChecked(sys.params.expirySmsDefaultOn);
    // Enter walks the boxes in the order the bar types them; the member card
    // leads back to the name.
    new EnterWalk(this,
                  {edtStoreWineMainNo, edtGuestName, edtTelNo, cbStoreType, edtStoreClerk, cbRoomNo, edtYWTelNo,
                   cbReceiveHintMsgBeforeDays7, cbReceiveHintMsgBeforeDays3, nedtReceiveHintBeginTime,
                   nedtReceiveHintEndTime, edtNote, m_line->drinkName, m_line->openedFlag, m_line->bottles,
                   m_line->remainder, m_line->saveLine});
    new EnterWalk(this, {edtVipCardNo, edtGuestName});
    // After the walk, so that a typed code is taken before Enter moves on.
    m_line->drinkName->installEventFilter(this);
    resetEditor();
}

TfrmSmallStoreWineIn::~TfrmSmallStoreWineIn() = default;

// Refills the category box through a temporary model. Each entry carries its SWT_ID as item data,
// which saveCard reads back, so the order of entries has no meaning here. A failed read is
// reported, and the box is then filled with whatever rows the model holds.
void TfrmSmallStoreWineIn::loadCategories()
{
    std::unique_ptr<RecordModel> list(StoreWineTypes::newModel(nullptr));
    if (!m_types->load(list.get()))
        SayReadFailure(m_sys, QStringLiteral("存酒单分类"));
    cbStoreType->clear();
    for (int r = 0; r < list->rowCount(); ++r)
        cbStoreType->addItem(list->text(r, QStringLiteral("SWT_Name")), list->value(r, QStringLiteral("SWT_ID")));
    // Adding the first entry to an empty combo box selects it, so the choice is removed again to
    // make the user pick a category.
    cbStoreType->setCurrentIndex(-1);
}

// The list is reloaded however the category dialog was closed, and the category chosen before is
// lost with it.
void TfrmSmallStoreWineIn::editCategories()
{
    TfrmStoreWineType categories(m_sys, *m_types, this);
    m_runner.run(categories);
    loadCategories();
}

// Looks the member up by card number. The id in m_member later goes onto the card and its months
// into the end date, while name and phone replace what stands in the guest boxes.
void TfrmSmallStoreWineIn::memberByNumber()
{
    const QString no = edtVipCardNo->text().trimmed();
    if (no.isEmpty()) {
        // Without a number the card has no member, but a guest name and phone typed by hand stay.
        m_member.id.clear();
        return;
    }
    // Not found: the member's values are emptied, the extension with them.
    if (m_service->member(no, &m_member) == Lookup::Failed)
        SayReadFailure(m_sys, QStringLiteral("会员资料"));
    edtGuestName->setText(m_member.name);
    edtTelNo->setText(m_member.phone);
}

void TfrmSmallStoreWineIn::findMember()
{
    TfrmFindVip lookup(m_sys, m_pickers->members, this);
    if (m_runner.run(lookup) != QDialog::Accepted)
        return;
    edtVipCardNo->setText(lookup.value(QStringLiteral("VCM_CardNo")));
    memberByNumber();
}

// Looks up the sales phone that belongs to the room. A room without one leaves a number typed by
// hand in place, because only a non-empty result is written.
void TfrmSmallStoreWineIn::roomLeft()
{
    const QString room = cbRoomNo->currentText().trimmed();
    if (room.isEmpty())
        return;
    QString phone;
    if (m_service->salesPhone(room, &phone) == Lookup::Failed)
        SayReadFailure(m_sys, QStringLiteral("营业员电话"));
    if (!phone.isEmpty())
        edtYWTelNo->setText(phone);
}

void TfrmSmallStoreWineIn::pickClerk()
{
    TfrmSelectClerk picker(m_sys, m_pickers->staff, this);
    picker.LoadStaffList();
    if (m_runner.run(picker) == QDialog::Accepted)
        edtStoreClerk->setText(picker.clerkName());
}

// Unlike pickClerk, this offers a restricted staff list and writes the chosen name into the guest
// box, so the bottles are deposited under that employee's name.
void TfrmSmallStoreWineIn::pickSales()
{
    TfrmSelectClerk picker(m_sys, m_pickers->staff, this);
    picker.LoadStaffList({0, 3, 4});
    if (m_runner.run(picker) == QDialog::Accepted)
        edtGuestName->setText(picker.clerkName());
}

void TfrmSmallStoreWineIn::pickDrink()
{
    StorableDrink d;
    if (TfrmSelectStoreWineItem::Pick(m_pickers->items, m_runner, this, &d))
        chooseDrink(d);
}

// The drink box stays a choice from the menu, never free text: letters and
// digits typed into it are a drink's input code (or number), taken on Enter
// or when the focus leaves, as the register's drink list takes them.
bool TfrmSmallStoreWineIn::eventFilter(QObject *watched, QEvent *event)
{
    // Qt asks the filter installed last first, so this one sees a key before the Enter walk does.
    // Returning true swallows the key; returning false lets it travel on.
    if (watched != m_line->drinkName)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut) {
        // Leaving the box takes the code silently: an unknown one just gives way to the name of
        // the drink chosen before. The event itself must still reach the widget, hence false.
        takeTypedCode(false);
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // Shortcuts are left alone. Shift is not in the mask, so capital letters still count as part
    // of a code.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = key->text();
    // Only a single ASCII letter or digit joins the code, in upper case: typing a, b, 1 shows A,
    // AB, AB1. The key is swallowed so that the box does not insert it a second time.
    if (text.size() == 1 && text.at(0).unicode() < 0x80 && text.at(0).isLetterOrNumber()) {
        m_typedCode += text.toUpper();
        m_line->drinkName->setText(m_typedCode);
        return true;
    }
    // With no code pending, Backspace, Escape and Enter keep their usual effect.
    if (m_typedCode.isEmpty())
        return false;
    switch (key->key()) {
    case Qt::Key_Backspace:
        m_typedCode.chop(1);
        // Removing the last character brings back the chosen drink: with AB typed, one Backspace
        // shows A and the next shows the name in m_drink.
        m_line->drinkName->setText(m_typedCode.isEmpty() ? m_drink.name : m_typedCode);
        return true;
    case Qt::Key_Escape:
        // Swallowing Escape here drops only the code; passed on, it would close the dialog. A
        // second Escape finds no code and does go through.
        m_typedCode.clear();
        m_line->drinkName->setText(m_drink.name);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Known: Enter goes on to the flag; unknown: said, and the box keeps
        // the focus for another try.
        return !takeTypedCode(true);
    default:
        return false;
    }
}

// Turns the pending code into a drink. True means that the focus may move on, either because
// nothing was pending or because the drink was found; false means the code was unknown and m_drink
// is unchanged.
bool TfrmSmallStoreWineIn::takeTypedCode(bool sayUnknown)
{
    if (m_typedCode.isEmpty())
        return true;
    const QString code = m_typedCode;
    // Cleared before anything else happens, since the message below can take the focus away. The
    // FocusOut that follows then finds no code and does not look it up again.
    m_typedCode.clear();
    // The list is kept for the life of the dialog, but an empty result is not remembered, so the
    // next code reads it again.
    if (m_drinks.isEmpty())
        m_drinks = m_lookups->storableDrinks();
    if (const StorableDrink *d = drinkTyped(m_drinks, code)) {
        chooseDrink(*d);
        return true;
    }
    m_line->drinkName->setText(m_drink.name);
    if (sayUnknown)
        ShowMsg(m_sys.prompter(), QStringLiteral("没有输入码为%1的存酒项目!").arg(code));
    return false;
}

// Every way of choosing a drink ends here. m_drink is set first because proposeEnd reads it, and
// the date comes last, so the proposal with the membership replaces one that a flag change may
// have made without it.
void TfrmSmallStoreWineIn::chooseDrink(const StorableDrink &drink)
{
    m_drink = drink;
    m_line->drinkName->setText(drink.name);
    m_line->applyFlag();
    proposeEnd(true);
}

// The date is worked out from the flag, the drink, the member's months and m_today, and it
// overwrites a date set by hand.
void TfrmSmallStoreWineIn::proposeEnd(bool withMembership)
{
    dtEndDate->setDate(
        VisibleCardDeposit::proposedEnd(m_line->opened(), m_drink, m_member.months, m_today, withMembership));
}

// Checks the editor, then adds a line to m_lines or replaces the one being edited. Nothing is
// stored yet; that waits for saveCard.
void TfrmSmallStoreWineIn::saveLine()
{
    const bool opened = m_line->opened();
    const QString problem = VisibleCardDeposit::lineProblem(m_line->drinkName->text(), opened, m_line->bottles->value(),
                                                            m_line->remainder->value(), dtEndDate->date(), m_drink,
                                                            m_member.months, m_today);
    if (!problem.isEmpty()) {
        ShowMsg(m_sys.prompter(), problem);
        // A sealed line with 0 bottles sends the user straight to the count; after other problems
        // the focus is left alone.
        if (!opened && m_line->bottles->value() == 0)
            m_line->bottles->setFocus();
        return;
    }
    VisibleLine l;
    if (m_editing >= 0) {
        // Starting from the stored line keeps its wineNo, so editing does not use up a new number.
        l = m_lines[m_editing];
    } else {
        Failure failure;
        // A number is drawn only after the checks have passed. An empty one stops the line, with
        // the service's own failure if there is one and a general message otherwise.
        l.wineNo = m_service->nextWineNo(&failure);
        if (l.wineNo.isEmpty()) {
            SayFailure(m_sys, failure.failed() ? failure : Failure::rule(QStringLiteral("存酒卡号生成失败!")));
            return;
        }
    }
    l.drink = m_drink;
    l.opened = opened;
    l.bottles = m_line->bottles->value();
    l.remainder = m_line->remainder->value();
    l.endDate = dtEndDate->date();
    if (m_editing >= 0)
        m_lines[m_editing] = l;
    else
        m_lines << l;
    refreshLines();
    resetEditor();
}

void TfrmSmallStoreWineIn::refreshLines()
{
    // Emptying the rows moves the grid's current row. Without the blocker showRow would run in the
    // middle of the rebuild and overwrite the editor and m_editing.
    const QSignalBlocker blocker(grdDanJuMingXi->selectionModel());
    // This drops the rows but keeps the headers. Rows are then added in the order of m_lines, so a
    // source row number is also an index into that list.
    m_rows->setRowCount(0);
    for (const VisibleLine &l : std::as_const(m_lines))
        m_rows->appendRow({new QStandardItem(l.drink.name), new QStandardItem(OpenedName(l.opened)),
                           new QStandardItem(QString::number(l.bottles)),
                           new QStandardItem(QString::number(l.remainder, 'f', 2)),
                           new QStandardItem(l.endDate.toString(Qt::ISODate))});
}

void TfrmSmallStoreWineIn::resetEditor()
{
    // From here on saveLine appends a line instead of replacing one, even if a row is still
    // selected in the grid.
    m_editing = -1;
    m_drink = {};
    m_line->clear();
}

void TfrmSmallStoreWineIn::showRow()
{
    const int row = grdDanJuMingXi->currentSourceRow();
    // Covers the case where no row is current (-1) as well as a row beyond the list.
    if (row < 0 || row >= m_lines.size())
        return;
    const VisibleLine &l = m_lines[row];
    m_editing = row;
    m_drink = l.drink;
    m_line->drinkName->setText(l.drink.name);
    m_line->show(l.opened, l.bottles, l.remainder);
    // Set last, so that the line's stored date wins over a proposal that a changed flag may have
    // triggered while the boxes were filled.
    dtEndDate->setDate(l.endDate);
}

void TfrmSmallStoreWineIn::deleteLine()
{
    const int row = grdDanJuMingXi->currentSourceRow();
    // The tests run from left to right, so the question is asked only when a row is selected and
    // the card has not been saved. Once it has, its lines can no longer be removed here.
    if (row < 0 || m_saved || ShowMsg(m_sys.prompter(), QStringLiteral("是否确认删除?"), MsgYesNo) != AnswerYes)
        return;
    m_lines.removeAt(row);
    refreshLines();
    // Removing a line shifts those after it: with three lines, deleting row 0 turns index 2 into
    // 1. An m_editing kept from before could then point at the wrong line, so the editor starts
    // anew.
    resetEditor();
}

// Gathers the header and hands it over with all the lines. It can run more than once, as every
// outcome but Done leaves the dialog open with its entries.
void TfrmSmallStoreWineIn::saveCard()
{
    // A room that is not known stops the save before anything is written.
    if (const QString room = UnknownRoom(cbRoomNo); !room.isEmpty()) {
        ShowMsg(m_sys.prompter(), UnknownRoomText(room));
        cbRoomNo->setFocus();
        return;
    }
    VisibleCard card;
    card.no = edtStoreWineMainNo->text().trimmed();
    card.guest = edtGuestName->text();
    card.phone = edtTelNo->text();
    card.salesPhone = edtYWTelNo->text();
    // The id comes from the last lookup, while the card number beside it is read from the box.
    card.vipId = m_member.id;
    card.vipCardNo = edtVipCardNo->text().trimmed();
    // -1 stands for no category chosen.
    card.storeType = cbStoreType->currentIndex() >= 0 ? cbStoreType->currentData().toLongLong() : -1;
    card.staff = edtStoreClerk->text().trimmed();
    card.room = cbRoomNo->currentText().trimmed();
    card.note = edtNote->text();
    card.hint7 = cbReceiveHintMsgBeforeDays7->isChecked();
    card.hint3 = cbReceiveHintMsgBeforeDays3->isChecked();
    card.hintBegin = nedtReceiveHintBeginTime->value();
    card.hintEnd = nedtReceiveHintEndTime->value();
    // m_cardNo and m_saved live in the dialog, so a second attempt passes in what the first one
    // left there.
    const CardHandOut::Outcome outcome = m_handOut->saveAndHandOut(*m_service, card, m_lines, &m_cardNo, &m_saved);
    // The card can be saved although the outcome is not Done. Its number is then shown and locked,
    // so it can't be changed while the dialog stays open for another try.
    if (m_saved) {
        edtStoreWineMainNo->setText(m_cardNo);
        edtStoreWineMainNo->setEnabled(false);
    }
    if (outcome == CardHandOut::Outcome::NumberRefused)
        edtStoreWineMainNo->setFocus();
    if (outcome != CardHandOut::Outcome::Done)
        return;
    accept();
}

} // namespace sw
