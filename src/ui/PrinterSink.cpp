#include "ui/PrinterSink.h"

#include "base/Prompter.h"
#include "reports/ReportEngine.h"

#include <QPrinter>
#include <QPrinterInfo>

#include <string>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
#include <winspool.h>
#else
#include <cups/cups.h>
#endif

namespace sw {

namespace {

struct QueueState
{
    bool accepting = true;
    bool paused = false;
    QString message;
};

// What the print server says of the queue now; Qt's printer information
// does not tell a queue that refuses jobs from one that takes them.
#ifdef Q_OS_WIN
// The spooler's status bits of the printer: an error or offline state
// refuses the slip, a paused one holds it.
QueueState queueState(const QString &name)
{
    QueueState s;
    std::wstring printer = name.toStdWString();
    HANDLE handle = nullptr;
    if (!OpenPrinterW(printer.data(), &handle, nullptr))
        return s;
    DWORD needed = 0;
    GetPrinterW(handle, 2, nullptr, 0, &needed);
    if (needed > 0) {
        std::vector<BYTE> buffer(needed);
        if (GetPrinterW(handle, 2, buffer.data(), needed, &needed)) {
            const auto *info = reinterpret_cast<const PRINTER_INFO_2W *>(buffer.data());
            const DWORD refusing = PRINTER_STATUS_ERROR | PRINTER_STATUS_OFFLINE | PRINTER_STATUS_NOT_AVAILABLE
                | PRINTER_STATUS_PENDING_DELETION;
            s.accepting = (info->Status & refusing) == 0 && (info->Attributes & PRINTER_ATTRIBUTE_WORK_OFFLINE) == 0;
            s.paused = (info->Status & PRINTER_STATUS_PAUSED) != 0;
            if (info->Status & PRINTER_STATUS_OFFLINE)
                s.message = QStringLiteral("打印机脱机");
            else if (info->Status & PRINTER_STATUS_ERROR)
                s.message = QStringLiteral("打印机出错");
        }
    }
    ClosePrinter(handle);
    return s;
}
#else
QueueState queueState(const QString &name)
{
    QueueState s;
    const QByteArray queue = name.toLocal8Bit();
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(), nullptr);
    if (!dest)
        return s;
    const auto option
        = [dest](const char *key) { return QString::fromUtf8(cupsGetOption(key, dest->num_options, dest->options)); };
    s.accepting = option("printer-is-accepting-jobs") != QLatin1String("false");
    s.paused = option("printer-state") == QLatin1String("5");
    s.message = option("printer-state-message");
    cupsFreeDests(1, dest);
    return s;
}
#endif

} // namespace

bool PrinterSink::print(const ReportEngine &report, const QString &jobName, QString *error)
{
    const QString name = m_printerName.isEmpty() ? QPrinterInfo::defaultPrinterName() : m_printerName;
    const QPrinterInfo info = name.isEmpty() ? QPrinterInfo() : QPrinterInfo::printerInfo(name);
    if (info.isNull()) {
        *error = m_printerName.isEmpty() ? QStringLiteral("没有可用的打印机")
                                         : QStringLiteral("找不到打印机\"%1\"").arg(m_printerName);
        return false;
    }
    const QueueState queue = queueState(info.printerName());
    if (!queue.accepting) {
        *error = QStringLiteral("打印机\"%1\"不接收打印任务,单据没有打印出来。请在打印机管理中恢复后补打。")
                     .arg(info.printerName());
        if (!queue.message.isEmpty())
            *error += QLatin1Char('\n') + queue.message;
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(jobName);
    printer.setCollateCopies(false);
    printer.setCopyCount(1);
    printer.setFullPage(true);
    if (!report.render(printer, error))
        return false;
    // The server holds the job while the queue is paused: nothing is lost,
    // but the bar should know why no slip comes out.
    if (queue.paused && !m_pauseSaid && m_prompter)
        ShowMsg(
            *m_prompter,
            QStringLiteral("打印机\"%1\"已暂停,单据在打印队列中等候,恢复打印机后会打印出来。").arg(info.printerName()));
    m_pauseSaid = queue.paused;
    return true;
}

} // namespace sw
