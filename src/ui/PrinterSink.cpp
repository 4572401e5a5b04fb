#include "ui/PrinterSink.h"

#include "base/Prompter.h"
#include "reports/ReportEngine.h"

#include <QPrinter>
#include <QPrinterInfo>

#include <cups/cups.h>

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
