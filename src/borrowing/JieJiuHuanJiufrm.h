/*
 * Declares a dialog that is also a card sink: a card number enters through acceptCard or
 * IdentifyCard, while item, quantity, room and price sit in its own boxes.
 */
#pragma once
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
class BorrowLedger;
class JieJiuItemBox;
class ModalRunner;
class TSysset;
class VenueLookups;

// "还酒录入": a staff member brings back units of a borrowable item.
class TfrmJieJiuHuanJiu : public QDialog, public CardSink
{
    Q_OBJECT

public:
    TfrmJieJiuHuanJiu(TSysset &sys, BorrowCategories &categories, BorrowLedger &ledger, VenueLookups &lookups,
                      ModalRunner &runner, QWidget *parent = nullptr);
    ~TfrmJieJiuHuanJiu() override;

    void IdentifyCard(const QString &cardNo);
    bool acceptCard(const QString &cardNo) override;
    bool yieldsToAuthorization() const override { return true; }

private:
    void pickItem();
    void showPrice();
    void confirm();

    // The system object and the runner are kept as references, the categories and the ledger as
    // plain pointers. The dialog owns none of these four, so the caller must keep them alive for
    // as long as it is open.
    TSysset &m_sys;
    BorrowCategories *m_itemCategories;
    ModalRunner &m_runner;
    BorrowLedger *m_ledger;
    QString m_staffId;
    QString m_lastCard;

    QLineEdit *edtClerkName;
    QLabel *lblHintError;
    JieJiuItemBox *lkcbFoodList;
    QPushButton *btnSelectFood;
    QSpinBox *edtQuantity;
    QComboBox *cbRoomNo;
    QLineEdit *edtPrice;
    QPushButton *btnOk;
    QPushButton *btnCancel;
};

} // namespace sw
