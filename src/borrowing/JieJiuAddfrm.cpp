/*
 * Dialog for entering one borrow: it identifies the staff member, takes item, quantity and room,
 * shows how far the limits are exceeded, and writes the movement. Identification by card or by id
 * ends in identify(), which sets m_staffId and refills the rooms that person booked. Changes of
 * person, item or quantity lead to computeLimits(), which keeps m_excess in step with the boxes.
 * On confirmation m_excess decides between a plain question and an authorization, after which the
 * ledger writes the row and the slip is printed.
 */
#include "borrowing/JieJiuAddfrm.h"

#include "app/Sysset.h"
#include "base/Prompter.h"
#include "borrowing/JieJiuItemBoxfrm.h"
#include "borrowing/SelectJieJiuItemfrm.h"
#include "reports/ReportPrinter.h"
#include "session/Pickers.h"
#include "session/SelectAuthorizeClerkfrm.h"
#include "ui/EnterWalk.h"
#include "ui/Failures.h"
#include "ui/FormButton.h"
#include "ui/ModalRunner.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace sw {

TfrmJieJiuAdd::TfrmJieJiuAdd(TSysset &sys, Pickers &pickers, BorrowCategories &categories, BorrowLedger &ledger,
                             ModalRunner &runner, const QString &hostName, QWidget *parent)
    : QDialog(parent)
    , m_sys(sys)
    , m_pickers(&pickers)
    , m_itemCategories(&categories)
    , m_runner(runner)
    , m_hostName(hostName)
    , m_ledger(&ledger)
{
    setObjectName(QStringLiteral("frmJieJiuAdd"));
    setWindowTitle(QStringLiteral("借酒录入"));
    // These boxes only display what the code puts in them; the object name is set so that each can
    // be found by name.
    auto readOnly = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        return e;
    };
    // The labels start hidden: identify() shows the one about missing rights,
    // setNoCardAuthorizer() the one naming the authorizer.
    auto red = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setStyleSheet(QStringLiteral("color:red"));
        l->hide();
        return l;
    };
    edtClerkName = readOnly("edtClerkName");
    edtClerkName->setStyleSheet(QStringLiteral("color:red"));
    lblHintError = red("lblHintError", QStringLiteral("无借酒权限"));
    lblNoCardAuthClerk = red("lblNoCardAuthClerk", QStringLiteral("无卡授权:"));
    // The list of items is read once, while the dialog is being built, so m_ledger has to be set
    // in the initializer list above.
    lkcbFoodList = new JieJiuItemBox(m_ledger->items(), this);
    lkcbFoodList->setObjectName(QStringLiteral("lkcbFoodList"));
    btnSelectFood = new QPushButton(QStringLiteral("..."), this);
    btnSelectFood->setObjectName(QStringLiteral("btnSelectFood"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then open
    // the picker instead of moving on. The same goes for the cancel button below.
    btnSelectFood->setAutoDefault(false);
    edtPrice = readOnly("edtPrice");
    edtQuantity = new QSpinBox(this);
    edtQuantity->setObjectName(QStringLiteral("edtQuantity"));
    // The box cannot hold a negative quantity, but it can hold 0, its starting value, so the
    // quantity still goes through borrowProblem() on confirmation.
    edtQuantity->setRange(0, 9999);
    edtQuantity->setButtonSymbols(QAbstractSpinBox::NoButtons);
    edtDayOver = readOnly("edtDayOver");
    edtMonthOver = readOnly("edtMonthOver");
    cbRoomNo = new QComboBox(this);
    cbRoomNo->setObjectName(QStringLiteral("cbRoomNo"));
    btnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("取消(&X)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);

    auto *form = new QFormLayout;
    auto *who = new QHBoxLayout;
    who->addWidget(edtClerkName, 1);
    who->addWidget(lblHintError);
    form->addRow(QStringLiteral("借酒人:"), who);
    form->addRow(lblNoCardAuthClerk);
    auto *item = new QHBoxLayout;
    item->addWidget(lkcbFoodList, 1);
    item->addWidget(btnSelectFood);
    form->addRow(QStringLiteral("借酒酒水:"), item);
    form->addRow(QStringLiteral("单价:"), edtPrice);
    form->addRow(QStringLiteral("数量:"), edtQuantity);
    form->addRow(QStringLiteral("当日超出数:"), edtDayOver);
    form->addRow(QStringLiteral("当月超出数:"), edtMonthOver);
    form->addRow(QStringLiteral("房台号:"), cbRoomNo);
    LayOutDialog(this, form, {btnOk, btnCancel});

    // Enter after the drink goes on to the quantity, the room and "确定",
    // never straight to "确定" with the quantity still 0.
    new EnterWalk(this, {lkcbFoodList, edtQuantity, cbRoomNo, btnOk});
    connect(lkcbFoodList, &JieJiuItemBox::itemChanged, this, &TfrmJieJiuAdd::computeLimits);
    connect(btnSelectFood, &QPushButton::clicked, this, &TfrmJieJiuAdd::pickItem);
    // editingFinished comes on Enter or when the box loses focus, not at each digit, so typing 12
    // does not query the limits for 1 first.
    connect(edtQuantity, &QSpinBox::editingFinished, this, [this] {
        if (!lkcbFoodList->foodNo().isEmpty())
            computeLimits();
    });
    connect(cbRoomNo, &QComboBox::currentIndexChanged, this, &TfrmJieJiuAdd::roomChosen);
    connect(btnOk, &QPushButton::clicked, this, &TfrmJieJiuAdd::confirm);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmJieJiuAdd::~TfrmJieJiuAdd() = default;

void TfrmJieJiuAdd::IdentifyCard(const QString &cardNo)
{
    identify(cardNo, {});
}

void TfrmJieJiuAdd::IdentifyStaff(const QString &staffId)
{
    identify({}, staffId);
}

void TfrmJieJiuAdd::setNoCardAuthorizer(const QString &name, const QString &label)
{
    m_noCardAuthorizer = name;
    lblNoCardAuthClerk->setText(label);
    lblNoCardAuthClerk->setVisible(!name.isEmpty());
}

// Tells whether the card was taken up. A card equal to the last one is ignored, so holding it at
// the reader does not reset the chosen room or repeat an error message.
bool TfrmJieJiuAdd::acceptCard(const QString &cardNo)
{
    if (cardNo == m_lastCard)
        return false;
    IdentifyCard(cardNo);
    return true;
}

// Expects a card number or a staff id; when both are given the card wins. Without a match the
// person and the rooms are emptied, so nothing of the previous borrower remains selectable.
void TfrmJieJiuAdd::identify(const QString &cardNo, const QString &staffId)
{
    // Remembered before the lookup, so a card without rights also counts as seen. Identification
    // by staff id stores an empty number here, after which the same card is accepted again.
    m_lastCard = cardNo;
    // id starts as the given staff id because staffById() returns only the name; staffByCard()
    // overwrites it.
    QString id = staffId, name;
    const Lookup found
        = cardNo.isEmpty() ? m_ledger->staffById(staffId, &name) : m_ledger->staffByCard(cardNo, &id, &name);
    if (found == Lookup::Failed)
        SayReadFailure(m_sys, BorrowLedger::kStaffReadWhat);
    cbRoomNo->clear();
    if (found != Lookup::Found) {
        m_staffId.clear();
        edtClerkName->clear();
        // The hint needs something to refer to: called with neither card nor id, this just clears
        // the form.
        lblHintError->setVisible(!cardNo.isEmpty() || !staffId.isEmpty());
        return;
    }
    lblHintError->hide();
    m_staffId = id;
    edtClerkName->setText(name);
    cbRoomNo->addItems(m_ledger->bookedRooms(m_staffId, m_sys.GetSystemDate()));
    // Filling an empty combo box selects its first entry. Going back to -1 makes the user pick the
    // room, and the change signal lets roomChosen() clear m_occupancy again.
    cbRoomNo->setCurrentIndex(-1);
    // An item may have been chosen before the person was known or changed, so its price and excess
    // are worked out again for the new person.
    if (!lkcbFoodList->foodNo().isEmpty())
        computeLimits();
}

// Keeps m_occupancy for the authorization request in confirm(). An index of -1, as after
// identify(), means no room and clears it.
void TfrmJieJiuAdd::roomChosen()
{
    if (cbRoomNo->currentIndex() < 0) {
        m_occupancy.clear();
        return;
    }
    QString occupancy;
    if (m_ledger->occupancyOf(cbRoomNo->currentText(), &occupancy) == Lookup::Failed)
        SayReadFailure(m_sys, QStringLiteral("房台资料"));
    if (!occupancy.isEmpty())
        m_occupancy = occupancy;
}

// Leaving the picker without accepting clears the item box; it does not restore the earlier
// choice.
void TfrmJieJiuAdd::pickItem()
{
    TfrmSelectJieJiuItem picker(*m_itemCategories, this);
    if (m_runner.run(picker) == QDialog::Accepted)
        lkcbFoodList->choose(picker.foodNo(), picker.foodName());
    else
        lkcbFoodList->choose({}, {});
}

// Fills price and excess from the person's usage in the item's category and the quantity entered.
// Without an item it returns silently, and only then is a missing person reported, so an empty
// form causes no message.
void TfrmJieJiuAdd::computeLimits()
{
    if (lkcbFoodList->foodNo().isEmpty())
        return;
    if (m_staffId.isEmpty()) {
        ShowMsg(m_sys.prompter(), QStringLiteral("请刷卡!"));
        return;
    }
    const CategoryUsage usage = m_ledger->categoryUsage(m_staffId, lkcbFoodList->foodNo(), m_sys.GetSystemDate());
    m_excess = ExcessOf(usage, edtQuantity->value());
    edtPrice->setText(BorrowLedger::priceText(usage.price));
    edtDayOver->setText(QString::number(m_excess.day));
    edtMonthOver->setText(QString::number(m_excess.month));
}

void TfrmJieJiuAdd::confirm()
{
    // An unselected room is passed as an empty string, which leaves it to borrowProblem() to judge
    // whether a room is needed.
    const QString room = cbRoomNo->currentIndex() < 0 ? QString() : cbRoomNo->currentText();
    if (SayEntryProblem(m_sys.prompter(),
                        m_ledger->borrowProblem(m_staffId, lkcbFoodList->foodNo(), edtQuantity->value(), room),
                        lkcbFoodList, edtQuantity))
        return;
    computeLimits(); // what the boxes show is what is checked and written
    const QString item = lkcbFoodList->foodName();
    const QString quantity = QString::number(edtQuantity->value());
    QString overAuthorizer;
    // One limit exceeded is enough: 2 over for the day and 0 for the month still requires
    // authorization. Within both limits a yes/no question suffices and overAuthorizer stays empty.
    if (!m_excess.any()) {
        if (ShowMsg(m_sys.prompter(), QStringLiteral("借酒项目:%1,数量:%2,是否确认借酒?").arg(item, quantity), MsgYesNo)
            == AnswerNo)
            return;
    } else {
        AuthorizeRequest request;
        request.kind = kBorrowOverLimitKind;
        request.masterId = m_occupancy;
        request.roomNo = cbRoomNo->currentText();
        request.description = QStringLiteral(" 房台:%1 借酒人:%2,酒水项目:%3,数量:%4,日超出:%5,月超出:%6")
                                  .arg(cbRoomNo->currentText(), edtClerkName->text(), item, quantity,
                                       QString::number(m_excess.day), QString::number(m_excess.month));
        TfrmSelectAuthorizeClerk auth(m_sys, *m_pickers, m_runner, request, m_hostName, this);
        auth.setSelectClerkEnabled(false);
        auth.setCardBoxReadOnly(true);
        // Without an accepted authorization nothing is written, and the dialog stays open with its
        // entries for another try.
        if (m_runner.run(auth) != QDialog::Accepted)
            return;
        overAuthorizer = auth.authorizerName();
    }
    // Gathers the whole movement, including the excess that was just confirmed or authorized. The
    // price is not passed on, because the ledger reads it when it writes the row.
    BorrowLedger::Movement m;
    m.session = m_sys.session();
    m.staffId = m_staffId;
    m.foodNo = lkcbFoodList->foodNo();
    m.foodName = item;
    m.quantity = edtQuantity->value();
    m.roomNo = cbRoomNo->currentText();
    m.excess = m_excess;
    m.noCardAuthorizer = m_noCardAuthorizer;
    m.overAuthorizer = overAuthorizer;
    qint64 slip = 0;
    QString error;
    Failure failure;
    // The slip number comes from the ledger, so printing can follow only a successful borrow. A
    // slip that fails to print brings up a message, but the borrow stays recorded.
    if (!m_ledger->borrow(m, &slip, &failure))
        SayFailure(m_sys, failure);
    else if (PrintBorrowSlip(m_sys, true, slip, &error) == ReportPrinter::Outcome::Failed)
        ShowMsg(m_sys.prompter(), error);
    accept();
}

} // namespace sw
