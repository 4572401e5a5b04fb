#include "ui/GridExport.h"

#include "db/RecordModel.h"
#include "reports/XlsWriter.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QTableView>

namespace sw {

bool ExportGridToXls(const QAbstractItemView &grid, QString path, QString *error)
{
    if (!path.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        path += QStringLiteral(".xls");
    const QAbstractItemModel *model = grid.model();
    const auto *table = qobject_cast<const QTableView *>(&grid);
    QList<int> columns;
    for (int visual = 0; visual < model->columnCount(); ++visual) {
        const int logical = table ? table->horizontalHeader()->logicalIndex(visual) : visual;
        if (!table || !table->isColumnHidden(logical))
            columns << logical;
    }
    XlsWriter xls;
    QStringList captions;
    for (int c : std::as_const(columns))
        captions << model->headerData(c, Qt::Horizontal).toString();
    xls.setHeader(captions);
    for (int r = 0; r < model->rowCount(); ++r) {
        QList<QVariant> cells;
        for (int c : std::as_const(columns)) {
            const QModelIndex index = model->index(r, c);
            const QVariant raw = model->data(index, Qt::EditRole);
            // A number as a number; anything else as the grid shows it.
            cells << (RecordModel::holdsNumber(raw) ? raw : model->data(index, Qt::DisplayRole));
        }
        xls.addRow(cells);
    }
    return xls.save(path, error);
}

} // namespace sw
