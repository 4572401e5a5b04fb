/*
 * Writes the sheet that SheetOf() makes of a grid from top to bottom: group titles if there are
 * any, captions, values, then the footer if there is one.
 */
#include "ui/GridExport.h"

#include "reports/XlsWriter.h"
#include "ui/GridSheet.h"

namespace sw {

bool ExportGridToXls(const QAbstractItemView &grid, QString path, QString *error)
{
    if (!path.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        path += QStringLiteral(".xls");
    const GridSheet sheet = SheetOf(grid);
    XlsWriter xls;
    if (sheet.hasGroups()) {
        // A group's title over its first column, as a merged title reads.
        QList<QVariant> row;
        // Neighbours with the same title show it once: A, A, B becomes A, empty, B.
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
            const double value = footer.toDouble(&number);
            row << (number ? QVariant(value) : QVariant(footer));
        }
        xls.addRow(row);
    }
    return xls.save(path, error);
}

} // namespace sw
