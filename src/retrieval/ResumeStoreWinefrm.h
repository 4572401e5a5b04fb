#pragma once
#include "retrieval/RetrievalService.h"
#include "ui/CardSink.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace sw {

class DataGrid;
class HttpGetter;
class ModalRunner;
struct Pickers;
class RecordModel;
class TSysset;
class VenueLookups;

// "取酒": gives chosen bottle lines of a registration card back to the guest;
// bottles of a whole-bottle line may be kept back as a new line.
class TfrmResumeStoreWine : public QDialog, public CardSink
{
    Q_OBJECT

public:
    // http: for the member extension of the card's continued bottles.
    TfrmResumeStoreWine(TSysset &sys, Pickers &pickers, RetrievalService &service, VenueLookups &lookups,
                        ModalRunner &runner, HttpGetter &http, QWidget *parent = nullptr);
    ~TfrmResumeStoreWine() override;

    void setCard(const QString &cardNo) { m_cardNo = cardNo; }
    // The lines to give back; false when they could not be read.
    bool Load(const QList<qint64> &lineIds);
    // A room request fills these in.
    void setRoom(const QString &roomNo);
    void setClerkName(const QString &name);
    // A guest asked for some of a line's bottles: the rest stay as a
    // continued deposit, saved at once where wine numbers are automatic;
    // otherwise the count waits for the new number and "保存明细".
    void askFor(qint64 lineId, int bottles);
    // The room's request this carries out, marked executed with the retrieval.
    void setRequest(int callId) { m_callId = callId; }

    // A staff card: the retrieving staff member.
    bool acceptCard(const QString &cardNo) override;

private:
    void showRows();
    void rowChanged();
    void pickStaff();
    void saveChange();
    void confirm();

    int m_callId = 0;
    TSysset &m_sys;
    Pickers *m_pickers;
    VenueLookups *m_lookups;
    ModalRunner &m_runner;
    HttpGetter &m_http;
    RetrievalService *m_service;
    QString m_cardNo;
    QString m_clerkNo;
    QString m_lastCard;
    QList<RetrievalLine> m_lines;

    RecordModel *m_rows;
    QComboBox *cbResumeRoomNo;
    QLineEdit *edtResumeNote;
    QLineEdit *edtResumeClerk;
    QPushButton *btnSelectClerk;
    DataGrid *dbgrdhDanJuMingXi;
    QSpinBox *edtContinueStoreQuantity;
    QGroupBox *gbNew;
    QLineEdit *edtStoreWineNo;
    QPushButton *btnBaoCunMingxi;
    QLineEdit *edtGuestName;
    QLineEdit *edtPhone;
    QLineEdit *edtSWM_No;
    QPushButton *btnOk;
    QPushButton *btnExit;
};

} // namespace sw
