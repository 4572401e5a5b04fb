#pragma once
#include "storedwine/ChainTransfers.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace sw {

class TSysset;

// "分店调拨": a member's bottles sent to another branch of the chain, the
// transfers this branch sent (cancelled while not received, their slip
// printed again), and transfers from other branches received by number.
class TfrmStoreWineTransfer : public QDialog
{
    Q_OBJECT

public:
    TfrmStoreWineTransfer(TSysset &sys, ChainTransfers &transfers, QWidget *parent = nullptr);

    // Opens on the card's lines, ready to send (from the card editor).
    void showCard(const QString &cardNo);

private:
    void findCard();
    void showCardLines(bool tellWhyNone);
    void send();
    void cancelSelected();
    void reprintSelected();
    void receive();
    void loadSent();
    void loadBranches();
    QString selectedTransfer() const;
    bool printSlip(const QString &no);

    TSysset &m_sys;
    ChainTransfers &m_transfers;
    Failure m_branchesUnread; // why the branches to send to could not be read
    QString m_cardNo;
    QList<ChainTransfers::Line> m_lines;

    QTabWidget *tabTransfer;
    QLineEdit *edtCardNo;
    QPushButton *btnFindCard;
    QTableWidget *grdCardLines;
    QComboBox *cmbToBranch;
    QLineEdit *edtSendClerk;
    QPushButton *btnSend;
    QTableWidget *grdSent;
    QPushButton *btnCancelTransfer;
    QPushButton *btnReprint;
    QLineEdit *edtTransferNo;
    QLineEdit *edtReceiver;
    QPushButton *btnReceive;
    QLabel *lblReceived;
    QTableWidget *grdReceived;
    QPushButton *btnClose;
};

} // namespace sw
