#pragma once
#include "deposit/DepositConfirmation.h"
#include "ui/CardSink.h"

#include <QDialog>
#include <QUrl>

#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QPushButton;
class QSpinBox;

namespace sw {

class BottleLineBoxes;
class DataGrid;
class DepositService;
class HttpGetter;
class ModalRunner;
struct Pickers;
class RecordModel;
class TSysset;

// "确认存酒": a deposit a guest sent by WeChat or staff sent from a room,
// checked against the bottles at the bar (with the guest's photo of them),
// corrected, and confirmed into the stored wine.
class TfrmSaveStoreWineTmp : public QDialog, public CardSink
{
    Q_OBJECT

public:
    // http: for the member extension of the card of a corrected line.
    TfrmSaveStoreWineTmp(TSysset &sys, Pickers &pickers, DepositConfirmation &service, DepositService &depositService,
                         ModalRunner &runner, HttpGetter &http, QWidget *parent = nullptr);
    ~TfrmSaveStoreWineTmp() override;

    // The request of the queue row: its group (0 for a lone line) and id.
    // The photo is asked for and shown when it arrives.
    bool Load(int group, qint64 rowId);
    // The address the photo was asked from; empty when there is none.
    QUrl photoUrl() const { return m_photoUrl; }
    bool hasPhoto() const;

    // A staff card: the staff member confirming (when the venue asks for one).
    bool acceptCard(const QString &cardNo) override;

signals:
    void photoArrived();

private:
    void fetchPhoto();
    void showList();
    void showCurrent();
    void resetEditor();
    void pickDrink();
    void newLine();
    void saveLine();
    void deleteLine();
    void confirm();

    TSysset &m_sys;
    Pickers *m_pickers;
    DepositService *m_deposit;
    ModalRunner &m_runner;
    HttpGetter &m_http;
    DepositConfirmation *m_service;
    QNetworkAccessManager *m_net;
    QUrl m_photoUrl;
    SubmittedHeader m_header;
    QList<SubmittedLine> m_lines;
    QStringList m_deleted;
    int m_group = 0;
    QString m_swipedNo;
    QString m_lastCard;
    StorableDrink m_drink;
    bool m_newLine = true;

    RecordModel *m_list;
    QLineEdit *edtGuestName;
    QLineEdit *edtPhone;
    QLineEdit *edtSWM_No;
    QLabel *imgFood;
    DataGrid *dbgrdhDanJuMingXi;
    QLineEdit *edtStoreClerk;
    QLineEdit *edtStoreRoomNo;
    BottleLineBoxes *m_line;
    QCheckBox *cbReceiveHintMsgBeforeDays7;
    QCheckBox *cbReceiveHintMsgBeforeDays3;
    QSpinBox *nedtReceiveHintBeginTime;
    QSpinBox *nedtReceiveHintEndTime;
    QLabel *lblConfirmStoreClerk;
    QLineEdit *edtConfirmStoreClerk;
    QPushButton *btnOk;
    QPushButton *btnReturn;
};

} // namespace sw
