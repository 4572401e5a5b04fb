/*
 * Takes in the return of borrowed drinks: a card names the person, an item and a quantity are
 * entered, and confirm() books the movement and prints a slip. The item is set in lkcbFoodList,
 * either directly or from the picker dialog, and its itemChanged signal keeps the price in step.
 * confirm() checks, asks, books and prints in that order, so nothing is booked before the question
 * is answered. The person is held in m_staffId, which IdentifyCard() sets for a known card and
 * empties for any other.
 */
#include "borrowing/JieJiuHuanJiufrm.h"

#include "app/Sysset.h"
#include "base/Prompter.h"
#include "borrowing/BorrowLedger.h"
#include "borrowing/JieJiuItemBoxfrm.h"
#include "borrowing/SelectJieJiuItemfrm.h"
#include "reports/ReportPrinter.h"
#include "storedwine/VenueLookups.h"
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

TfrmJieJiuHuanJiu::TfrmJieJiuHuanJiu(TSysset &sys, BorrowCategories &categories, BorrowLedger &ledger,
                                     VenueLookups &lookups, ModalRunner &runner, QWidget *parent)
    : QDialog(parent)
    , m_sys(sys)
    , m_itemCategories(&categories)
    , m_runner(runner)
    , m_ledger(&ledger)
{
    setObjectName(QStringLiteral("frmJieJiuHuanJiu"));
    setWindowTitle(QStringLiteral("还酒录入"));
    edtClerkName = new QLineEdit(this);
    edtClerkName->setObjectName(QStringLiteral("edtClerkName"));
    edtClerkName->setReadOnly(true);
    edtClerkName->setStyleSheet(QStringLiteral("color:red"));
    lblHintError = new QLabel(QStringLiteral("无借还酒权限"), this);
    lblHintError->setObjectName(QStringLiteral("lblHintError"));
    lblHintError->setStyleSheet(QStringLiteral("color:red"));
    lblHintError->hide();
    lkcbFoodList = new JieJiuItemBox(m_ledger->items(), this);
    lkcbFoodList->setObjectName(QStringLiteral("lkcbFoodList"));
    btnSelectFood = new QPushButton(QStringLiteral("..."), this);
    btnSelectFood->setObjectName(QStringLiteral("btnSelectFood"));
    // Off here and on btnCancel, so that Enter presses neither of them while a value is being
    // entered.
    btnSelectFood->setAutoDefault(false);
    edtQuantity = new QSpinBox(this);
    edtQuantity->setObjectName(QStringLiteral("edtQuantity"));
    // The box starts at 0, so an untouched quantity reaches returnProblem() as 0.
    edtQuantity->setRange(0, 9999);
    edtQuantity->setButtonSymbols(QAbstractSpinBox::NoButtons);
    cbRoomNo = new QComboBox(this);
    cbRoomNo->setObjectName(QStringLiteral("cbRoomNo"));
    cbRoomNo->addItems(lookups.rooms());
    // A combo box selects its first entry when it is filled, so the selection is taken away again
    // and no room looks chosen.
    cbRoomNo->setCurrentIndex(-1);
    edtPrice = new QLineEdit(this);
    edtPrice->setObjectName(QStringLiteral("edtPrice"));
    edtPrice->setReadOnly(true);
    btnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("取消(&X)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);

    auto *form = new QFormLayout;
    auto *who = new QHBoxLayout;
    who->addWidget(edtClerkName, 1);
    who->addWidget(lblHintError);
    form->addRow(QStringLiteral("还酒人:"), who);
    auto *item = new QHBoxLayout;
    item->addWidget(lkcbFoodList, 1);
    item->addWidget(btnSelectFood);
    form->addRow(QStringLiteral("还酒酒水:"), item);
    form->addRow(QStringLiteral("数量:"), edtQuantity);
    form->addRow(QStringLiteral("房台号:"), cbRoomNo);
    form->addRow(QStringLiteral("单价:"), edtPrice);
    LayOutDialog(this, form, {btnOk, btnCancel});

    connect(lkcbFoodList, &JieJiuItemBox::itemChanged, this, &TfrmJieJiuHuanJiu::showPrice);
    connect(btnSelectFood, &QPushButton::clicked, this, &TfrmJieJiuHuanJiu::pickItem);
    connect(btnOk, &QPushButton::clicked, this, &TfrmJieJiuHuanJiu::confirm);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmJieJiuHuanJiu::~TfrmJieJiuHuanJiu() = default;

void TfrmJieJiuHuanJiu::IdentifyCard(const QString &cardNo)
{
    m_lastCard = cardNo;
    QString id, name;
    // An empty number counts as not found without asking the ledger.
    const Lookup found = cardNo.isEmpty() ? Lookup::NotFound : m_ledger->staffByCard(cardNo, &id, &name);
    if (found == Lookup::Failed)
        SayReadFailure(m_sys, BorrowLedger::kStaffReadWhat);
    if (found == Lookup::Found) {
        lblHintError->hide();
        m_staffId = id;
        edtClerkName->setText(name);
        return;
    }
    // An unknown card, a read error and an empty number all end here, so a return cannot be booked
    // on the person identified before. The hint stays hidden for the empty number, as no card was
    // refused.
    m_staffId.clear();
    edtClerkName->clear();
    lblHintError->setVisible(!cardNo.isEmpty());
}

// Turns down the card just read, so a double read does not look the person up twice.
bool TfrmJieJiuHuanJiu::acceptCard(const QString &cardNo)
{
    if (cardNo == m_lastCard)
        return false;
    IdentifyCard(cardNo);
    return true;
}

// Cancelling the picker also empties the item box, so an item chosen earlier does not survive it.
void TfrmJieJiuHuanJiu::pickItem()
{
    TfrmSelectJieJiuItem picker(*m_itemCategories, this);
    if (m_runner.run(picker) == QDialog::Accepted)
        lkcbFoodList->choose(picker.foodNo(), picker.foodName());
    else
        lkcbFoodList->choose({}, {});
}

// Without an item the price is blank, and the ledger is not asked for an empty item number.
void TfrmJieJiuHuanJiu::showPrice()
{
    edtPrice->setText(lkcbFoodList->foodNo().isEmpty()
                          ? QString()
                          : BorrowLedger::priceText(m_ledger->price(lkcbFoodList->foodNo())));
}

void TfrmJieJiuHuanJiu::confirm()
{
    // Person, item and quantity are checked together. A true result means a problem was found, and
    // the dialog stays open with the entries kept.
    if (SayEntryProblem(m_sys.prompter(),
                        BorrowLedger::returnProblem(m_staffId, lkcbFoodList->foodNo(), edtQuantity->value()),
                        lkcbFoodList, edtQuantity))
        return;
    const QString quantity = QString::number(edtQuantity->value());
    if (ShowMsg(m_sys.prompter(),
                QStringLiteral("还酒项目:%1,数量:%2,是否确认还酒?").arg(lkcbFoodList->foodName(), quantity), MsgYesNo)
        == AnswerNo)
        return;
    BorrowLedger::Movement m;
    m.session = m_sys.session();
    m.staffId = m_staffId;
    m.foodNo = lkcbFoodList->foodNo();
    m.foodName = lkcbFoodList->foodName();
    m.quantity = edtQuantity->value();
    qint64 slip = 0;
    QString error;
    Failure failure;
    // The slip id is filled in by giveBack(), so printing has to come after it. A failed print
    // only brings up a message; the booked return is not taken back.
    if (!m_ledger->giveBack(m, &slip, &failure))
        SayFailure(m_sys, failure);
    else if (PrintBorrowSlip(m_sys, false, slip, &error) == ReportPrinter::Outcome::Failed)
        ShowMsg(m_sys.prompter(), error);
    // The accepted result is what makes the calling screen read its grids again.
    accept();
}

} // namespace sw
