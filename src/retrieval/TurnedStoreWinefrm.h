/*
 * Declares a dialog that pairs search filters with a candidate grid; the record model and tick
 * column are kept as members, so the class's methods share one set of rows.
 */
#pragma once
#include <QDialog>

#include <memory>

class QComboBox;
class QDateEdit;
class QDoubleSpinBox;

namespace sw {

class Confiscation;
class DataGrid;
class RecordModel;
class TSysset;
class TickColumn;
class VenueLookups;

// "存酒充公": expired lines found by date, bar and bottle state, ticked,
// and confiscated.
class TfrmTurnedStoreWine : public QDialog
{
    Q_OBJECT

public:
    TfrmTurnedStoreWine(TSysset &sys, Confiscation &service, VenueLookups &lookups, QWidget *parent = nullptr);
    ~TfrmTurnedStoreWine() override;

    void Query();

private:
    void flagChanged();
    void confiscate();

    // Held by reference, so the object passed in must outlive the dialog.
    TSysset &m_sys;
    Confiscation *m_service;
    RecordModel *m_candidates;
    TickColumn *m_ticks;

    QDateEdit *dtEndDate;
    QComboBox *cbOpenedFlag;
    QDoubleSpinBox *nedtSpareQuantity_Min;
    QDoubleSpinBox *nedtSpareQuantity_Max;
    QComboBox *cbPrintSet;
    DataGrid *grdCandidates;
};

} // namespace sw
