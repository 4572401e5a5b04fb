#include "ui/PrinterSink.h"

#include "reports/ReportEngine.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace sw {

bool PrinterSink::print(const ReportEngine &report, const QString &jobName, QString *error)
{
    const QPrinterInfo info
        = m_printerName.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(m_printerName);
    if (info.isNull()) {
        *error = m_printerName.isEmpty() ? QStringLiteral("没有可用的打印机")
                                         : QStringLiteral("找不到打印机\"%1\"").arg(m_printerName);
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(jobName);
    printer.setCollateCopies(false);
    printer.setCopyCount(1);
    printer.setFullPage(true);
    return report.render(printer, error);
}

} // namespace sw
