/*
 * Shows confiscated wine in two linked grids, dates on the left and the records of the current
 * date on the right, and exports the right one to a workbook. The service supplies both: the dates
 * are read once while the dialog is built, and a move to another date reloads the detail model.
 * Export works from the detail grid, so it covers the date loaded last.
 */
#include "retrieval/QueryTurnedStoreWinefrm.h"

#include "app/Sysset.h"
#include "base/Prompter.h"
#include "db/RecordModel.h"
#include "retrieval/Confiscation.h"
#include "ui/DataGrid.h"
#include "ui/Failures.h"
#include "ui/GridExport.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace sw {

TfrmQueryTurnedStoreWine::TfrmQueryTurnedStoreWine(TSysset &sys, Confiscation &service, QWidget *parent)
    : QDialog(parent)
    , m_sys(sys)
    , m_service(&service)
    , m_dates(new QStandardItemModel(0, 1, this))
    , m_rows(Confiscation::newHistoryModel(this))
{
    setObjectName(QStringLiteral("frmQueryTurnedStoreWine"));
    setWindowTitle(QStringLiteral("充公存酒查询"));
    resize(1000, 560);
    m_dates->setHorizontalHeaderLabels({QStringLiteral("充公日期")});
    grdDates = new DataGrid(this);
    grdDates->setObjectName(QStringLiteral("grdDates"));
    grdDates->setEmptyText(QStringLiteral("无充公信息"));
    grdDates->setModel(m_dates);
    grdDetail = new DataGrid(this);
    grdDetail->setObjectName(QStringLiteral("grdDetail"));
    grdDetail->setEmptyText(QStringLiteral("无充公记录"));
    grdDetail->setModel(m_rows);
    auto *btnExport = new QPushButton(QStringLiteral("&D.导出"), this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnExport->setAutoDefault(false);
    auto *btnReturn = new QPushButton(QStringLiteral("&C.返回"), this);
    btnReturn->setObjectName(QStringLiteral("btnReturn"));
    auto *left = new QGroupBox(QStringLiteral("&Q.存酒登记卡"), this);
    (new QVBoxLayout(left))->addWidget(grdDates);
    auto *right = new QGroupBox(QStringLiteral("充公明细"), this);
    auto *r = new QVBoxLayout(right);
    r->addWidget(grdDetail, 1);
    auto *top = new QHBoxLayout;
    top->addWidget(left, 1);
    top->addWidget(right, 5);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnExport);
    bottom->addWidget(btnReturn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);
    connect(btnExport, &QPushButton::clicked, this, &TfrmQueryTurnedStoreWine::exportAsked);
    connect(btnReturn, &QPushButton::clicked, this, &QDialog::accept);
    // Connected after setModel, because setting a model gives a view a new selection model, and
    // before the dates are filled in, so that selecting the first date below already loads its
    // records.
    connect(grdDates->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmQueryTurnedStoreWine::dateChanged);
    for (const QString &day : m_service->dates())
        m_dates->appendRow(new QStandardItem(day));
    // With at least one date, making row 0 current reaches dateChanged() through the signal. With
    // none no row change will come, so it is called directly.
    if (m_dates->rowCount() > 0)
        grdDates->setCurrentIndex(m_dates->index(0, 0));
    else
        dateChanged();
}

TfrmQueryTurnedStoreWine::~TfrmQueryTurnedStoreWine() = default;

void TfrmQueryTurnedStoreWine::dateChanged()
{
    const int row = grdDates->currentSourceRow();
    // A negative row means no date is current; the detail is emptied so that it does not keep
    // records of a date no longer selected.
    if (row < 0) {
        m_rows->clear();
        return;
    }
    if (!m_service->loadHistory(m_dates->item(row)->text(), m_rows))
        SayReadFailure(m_sys, QStringLiteral("充公明细"));
}

bool TfrmQueryTurnedStoreWine::exportTo(const QString &path, QString *error, QString *savedAs)
{
    return ExportGridToXls(*grdDetail, path, error, savedAs);
}

void TfrmQueryTurnedStoreWine::exportAsked()
{
    const QString path = AskExportPath(this, QStringLiteral("Excel文件(*.Xls)"));
    // An empty path means no file was chosen, so nothing is written or said.
    if (path.isEmpty())
        return;
    QString error, savedAs;
    // The success message names savedAs, the file the export reports, not the path asked for.
    if (exportTo(path, &error, &savedAs))
        ShowMsg(m_sys.prompter(), ExportedText(savedAs));
    else
        ShowMsg(m_sys.prompter(), error);
}

} // namespace sw
