/*
 * Numbers each printed copy one above the highest number already in the folder and remembers its
 * path only once the PDF has been rendered.
 */
#include "reports/PdfFolderSink.h"

#include "reports/ReportEngine.h"

#include <QDir>
#include <QRegularExpression>

namespace sw {

bool PdfFolderSink::print(const ReportEngine &report, const QString &jobName, QString *error)
{
    QDir dir(m_folder);
    if (!dir.mkpath(QStringLiteral("."))) {
        *error = QStringLiteral("无法创建打印目录%1").arg(m_folder);
        return false;
    }
    static const QRegularExpression numbered(QStringLiteral("^(\\d{6})-"));
    int last = 0;
    // A name without six leading digits and a hyphen counts as 0; after 000007-x.pdf the next file
    // starts with 000008-.
    for (const QString &name : dir.entryList({QStringLiteral("*.pdf")}, QDir::Files))
        last = qMax(last, numbered.match(name).captured(1).toInt());
    QString safeJob = jobName;
    safeJob.replace(QRegularExpression(QStringLiteral("[^\\w\\-]")), QStringLiteral("_"));
    const QString path = dir.filePath(QStringLiteral("%1-%2.pdf").arg(last + 1, 6, 10, QLatin1Char('0')).arg(safeJob));
    if (!report.renderPdf(path, error))
        return false;
    m_written << path;
    return true;
}

} // namespace sw
