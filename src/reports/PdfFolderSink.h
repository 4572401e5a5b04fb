#pragma once
#include "base/PrintSink.h"

#include <QString>
#include <QStringList>

namespace sw {

// For venues without a slip printer, the demo and the tests: every copy
// becomes a numbered PDF file in a folder (000001-00001.pdf, …).
class PdfFolderSink : public PrintSink
{
public:
    explicit PdfFolderSink(const QString &folder)
        : m_folder(folder)
    {
    }
    bool print(const ReportEngine &report, const QString &jobName, QString *error) override;
    const QStringList &written() const { return m_written; }

private:
    QString m_folder;
    QStringList m_written;
};

} // namespace sw
