#include "db/RecordModel.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>

namespace sw {

RecordModel::RecordModel(QList<Column> columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_columns(std::move(columns))
{
}

QList<QVariantMap> RecordModel::rowsOf(QSqlQuery &query)
{
    QList<QVariantMap> rows;
    while (query.next()) {
        const QSqlRecord r = query.record();
        QVariantMap row;
        for (int i = 0; i < r.count(); ++i)
            row.insert(r.fieldName(i).toLower(), r.value(i));
        rows << row;
    }
    return rows;
}

void RecordModel::setRows(QList<QVariantMap> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    for (QVariantMap &row : m_rows) {
        QVariantMap lowered;
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            lowered.insert(it.key().toLower(), it.value());
        row = lowered;
    }
    endResetModel();
}

QVariant RecordModel::value(int row, const QString &field) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    return m_rows[row].value(field.toLower());
}

QString RecordModel::text(int row, const QString &field) const
{
    return displayText(value(row, field));
}

int RecordModel::columnOf(const QString &field) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int RecordModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RecordModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RecordModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns.size())
        return {};
    const QVariant v = value(index.row(), m_columns[index.column()].field);
    if (role == Qt::DisplayRole)
        return displayText(v);
    if (role == Qt::EditRole)
        return v;
    return {};
}

QVariant RecordModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns[section].caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool RecordModel::holdsNumber(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

QString RecordModel::displayText(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    }
    default: {
        // SQLite keeps date-times as ISO text.
        const QString text = value.toString();
        if (text.size() >= 16 && text.at(10) == u'T' && text.at(4) == u'-')
            return displayText(QDateTime::fromString(text.left(19), Qt::ISODate));
        return text;
    }
    }
}

} // namespace sw
