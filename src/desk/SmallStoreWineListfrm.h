#pragma once
#include "desk/VisibleCardList.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace sw {

class ChainWineBox;
class DataGrid;
struct DeskServices;
class ModalRunner;
class TSysset;

// "存取酒管理": the bar's list of visible cards and their lines, the way to
// deposit, find, cancel and give back a card's wine.
class TfrmSmallStoreWineList : public QDialog
{
    Q_OBJECT

public:
    TfrmSmallStoreWineList(TSysset &sys, DeskServices &services, ModalRunner &runner, QWidget *parent = nullptr);
    ~TfrmSmallStoreWineList() override;

    // Replaces the retrieval screen (tests); true when it was done.
    using Retrieval = std::function<bool(const QString &cardNo)>;
    void setRetrieval(Retrieval retrieval) { m_retrieval = std::move(retrieval); }

    void reloadCards(const QString &moveTo = {});
    bool moveToCard(const QString &cardNo);
    QString currentCard() const;
    void readCard();
    void retrieveWithoutCard();
    void barcodeEntered();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applySearch(bool byPhone);
    void cardChanged();
    void lineChanged();
    void reloadLines(qint64 currentLine = 0);
    void deposit();
    void cancelCard();
    void view();
    void changeExpiry();
    void ejectCard();
    // The current card handed out again: a card face or slip that failed
    // after its card was written.
    void reprintCard();
    bool openRetrieval(const QString &cardNo);
    void backToBarcode();

    TSysset &m_sys;
    DeskServices *m_services;
    ModalRunner &m_runner;
    VisibleCardList *m_service;
    Retrieval m_retrieval;
    VisibleCardSearch m_search;

    RecordModel *m_cards, *m_lines;
    QAbstractItemModel *m_lineTones;
    QLineEdit *edtGuestName, *edtNo, *edtVipCardNo, *edtTiaoXingMa, *edtOldNo, *edtMobileNo;
    QCheckBox *cbIfShowAll, *cbResumed;
    QLabel *lblCardCount;
    DataGrid *grddbvStoreWineMainList, *grddbvStoreWine;
    ChainWineBox *grpChainWine;
    QPushButton *btnStoreWine, *btnCancelStoreWine, *btnResume, *btnViewStore, *btnModifyEndDate, *btnReadCard,
        *btnOutCard, *btnReprintCard;
};

} // namespace sw
