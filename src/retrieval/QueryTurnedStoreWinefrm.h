#pragma once
#include <QDialog>

#include <memory>

class QStandardItemModel;

namespace sw {

class Confiscation;
class DataGrid;
class RecordModel;
class TSysset;

// "充公查询": confiscated lines by confiscation date, exported to a workbook.
class TfrmQueryTurnedStoreWine : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmQueryTurnedStoreWine(TSysset &sys, Confiscation &service, QWidget *parent = nullptr);
    ~TfrmQueryTurnedStoreWine() override;

    // The detail grid as shown, into an .xls file.
    bool exportTo(const QString &path, QString *error, QString *savedAs = nullptr);

private:
    void dateChanged();
    void exportAsked();

    TSysset &m_sys;
    Confiscation *m_service;
    QStandardItemModel *m_dates;
    RecordModel *m_rows;
    DataGrid *grdDates;
    DataGrid *grdDetail;
};

} // namespace sw
