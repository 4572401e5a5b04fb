/*
 * Builds a modal dialog that lists the reports of one module and prints or previews the selected
 * one. The list is read once, during construction, and a flag filled by that read decides between
 * the "no data" text and a failure message. Both buttons and the activation of a row lead to
 * run(), which fetches the design again by its number before anything is output.
 */
#include "desk/NPrintReportfrm.h"

#include "app/Sysset.h"
#include "base/Prompter.h"
#include "reports/ModuleReports.h"
#include "reports/ReportPrinter.h"
#include "ui/DataGrid.h"
#include "ui/Failures.h"
#include "ui/ReportPreview.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace sw {

TfrmNPrintReport::TfrmNPrintReport(TSysset &sys, ModalRunner &runner, const QString &module, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_sys(sys)
    , m_runner(runner)
    , m_reports(ModuleReports(sys).list(module, this, &m_listRead))
{
    setObjectName(QStringLiteral("frmNPrintReport"));
    setWindowTitle(QStringLiteral("报表打印"));
    resize(420, 380);
    grdReports = new DataGrid(this);
    grdReports->setObjectName(QStringLiteral("grdReports"));
    grdReports->setModel(m_reports);
    grdReports->setEmptyText(m_listRead ? QStringLiteral("无数据") : QStringLiteral("报表列表读取失败"));
    // The failed read is also announced, since an empty grid alone could pass for a module without
    // reports.
    if (!m_listRead)
        SayReadFailure(m_sys, QStringLiteral("报表列表"));
    if (m_reports->rowCount() > 0)
        grdReports->setCurrentIndex(m_reports->index(0, 0));
    btnPrint = new QPushButton(QStringLiteral("&P.打印"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPreview = new QPushButton(QStringLiteral("&V.预览"), this);
    btnPreview->setObjectName(QStringLiteral("btnPreview"));
    btnReturn = new QPushButton(QStringLiteral("&C.返回"), this);
    btnReturn->setObjectName(QStringLiteral("btnReturn"));
    connect(btnPrint, &QPushButton::clicked, this, [this] { run(false); });
    connect(btnPreview, &QPushButton::clicked, this, [this] { run(true); });
    connect(grdReports, &DataGrid::rowActivated, this, [this] { run(true); });
    connect(btnReturn, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnPreview);
    buttons->addWidget(btnReturn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grdReports, 1);
    layout->addLayout(buttons);
}

void TfrmNPrintReport::run(bool preview)
{
    const int row = grdReports->currentSourceRow();
    if (row < 0 || m_reports->value(row, QStringLiteral("HasDesign")).toInt() == 0)
        return; // a report without a design does nothing
    // Read at the click, so a design that has gone since the list was filled gives exists == false
    // and the click does nothing.
    const StoredDesign design = ReadReportDesign(m_sys, m_reports->text(row, QStringLiteral("RD_No")));
    if (!design.exists)
        return;
    QString error;
    // Set ahead of the split below, so printing and previewing both come after it.
    ModuleReports(m_sys).setVariables(design.name);
    ReportPrinter printer(m_sys);
    if (!preview) {
        // Only Failed brings a message; every other outcome ends quietly.
        if (printer.print(design.number, 1, &error) == ReportPrinter::Outcome::Failed)
            ShowMsg(m_sys.prompter(), error);
        return;
    }
    // The short circuit keeps prepare() from running on a design that did not load, and one error
    // text serves both steps.
    if (!printer.load(design, &error) || !printer.prepare(&error)) {
        ShowMsg(m_sys.prompter(), error);
        return;
    }
    PreviewReport(printer.report(), m_runner, m_sys.prompter(), this);
}

} // namespace sw
