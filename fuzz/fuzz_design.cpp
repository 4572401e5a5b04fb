// Report designs come from the database, written by other programs of the
// suite or by hand; loading one must fail cleanly, never crash.
#include "reports/ReportEngine.h"

#include <QCoreApplication>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_design";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    sw::ReportEngine report;
    QString error;
    report.load(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), QStringLiteral("F"), &error);
    return 0;
}
