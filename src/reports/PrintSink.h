#pragma once
#include <QString>
#include <QStringList>

namespace sw {

class ReportEngine;

// Where printed reports go: one copy per call, without a dialog.
class PrintSink
{
public:
    virtual ~PrintSink() = default;
    virtual bool print(const ReportEngine &report, const QString &jobName, QString *error) = 0;
};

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
