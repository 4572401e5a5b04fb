#pragma once
#include "base/PrintSink.h"

namespace sw {

// The venue's printer through CUPS, without a dialog: the configured
// printer, or the system's default one.
class PrinterSink : public PrintSink
{
public:
    explicit PrinterSink(const QString &printerName = {})
        : m_printerName(printerName)
    {
    }
    bool print(const ReportEngine &report, const QString &jobName, QString *error) override;

private:
    QString m_printerName;
};

} // namespace sw
