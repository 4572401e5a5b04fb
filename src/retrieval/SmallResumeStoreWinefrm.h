/*
 * Declares a dialog that takes a card number, has room, line counts and drinks set through plain
 * calls, and ends in confirm. The dialog owns one CardRetrieval and borrows the other objects it
 * is constructed with, so those have to outlive it. Two item models, one for lines and one for
 * drinks, are kept beside the widgets.
 */
#pragma once
#include "db/Lookup.h"
#include "retrieval/CardRetrieval.h"
#include "retrieval/VisibleRetrieval.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStandardItemModel;

namespace sw {

class DataGrid;
class HttpGetter;
class ModalRunner;
struct Pickers;
class TSysset;
class VisibleCardDeposit;

// "取酒": a visible card emptied in one go; bottles taken, kept on a new
// card, or exchanged for drinks billed to the room.
class TfrmSmallResumeStoreWine : public QDialog
{
    Q_OBJECT

public:
    TfrmSmallResumeStoreWine(TSysset &sys, Pickers &pickers, VisibleRetrieval &service, VisibleCardDeposit &deposit,
                             ModalRunner &runner, HttpGetter &http, QWidget *parent = nullptr);
    ~TfrmSmallResumeStoreWine() override;

    Lookup Load(const QString &cardNo);

    // The steps the buttons run, for the tests.
    bool chooseRoom(const QString &roomNo);
    // Goes straight to the retrieval object with no null test, so m_retrieval has to be filled
    // before the first call.
    void setRequest(int callId) { m_retrieval->setRequest(callId); }
    void setCounts(int row, int kept, int exchanged);
    void addDrink(const QString &foodNo, int count);
    void confirm();

private:
    void roomChanged();
    void rowChanged();
    void saveChange();
    void deleteDrink();
    void pickClerk();
    void showLines();
    void showDrinks();

    TSysset &m_sys;
    Pickers *m_pickers;
    VisibleCardDeposit *m_deposit;
    ModalRunner &m_runner;
    HttpGetter &m_http;
    VisibleRetrieval *m_service;
    // The include above makes this type complete, which the inline setRequest needs; a forward
    // declaration would not do.
    std::unique_ptr<CardRetrieval> m_retrieval;

    QLineEdit *edtStoreWineMainNo, *edtOldSWMNO, *edtGuestName, *edtTelNo, *edtVipCardNo, *edtStoreType, *edtStoreClerk,
        *edtStoreRoomNo, *edtStoreNote, *edtResumeClerk, *edtResumeNote;
    QComboBox *lkcbRoomNo, *lkcbExFood;
    QSpinBox *edtContinueStoreQuantity, *edtExchangeQuantity, *edtExCount;
    QStandardItemModel *m_lineRows, *m_drinkRows;
    DataGrid *dbgridStoreWine, *grddbvExchange;
};

} // namespace sw
