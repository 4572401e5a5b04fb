/*
 * Registers a stored-wine card or edits an existing one, depending on m_mode. For an edit,
 * loadCard must succeed before save, because it supplies the m_cardNo under which the card is
 * updated. Members arrive by typed number, search or card chip, and takeMember spreads their data
 * over the boxes and sets m_vipId, the link that is saved. save has the entries checked, then
 * creates or updates the card, and closes the dialog only on success.
 */
#include "deposit/StoreWineMainfrm.h"

#include "app/Sysset.h"
#include "base/Prompter.h"
#include "db/ColumnSizes.h"
#include "deposit/StoreWineTypefrm.h"
#include "deposit/StoreWineTypes.h"
#include "session/FindVipfrm.h"
#include "session/MemberLookup.h"
#include "session/Pickers.h"
#include "session/SelectClerkfrm.h"
#include "storedwine/ChainBranches.h"
#include "ui/ChainWineBox.h"
#include "ui/EnterWalk.h"
#include "ui/Failures.h"
#include "ui/FormButton.h"
#include "ui/ModalRunner.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace sw {

// The window flags ask for a title bar without a close button. The services are borrowed and must
// outlive the dialog.
TfrmStoreWineMain::TfrmStoreWineMain(TSysset &sys, Pickers &pickers, StoreWineTypes &types, StoredWineCards &cards,
                                     ChainBranches &chain, ModalRunner &runner, Mode mode, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_sys(sys)
    , m_pickers(&pickers)
    , m_types(&types)
    , m_cards(&cards)
    , m_chain(&chain)
    , m_runner(runner)
    , m_mode(mode)
{
    setObjectName(QStringLiteral("frmStoreWineMain"));
    setWindowTitle(QStringLiteral("存酒登记卡"));
    // Connects the member centre first when member cards are kept there.
    m_pickers->members.prepare();

    auto line = [this](const char *name, int maxLength, bool masked) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(maxLength);
        if (masked)
            e->setEchoMode(QLineEdit::Password);
        return e;
    };
    edtNo = line("edtNo", column::SWM_No, true);
    edtGuestName = line("edtGuestName", 30, false);
    edtTelNo = line("edtTelNo", 25, true);
    cbStoreType = new QComboBox(this);
    cbStoreType->setObjectName(QStringLiteral("cbStoreType"));
    btnAddStoreWineType = new QToolButton(this);
    btnAddStoreWineType->setObjectName(QStringLiteral("btnAddStoreWineType"));
    btnAddStoreWineType->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    btnAddStoreWineType->setToolTip(QStringLiteral("存酒单分类"));
    edtVipCardNo = line("edtVipCardNo", column::VCM_CardNo, false);
    btnFindVip = new QToolButton(this);
    btnFindVip->setObjectName(QStringLiteral("btnFindVip"));
    btnFindVip->setText(QStringLiteral("…"));
    edtStoreCardID = line("edtStoreCardID", 30, false);
    // Closed to typing: the id is filled from a card, a member or an employee, and emptied with
    // the clear button.
    edtStoreCardID->setEnabled(false);
    btnClear = new QPushButton(QStringLiteral("清除"), this);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    btnSelectClerk = new QPushButton(QStringLiteral("营销卡"), this);
    btnSelectClerk->setObjectName(QStringLiteral("btnSelectClerk"));
    edtStoreCardNo = line("edtStoreCardNo", 25, true);
    edtNote = line("edtNote", 30, false);
    btnOk = new QPushButton(QStringLiteral("&O.确定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("&C.取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // In a dialog, Enter would otherwise press an auto-default button while the user is still
    // moving through the boxes.
    for (QPushButton *b : {btnClear, btnSelectClerk, btnOk, btnCancel})
        b->setAutoDefault(false);
    // save repeats this condition as typedNumber; the two must agree, or a number would be read
    // from a closed box or a typed one ignored.
    edtNo->setEnabled(mode == Mode::NewCard && sys.params.cardNoAutoMode == 0);

    auto row = [this](QWidget *a, QWidget *b, QWidget *c = nullptr) {
        auto *h = new QHBoxLayout;
        h->addWidget(a, 1);
        h->addWidget(b);
        if (c)
            h->addWidget(c);
        return h;
    };
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("登记卡号:"), edtNo);
    form->addRow(QStringLiteral("存酒人:"), edtGuestName);
    form->addRow(QStringLiteral("联系电话:"), edtTelNo);
    form->addRow(QStringLiteral("存酒单分类:"), row(cbStoreType, btnAddStoreWineType));
    form->addRow(QStringLiteral("会员卡号:"), row(edtVipCardNo, btnFindVip));
    form->addRow(QStringLiteral("存酒卡ID:"), row(edtStoreCardID, btnClear, btnSelectClerk));
    form->addRow(QStringLiteral("存酒卡号:"), edtStoreCardNo);
    form->addRow(QStringLiteral("备注:"), edtNote);
    // A member's bottles at the chain's other branches: seen, not touched.
    grpChainWine = new ChainWineBox(this);
    auto *body = new QVBoxLayout;
    body->addLayout(form);
    body->addWidget(grpChainWine, 1);
    LayOutDialog(this, body, {btnOk, btnCancel}, 1);

    // Enter walks the boxes in the bar's order: the card number leads to the
    // member card, the name through the rest to "&O.确定".
    new EnterWalk(this, {edtNo, edtVipCardNo});
    new EnterWalk(this, {edtGuestName, edtTelNo, cbStoreType, edtVipCardNo, edtStoreCardNo, edtNote, btnOk});
    connect(edtVipCardNo, &QLineEdit::editingFinished, this, &TfrmStoreWineMain::memberByNumber);
    connect(btnFindVip, &QToolButton::clicked, this, &TfrmStoreWineMain::findMember);
    connect(btnAddStoreWineType, &QToolButton::clicked, this, &TfrmStoreWineMain::editCategories);
    // Only the card id and card number go; the guest, the member number and m_vipId stay.
    connect(btnClear, &QPushButton::clicked, this, [this] {
        edtStoreCardID->clear();
        edtStoreCardNo->clear();
    });
    connect(btnSelectClerk, &QPushButton::clicked, this, &TfrmStoreWineMain::marketingCard);
    connect(btnOk, &QPushButton::clicked, this, &TfrmStoreWineMain::save);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A new card starts with the first category chosen; loadCard replaces that choice when it
    // fills in an existing card.
    loadCategories(true);
}

TfrmStoreWineMain::~TfrmStoreWineMain() = default;

// Fills the boxes from a stored card. If it can't be read or is gone, the user is told, false is
// returned and nothing in the dialog has changed. Setting the member number by code does not raise
// editingFinished, so no lookup overwrites the stored name and phone.
bool TfrmStoreWineMain::loadCard(const QString &cardNo)
{
    RegistrationCard card;
    if (const Lookup found = m_cards->read(cardNo, &card); found != Lookup::Found) {
        SayLookupFailure(m_sys, found, QStringLiteral("存酒登记卡"), CardGoneText(cardNo));
        return false;
    }
    m_cardNo = card.no;
    m_vipId = card.vipId;
    edtNo->setText(card.no);
    edtGuestName->setText(card.guestName);
    edtTelNo->setText(card.telNo);
    // A category that is no longer in the list gives -1, which leaves the box without a choice.
    cbStoreType->setCurrentIndex(int(m_categoryIds.indexOf(card.storeType)));
    edtVipCardNo->setText(card.vipCardNo);
    edtStoreCardID->setText(card.storeCardId);
    edtStoreCardNo->setText(card.storeCardNo);
    edtNote->setText(card.note);
    return true;
}

// m_categoryIds runs parallel to the box: entry 2 in the box has its id at index 2. Both are
// emptied and filled together, and loadCard and save rely on that match.
void TfrmStoreWineMain::loadCategories(bool selectFirst)
{
    std::unique_ptr<RecordModel> list(StoreWineTypes::newModel(nullptr));
    if (!m_types->load(list.get()))
        SayReadFailure(m_sys, QStringLiteral("存酒单分类"));
    cbStoreType->clear();
    m_categoryIds.clear();
    for (int r = 0; r < list->rowCount(); ++r) {
        m_categoryIds << list->value(r, QStringLiteral("SWT_ID")).toLongLong();
        cbStoreType->addItem(list->text(r, QStringLiteral("SWT_Name")));
    }
    // The -1 has to be set explicitly, since the box selects its first entry by itself while it is
    // being filled.
    cbStoreType->setCurrentIndex(selectFirst && cbStoreType->count() > 0 ? 0 : -1);
}

// Takes over a member's data and lets the member card serve as the wine card too, with its chip
// number as card id. Name and phone typed before are overwritten.
void TfrmStoreWineMain::takeMember(const MemberCard &m, bool fromSwipe)
{
    m_vipId = m.id;
    edtGuestName->setText(m.guestName);
    edtTelNo->setText(m.mobile);
    edtStoreCardID->setText(m.chipNo);
    edtStoreCardNo->setText(m.cardNo);
    // After a lookup by number the box already holds it; after a swipe it still has to be filled.
    if (fromSwipe)
        edtVipCardNo->setText(m.cardNo);
    showChainWine(m.id);
}

void TfrmStoreWineMain::showChainWine(const QString &vipId)
{
    grpChainWine->showHeld(m_chain->heldElsewhere(m_sys.params, vipId));
}

// An empty number and one that isn't found are treated alike: the link to a member is dropped, so
// that the card is not saved under the member found before.
void TfrmStoreWineMain::memberByNumber()
{
    const QString number = edtVipCardNo->text().trimmed();
    MemberCard m;
    if (!number.isEmpty() && m_cards->memberByCardNo(number, &m))
        takeMember(m, false);
    else {
        m_vipId.clear(); // the typed name and phone stay
        showChainWine({});
    }
}

void TfrmStoreWineMain::findMember()
{
    TfrmFindVip lookup(m_sys, m_pickers->members, this);
    if (m_runner.run(lookup) != QDialog::Accepted)
        return;
    edtVipCardNo->setText(lookup.value(QStringLiteral("VCM_CardNo")));
    // Needed because setText does not raise editingFinished.
    memberByNumber();
}

// Takes a card number from outside the boxes. If it is a member's chip, the member is filled in
// and the result is false; otherwise the number becomes the card id as it is and the result is
// true.
bool TfrmStoreWineMain::acceptCard(const QString &cardNo)
{
    MemberCard m;
    if (m_cards->memberByChip(cardNo, &m)) {
        takeMember(m, true);
        return false;
    }
    edtStoreCardID->setText(cardNo);
    return true;
}

// Puts an employee in the guest's place, with name, card id and staff number. Cancelling the
// picker changes nothing.
void TfrmStoreWineMain::marketingCard()
{
    TfrmSelectClerk picker(m_sys, m_pickers->staff, this);
    picker.LoadStaffList({0, 3, 4});
    if (m_runner.run(picker) != QDialog::Accepted)
        return;
    // The second category is chosen if there is one; with a single category the current choice
    // stays.
    if (cbStoreType->count() > 1)
        cbStoreType->setCurrentIndex(1);
    edtGuestName->setText(picker.clerkName());
    edtStoreCardID->setText(picker.cardId());
    edtStoreCardNo->setText(picker.clerkNo());
}

void TfrmStoreWineMain::editCategories()
{
    TfrmStoreWineType categories(m_sys, *m_types, this);
    m_runner.run(categories);
    // Reloaded without a choice, so the user has to pick a category again after editing them.
    loadCategories(false);
}

void TfrmStoreWineMain::save()
{
    const bool typedNumber = m_mode == Mode::NewCard && m_sys.params.cardNoAutoMode == 0;
    RegistrationCard card;
    // An edit keeps the loaded number, whatever the box shows. A new card takes the typed one when
    // cardNoAutoMode is 0, and is otherwise passed on without a number, which create then returns.
    card.no = m_mode == Mode::Edit ? m_cardNo : (typedNumber ? edtNo->text().trimmed() : QString());
    card.guestName = edtGuestName->text();
    card.telNo = edtTelNo->text();
    // With nothing chosen the index is -1 and value() gives 0. That alone can't be told from a
    // real id, so saveProblem is also told whether a category is selected.
    card.storeType = m_categoryIds.value(cbStoreType->currentIndex());
    card.storeCardId = edtStoreCardID->text().trimmed();
    card.storeCardNo = edtStoreCardNo->text();
    card.vipId = m_vipId;
    card.vipCardNo = edtVipCardNo->text();
    card.note = edtNote->text();
    const QString problem
        = m_cards->saveProblem(card, typedNumber, cbStoreType->currentIndex() >= 0, m_mode == Mode::Edit);
    if (!problem.isEmpty()) {
        ShowMsg(m_sys.prompter(), problem);
        return;
    }
    const Session session = m_sys.session();
    if (m_mode == Mode::NewCard) {
        // An empty result means the card was not created. As after a failed update, the dialog
        // stays open with the entries intact for another try.
        const QString no = m_cards->create(session, card);
        if (no.isEmpty()) {
            SaySaveFailure(m_sys);
            return;
        }
        m_cardNo = no;
    } else if (!m_cards->update(session, card)) {
        SaySaveFailure(m_sys);
        return;
    }
    accept();
}

} // namespace sw
