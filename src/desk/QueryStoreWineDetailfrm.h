/*
 * Declares the dialog that searches stored-wine lines; its widgets and models are plain pointers,
 * so forward declarations are enough here and the full types are needed only where the members are
 * defined.
 */
#pragma once
#include <QDialog>

#include <memory>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace sw {

class DataGrid;
struct DeskServices;
class DetailTones;
class DrinkChoice;
class ModalRunner;
class RecordModel;
class StoredWineDetailQuery;
class TSysset;

// "存酒明细查询": stored-wine lines by dates, bars, item, card, guest and
// state, coloured by state, exported, with the card view and the expiry
// change at hand.
class TfrmQueryStoreWineDetail : public QDialog
{
    Q_OBJECT

public:
    TfrmQueryStoreWineDetail(TSysset &sys, DeskServices &services, ModalRunner &runner, QWidget *parent = nullptr);
    ~TfrmQueryStoreWineDetail() override;

    void Query();
    bool exportTo(const QString &path, QString *error, QString *savedAs = nullptr);

private:
    // current is the SW_ID to select again afterwards; 0 selects the first row.
    void reload(qint64 current);
    void view();
    void changeExpiry();
    void exportAsked();

    TSysset &m_sys;
    DeskServices *m_services;
    ModalRunner &m_runner;
    StoredWineDetailQuery *m_service;
    // False until the first Query(): the opening list ignores the filter boxes.
    bool m_filtered = false;

    // Keep m_rows declared before m_tones: members are initialized in this order, and the proxy is
    // constructed from m_rows.
    RecordModel *m_rows;
    DetailTones *m_tones;
    QDateEdit *dtStoreBeginDate, *dtStoreEndDate, *dtResumeBeginDate, *dtResumeEndDate;
    QComboBox *cbStorePrintSet, *cbResumePrintSet, *cbFoodType, *cbStoreType;
    DrinkChoice *m_drink;
    QLineEdit *edtGuestName, *edtRegistCardNo, *edtSW_No, *edtStoreClerk;
    QRadioButton *rbStateAll, *rbStateResumed, *rbStateEnded, *rbStateStored;
    QRadioButton *rbBottleAll, *rbBottleWhole, *rbBottleOpened;
    QPushButton *btnModifyEndDate;
    DataGrid *grdDetail;
};

} // namespace sw
