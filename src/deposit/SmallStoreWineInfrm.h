#pragma once
#include "storedwine/VisibleCardDeposit.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStandardItemModel;

namespace sw {

class BottleLineBoxes;
class CardHandOut;
class DataGrid;
class ModalRunner;
struct Pickers;
class StoreWineTypes;
class TSysset;
class VenueLookups;

// "存酒单": a new visible card with all its lines, saved in one go, then
// handed out as a printed card face or a paper slip.
class TfrmSmallStoreWineIn : public QDialog
{
    Q_OBJECT

public:
    TfrmSmallStoreWineIn(TSysset &sys, Pickers &pickers, VisibleCardDeposit &service, VenueLookups &lookups,
                         StoreWineTypes &types, ModalRunner &runner, QWidget *parent = nullptr);
    ~TfrmSmallStoreWineIn() override;

    QString cardNo() const { return m_cardNo; }

    // The steps the buttons run, for the tests.
    void chooseDrink(const StorableDrink &drink);
    void saveLine();
    void saveCard();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void memberByNumber();
    void findMember();
    void roomLeft();
    void pickClerk();
    void pickSales();
    void pickDrink();
    bool takeTypedCode(bool sayUnknown);
    // The expiry the drink (and, withMembership, the member) gives.
    void proposeEnd(bool withMembership);
    void showRow();
    void deleteLine();
    void editCategories();
    void loadCategories();
    void resetEditor();
    void refreshLines();

    TSysset &m_sys;
    Pickers *m_pickers;
    StoreWineTypes *m_types;
    VenueLookups *m_lookups;
    ModalRunner &m_runner;
    VisibleCardDeposit *m_service;
    std::unique_ptr<CardHandOut> m_handOut;
    QString m_cardNo;
    bool m_saved = false;
    VisibleMember m_member;
    StorableDrink m_drink;
    QList<StorableDrink> m_drinks; // read when a code is first typed
    QString m_typedCode; // typed into the drink box, not yet taken
    int m_editing = -1; // the listed line being edited; -1: a new line
    QList<VisibleLine> m_lines;
    QDate m_today;

    QLineEdit *edtStoreWineMainNo, *edtGuestName, *edtTelNo, *edtVipCardNo, *edtStoreClerk, *edtYWTelNo, *edtNote,
        *edtFoodName;
    QComboBox *cbStoreType, *cbRoomNo, *cbOpenedFlag;
    QCheckBox *cbReceiveHintMsgBeforeDays7, *cbReceiveHintMsgBeforeDays3;
    QSpinBox *nedtReceiveHintBeginTime, *nedtReceiveHintEndTime, *nedtQuantity;
    BottleLineBoxes *m_line;
    QDateEdit *dtEndDate;
    QStandardItemModel *m_rows;
    DataGrid *grdDanJuMingXi;
};

} // namespace sw
