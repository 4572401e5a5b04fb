/*
 * Holds what the borrowing grids share: a proxy that shows two timestamp columns as hours and
 * minutes, a grid factory, and a footer text summed over the source rows.
 */
#include "borrowing/JieJiuGridsfrm.h"

#include "db/RecordModel.h"
#include "ui/DataGrid.h"

#include <QDateTime>
#include <QHeaderView>
#include <QPushButton>

namespace sw {

JieJiuTimeOfDay::JieJiuTimeOfDay(RecordModel *rows, QObject *parent)
    : QIdentityProxyModel(parent)
    , m_rows(rows)
{
    setSourceModel(rows);
}

// Only the display text changes; other roles still give the full value.
QVariant JieJiuTimeOfDay::data(const QModelIndex &index, int role) const
{
    if (role == Qt::DisplayRole
        && (index.column() == m_rows->columnOf(QStringLiteral("SWJJD_InputDateTime"))
            || index.column() == m_rows->columnOf(QStringLiteral("SWJJD_ModifyDateTime")))) {
        const QVariant v = m_rows->data(m_rows->index(index.row(), index.column()), Qt::EditRole);
        QDateTime t = v.toDateTime();
        // Text is cut to 19 characters, the length of an ISO date, T and hh:mm:ss. A value ending
        // in 21:35:10.250 thus loses its fraction and shows 21:35; one that cannot be parsed shows
        // blank.
        if (!t.isValid())
            t = QDateTime::fromString(v.toString().left(19), Qt::ISODate);
        return t.isValid() ? t.toString(QStringLiteral("hh:mm")) : QString();
    }
    return QIdentityProxyModel::data(index, role);
}

// Qt views do not own their model, so the caller has to give it a parent.
DataGrid *JieJiuGrid(QWidget *parent, const char *name, QAbstractItemModel *model)
{
    auto *g = new DataGrid(parent);
    g->setObjectName(QLatin1String(name));
    g->setEmptyText(QStringLiteral("无数据"));
    g->setModel(model);
    return g;
}

QString JieJiuTotals(RecordModel *rows)
{
    int out = 0, back = 0;
    for (int r = 0; r < rows->rowCount(); ++r) {
        out += rows->value(r, QStringLiteral("SWJJD_Quantity_Jie")).toInt();
        back += rows->value(r, QStringLiteral("SWJJD_Quantity_Huan")).toInt();
    }
    return QStringLiteral("借: %1    还: %2").arg(out).arg(back);
}

} // namespace sw
