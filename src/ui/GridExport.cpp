/*
 * Writes what a grid shows to an .xls file and asks where to save it. ExportGridToXls takes the
 * grid as one GridSheet and feeds the writer from top to bottom: groups, captions, values, footer.
 * The path asker is a single process-wide function that stays in force until it is set again.
 */
#include "ui/GridExport.h"

#include "reports/XlsWriter.h"
#include "ui/GridSheet.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace sw {
namespace {

SavePathAsker &asker()
{
    static SavePathAsker instance;
    return instance;
}

} // namespace

QString AskExportPath(QWidget *parent, const QString &filter)
{
    if (asker())
        return asker()(parent, filter);
    return QFileDialog::getSaveFileName(parent, QStringLiteral("导出"), QString(), filter);
}

void SetExportPathAsker(SavePathAsker a)
{
    asker() = std::move(a);
}

QString ExportedText(const QString &savedAs)
{
    return QStringLiteral("已导出到%1").arg(QDir::toNativeSeparators(QFileInfo(savedAs).absoluteFilePath()));
}

bool ExportGridToXls(const QAbstractItemView &grid, QString path, QString *error, QString *savedAs)
{
    if (!path.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        path += QStringLiteral(".xls");
    const GridSheet sheet = SheetOf(grid);
    XlsWriter xls;
    if (sheet.hasGroups()) {
        // A group's title over its first column, as a merged title reads.
        QList<QVariant> row;
        // Groups A, A, B are written as A, empty, B.
        for (int i = 0; i < sheet.groups.size(); ++i)
            row << (i > 0 && sheet.groups[i] == sheet.groups[i - 1] ? QString() : sheet.groups[i]);
        xls.addRow(row);
    }
    xls.setHeader(sheet.captions);
    for (const QList<QVariant> &row : sheet.values)
        xls.addRow(row);
    if (sheet.hasFooter()) {
        QList<QVariant> row;
        for (const QString &footer : sheet.footers) {
            bool number = false;
            // A footer such as 12.50 parses whole and goes in as a number; "1,250" or an empty one
            // stays text.
            const double value = footer.toDouble(&number);
            row << (number ? QVariant(value) : QVariant(footer));
        }
        xls.addRow(row);
    }
    if (!xls.save(path, error))
        return false;
    if (savedAs)
        *savedAs = path;
    return true;
}

} // namespace sw
