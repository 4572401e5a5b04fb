#pragma once
#include <QDialog>

#include <memory>

class QComboBox;
class QDateEdit;
class QSortFilterProxyModel;

namespace sw {

class DataGrid;
class DrinkChoice;
class ModalRunner;
struct Pickers;
class RecordModel;
class StoredWineDetailQuery;
class StoredWineTotals;
class TSysset;
class VenueLookups;

// "存酒汇总查询": per item, the movement of stored wine over a date range,
// whole and opened bottles apart, for all bars or one.
class TfrmQueryStoreWineTotal : public QDialog
{
    Q_OBJECT

public:
    TfrmQueryStoreWineTotal(TSysset &sys, Pickers &pickers, StoredWineTotals &service, StoredWineDetailQuery &lists,
                            VenueLookups &lookups, ModalRunner &runner, QWidget *parent = nullptr);
    ~TfrmQueryStoreWineTotal() override;

    void Query();
    bool exportTo(const QString &path, QString *error, QString *savedAs = nullptr);

private:
    void reset();
    void exportAsked();

    TSysset &m_sys;
    Pickers *m_pickers;
    ModalRunner &m_runner;
    StoredWineTotals *m_service;

    RecordModel *m_rows;
    QSortFilterProxyModel *m_sorted;
    QDateEdit *dtBeginDate, *dtEndDate;
    DrinkChoice *m_drink;
    QComboBox *cbFoodType, *cbPrintSet;
    DataGrid *grdTotals;
};

} // namespace sw
