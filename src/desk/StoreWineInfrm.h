#pragma once
#include "ui/CardSink.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace sw {

class CardRegister;
class DataGrid;
struct DeskServices;
class LineView;
class ModalRunner;
class NetworkHttpGetter;
class RecordModel;
class TSysset;

// "存取酒管理": the register-mode desk. Cards above (found, made, edited,
// deleted, reprinted, written off), the current card's bottle lines below
// (deposited, edited, cancelled, given back, reprinted, their expiry moved,
// totalled). Every change is written at once; the screen keeps only lists.
class TfrmStoreWineIn : public QDialog, public CardSink
{
    Q_OBJECT

public:
    TfrmStoreWineIn(TSysset &sys, DeskServices &services, ModalRunner &runner, QWidget *parent = nullptr);
    ~TfrmStoreWineIn() override;

    // A card read: the card bound to it becomes current.
    bool acceptCard(const QString &cardNo) override;

private:
    void loadCards(const QString &current);
    void loadLines();
    void search();
    QString currentCard() const;
    int currentLine() const;
    void updateButtons();
    void newCard();
    void editCard();
    void deleteCard();
    void reprintCard();
    void deposit();
    void editLine();
    void reprintLine();
    void viewHistory();
    void writeOff();
    void cancelLine();
    void retrieve();
    void changeExpiry();
    void viewTotals();
    void toggleTick(const QModelIndex &index);
    void selectLine(qint64 lineId);
    qint64 lineId(int row) const;
    // Neither cancelled, confiscated nor taken.
    bool isStored(int row) const;
    bool eventFilter(QObject *watched, QEvent *event) override;

    TSysset &m_sys;
    DeskServices *m_services;
    ModalRunner &m_runner;
    std::unique_ptr<NetworkHttpGetter> m_http;
    CardRegister *m_register;
    RecordModel *m_cards;
    RecordModel *m_lines;
    LineView *m_lineView;

    QLineEdit *edtGuestName;
    QLineEdit *edtNo;
    QLineEdit *edtVipCardNo;
    QLineEdit *edtPhone;
    QLabel *lblCardCount;
    DataGrid *grdStoreWineMain;
    DataGrid *grdStoreWineList;
    QPushButton *btnKaiKa, *btnModifyMain, *btnDeleteMain, *btnReprint, *btnWriteOff;
    QPushButton *btnStoreWine, *btnModify, *btnCancel, *btnResume, *btnPrint, *btnModifyEndDate, *btnViewTotal;
    QPushButton *btnHistory;
    QCheckBox *cbResumed;
    QSpinBox *edtYiQuDays;
    QCheckBox *cbGuoQi;
    QPushButton *btnReturn;
};

} // namespace sw
