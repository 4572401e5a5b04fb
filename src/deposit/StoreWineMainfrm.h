#pragma once
#include "deposit/StoredWineCards.h"
#include "ui/CardSink.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace sw {

class ChainBranches;
class ChainWineBox;
class ModalRunner;
struct Pickers;
class RecordModel;
class StoreWineTypes;
class TSysset;

// "存酒登记卡": makes a registration card or edits its guest, from typed
// data, a member card (typed, looked up or swiped) or a marketing staff
// member's own card.
class TfrmStoreWineMain : public QDialog, public CardSink
{
    Q_OBJECT

public:
    enum class Mode { NewCard, Edit };
    TfrmStoreWineMain(TSysset &sys, Pickers &pickers, StoreWineTypes &types, StoredWineCards &cards,
                      ChainBranches &chain, ModalRunner &runner, Mode mode, QWidget *parent = nullptr);
    ~TfrmStoreWineMain() override;

    // Edit mode: the card to edit (its current values fill the boxes).
    bool loadCard(const QString &cardNo);
    // After OK: the card's number.
    QString cardNo() const { return m_cardNo; }

    // A member card fills the guest (no beep); any other card only binds
    // the physical card, and the reader beeps.
    bool acceptCard(const QString &cardNo) override;

private:
    void loadCategories(bool selectFirst);
    void takeMember(const MemberCard &m, bool fromSwipe);
    // The member's bottles at the chain's other branches, read only.
    void showChainWine(const QString &vipId);
    void memberByNumber();
    void findMember();
    void marketingCard();
    void editCategories();
    void save();

    TSysset &m_sys;
    Pickers *m_pickers;
    StoreWineTypes *m_types;
    StoredWineCards *m_cards;
    ChainBranches *m_chain;
    ModalRunner &m_runner;
    Mode m_mode;
    QString m_cardNo;
    QString m_vipId;
    QList<qint64> m_categoryIds;

    QLineEdit *edtNo;
    QLineEdit *edtGuestName;
    QLineEdit *edtTelNo;
    QComboBox *cbStoreType;
    QToolButton *btnAddStoreWineType;
    QLineEdit *edtVipCardNo;
    QToolButton *btnFindVip;
    QLineEdit *edtStoreCardID;
    QPushButton *btnClear;
    QPushButton *btnSelectClerk;
    QLineEdit *edtStoreCardNo;
    QLineEdit *edtNote;
    ChainWineBox *grpChainWine;
    QPushButton *btnOk;
    QPushButton *btnCancel;
};

} // namespace sw
