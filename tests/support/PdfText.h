#pragma once
#include <QProcess>
#include <QString>

namespace sw::test {

// The text of a PDF as pdftotext reads it (poppler-utils).
inline QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The bar codes zbarimg finds on the first page, as "CODE-128:…" lines.
inline QString pdfBarcodes(const QString &path)
{
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"), QStringLiteral("-f"),
                  QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), path,
                  path + QStringLiteral(".page")});
    render.waitForFinished(30000);
    QProcess scan;
    scan.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), path + QStringLiteral(".page-1.png")});
    scan.waitForFinished(30000);
    return QString::fromUtf8(scan.readAllStandardOutput());
}

} // namespace sw::test
