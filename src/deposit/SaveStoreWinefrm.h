#pragma once
#include "deposit/DepositService.h"
#include "ui/CardSink.h"

#include <QDialog>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace sw {

class BottleLineBoxes;
class DataGrid;
class HttpGetter;
class ModalRunner;
struct Pickers;
class RecordModel;
class TSysset;
class VenueLookups;

// "存酒": puts bottle lines on a registration card (collected in a list,
// written by one final save with notices, SMS and the slip), or edits one
// stored line.
class TfrmSaveStoreWine : public QDialog, public CardSink
{
    Q_OBJECT

public:
    enum class Mode { NewLines, Edit };
    // http: for the member extension of a WeChat guest's card.
    TfrmSaveStoreWine(TSysset &sys, Pickers &pickers, DepositService &service, VenueLookups &lookups,
                      ModalRunner &runner, HttpGetter &http, Mode mode, QWidget *parent = nullptr);
    ~TfrmSaveStoreWine() override;

    void setCard(const QString &cardNo) { m_cardNo = cardNo; }
    bool setLine(qint64 lineId);
    // After OK: the first line written (new lines) or the line edited.
    qint64 lineId() const { return m_lineId; }

    // A staff card: the depositing staff member (the reader beeps).
    bool acceptCard(const QString &cardNo) override;
    // Closing (X, Esc, "返回") with lines not yet saved asks first.
    void reject() override;

private:
    void reset();
    void drinkChosen();
    void pickDrink();
    void pickStaff();
    void showListed();
    bool validate();
    // Nothing when the member extension could not be read (and said so).
    std::optional<DepositLine> lineFromBoxes(const QString &wineNo);
    DepositCommon common() const;
    void saveLine();
    void deleteLine();
    void finalSave();
    void showList();

    TSysset &m_sys;
    Pickers *m_pickers;
    ModalRunner &m_runner;
    HttpGetter &m_http;
    Mode m_mode;
    DepositService *m_service;
    QString m_cardNo;
    qint64 m_lineId = 0;
    QString m_lastCard;
    QString m_staffNo;
    StorableDrink m_drink;
    QList<StorableDrink> m_drinks;
    QList<DepositLine> m_lines;
    int m_editing = -1; // the listed line in the editor, -1: a new one

    RecordModel *m_list;
    DataGrid *dbgrdhDanJuMingXi;
    QLineEdit *edtStoreWineNo;
    BottleLineBoxes *m_line;
    QLineEdit *edtNote;
    QLineEdit *edtStoreClerk;
    QPushButton *btnSelectClerk;
    QComboBox *cbRoomNo;
    QCheckBox *cbReceiveHintMsgBeforeDays7;
    QCheckBox *cbReceiveHintMsgBeforeDays3;
    QSpinBox *nedtReceiveHintBeginTime;
    QSpinBox *nedtReceiveHintEndTime;
    QPushButton *btnOk;
    QPushButton *btnReturn;
};

} // namespace sw
