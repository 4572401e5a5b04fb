#pragma once
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace sw::test {

// Reads a workbook back with xlrd (Debian's python3-xlrd), as another
// program would: every cell as [type, value], type 1 text, 2 number.
inline QJsonArray readBack(const QString &path, QString *error)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import json,sys,xlrd\n"
                            "s=xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                            "print(json.dumps([[[c.ctype,c.value] for c in s.row(r)] for r in range(s.nrows)]))"),
             path});
    p.waitForFinished(120000);
    *error = QString::fromUtf8(p.readAllStandardError());
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

// Opens a workbook in LibreOffice headless, as an office program would, and
// gives its first sheet as CSV text; empty with the reason when it fails.
inline QString libreOfficeCsv(const QString &path, QString *error)
{
    QTemporaryDir dir;
    QProcess p;
    p.start(QStringLiteral("soffice"),
            {QStringLiteral("-env:UserInstallation=file://") + dir.path() + QStringLiteral("/profile"),
             QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
             QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("--outdir"), dir.path(), path});
    if (!p.waitForFinished(180000) || p.exitCode() != 0) {
        *error = QStringLiteral("soffice: ") + p.errorString() + QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    QFile csv(dir.path() + QLatin1Char('/') + QFileInfo(path).completeBaseName() + QStringLiteral(".csv"));
    if (!csv.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("soffice wrote no CSV: ") + QString::fromUtf8(p.readAllStandardOutput());
        return {};
    }
    return QString::fromUtf8(csv.readAll());
}

} // namespace sw::test
