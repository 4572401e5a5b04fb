#pragma once
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QString>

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

} // namespace sw::test
