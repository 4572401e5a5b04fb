#pragma once
#include <QString>

namespace sw {

class ReportEngine;

// Where printed reports go: one copy per call, without a dialog. The
// settings module holds one; the desk installs the venue's printer, the
// demo and the tests a folder of PDF files.
class PrintSink
{
public:
    virtual ~PrintSink() = default;
    virtual bool print(const ReportEngine &report, const QString &jobName, QString *error) = 0;
};

} // namespace sw
