#pragma once
#include "base/PrintSink.h"

namespace sw {

class Prompter;

// The venue's printer through CUPS, without a dialog: the configured
// printer, or the system's default one. A queue that is missing or refuses
// jobs fails the print with the reason (the slip can be printed again from
// its card); a paused queue keeps the job until it is resumed, and the
// operator is told once per pause.
class PrinterSink : public PrintSink
{
public:
    explicit PrinterSink(const QString &printerName = {}, Prompter *prompter = nullptr)
        : m_printerName(printerName)
        , m_prompter(prompter)
    {
    }
    bool print(const ReportEngine &report, const QString &jobName, QString *error) override;

private:
    QString m_printerName;
    Prompter *m_prompter;
    bool m_pauseSaid = false;
};

} // namespace sw
