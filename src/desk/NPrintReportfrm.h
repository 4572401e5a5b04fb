/*
 * Declares the dialog that shows a module's reports in a grid and sends the chosen one to the
 * printer or the preview.
 */
#pragma once
#include <QDialog>

class QPushButton;

namespace sw {

class DataGrid;
class ModalRunner;
class RecordModel;
class TSysset;

// "报表打印": the reports of a module, printed or previewed.
class TfrmNPrintReport : public QDialog
{
    Q_OBJECT

public:
    TfrmNPrintReport(TSysset &sys, ModalRunner &runner, const QString &module, QWidget *parent = nullptr);

private:
    void run(bool preview);

    TSysset &m_sys;
    ModalRunner &m_runner;
    // Must stay declared before m_reports: the list read writes through its address, and a later
    // default initialiser would overwrite the result.
    bool m_listRead = true;
    RecordModel *m_reports;
    DataGrid *grdReports;
    QPushButton *btnPrint;
    QPushButton *btnPreview;
    QPushButton *btnReturn;
};

} // namespace sw
