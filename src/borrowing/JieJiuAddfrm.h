#pragma once
#include "borrowing/BorrowLedger.h"
#include "ui/CardSink.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace sw {

class BorrowCategories;
class JieJiuItemBox;
class ModalRunner;
struct Pickers;
class TSysset;

// "借酒录入": a marketing staff member takes units of one item for a room
// he booked today; over his limits a manager's card is needed.
class TfrmJieJiuAdd : public QDialog, public CardSink
{
    Q_OBJECT

public:
    TfrmJieJiuAdd(TSysset &sys, Pickers &pickers, BorrowCategories &categories, BorrowLedger &ledger,
                  ModalRunner &runner, const QString &hostName, QWidget *parent = nullptr);
    ~TfrmJieJiuAdd() override;

    // The borrower by staff card, or by id (borrowing without the card).
    void IdentifyCard(const QString &cardNo);
    void IdentifyStaff(const QString &staffId);
    // Borrowing without the card: who allowed it, and the ledger's label.
    void setNoCardAuthorizer(const QString &name, const QString &label);

    bool acceptCard(const QString &cardNo) override;
    bool yieldsToAuthorization() const override { return true; }

private:
    void identify(const QString &cardNo, const QString &staffId);
    void roomChosen();
    void pickItem();
    void computeLimits();
    void confirm();

    TSysset &m_sys;
    Pickers *m_pickers;
    BorrowCategories *m_itemCategories;
    ModalRunner &m_runner;
    QString m_hostName;
    BorrowLedger *m_ledger;
    QString m_staffId;
    QString m_lastCard;
    QString m_occupancy;
    QString m_noCardAuthorizer;
    BorrowExcess m_excess;

    QLineEdit *edtClerkName;
    QLabel *lblHintError;
    QLabel *lblNoCardAuthClerk;
    JieJiuItemBox *lkcbFoodList;
    QPushButton *btnSelectFood;
    QLineEdit *edtPrice;
    QSpinBox *edtQuantity;
    QLineEdit *edtDayOver;
    QLineEdit *edtMonthOver;
    QComboBox *cbRoomNo;
    QPushButton *btnOk;
    QPushButton *btnCancel;
};

} // namespace sw
