/*
 * Copies what a view shows out of its model into plain lists that no longer depend on either.
 * SheetOf first loads all rows, then settles which columns appear and in what order, and reads
 * titles and cells by that list, so the same position means the same column throughout.
 */
#include "ui/GridSheet.h"

#include "db/RecordModel.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QTableView>

namespace sw {

bool GridSheet::hasGroups() const
{
    return std::any_of(groups.cbegin(), groups.cend(), [](const QString &g) { return !g.isEmpty(); });
}

bool GridSheet::hasFooter() const
{
    return std::any_of(footers.cbegin(), footers.cend(), [](const QString &f) { return !f.isEmpty(); });
}

GridSheet SheetOf(const QAbstractItemView &grid)
{
    GridSheet sheet;
    QAbstractItemModel *model = grid.model();
    if (!model)
        return sheet;
    // Must finish before rowCount() is read below, or the sheet would hold only the rows loaded so
    // far.
    while (model->canFetchMore({}))
        model->fetchMore({});
    const auto *table = qobject_cast<const QTableView *>(&grid);
    QList<int> columns;
    for (int visual = 0; visual < model->columnCount(); ++visual) {
        // The header maps screen position to model column, so moved columns come out as shown.
        // Other views have no such header and give the model's order.
        const int logical = table ? table->horizontalHeader()->logicalIndex(visual) : visual;
        if (!table || !table->isColumnHidden(logical))
            columns << logical;
    }
    for (int c : std::as_const(columns)) {
        sheet.groups << model->headerData(c, Qt::Horizontal, RecordModel::GroupRole).toString();
        sheet.captions << model->headerData(c, Qt::Horizontal).toString();
        sheet.footers << model->headerData(c, Qt::Horizontal, RecordModel::FooterRole).toString();
        sheet.numeric << false;
    }
    for (int r = 0; r < model->rowCount(); ++r) {
        QList<QVariant> values;
        QStringList texts;
        for (int i = 0; i < columns.size(); ++i) {
            const QModelIndex index = model->index(r, columns[i]);
            const QVariant raw = model->data(index, Qt::EditRole);
            const QString shown = model->data(index, Qt::DisplayRole).toString();
            const bool number = RecordModel::holdsNumber(raw);
            // One number anywhere marks the whole column; blank cells in other rows do not undo
            // it.
            sheet.numeric[i] = sheet.numeric[i] || number;
            values << (number ? raw : QVariant(shown));
            texts << shown;
        }
        sheet.values << values;
        sheet.texts << texts;
    }
    return sheet;
}

} // namespace sw
