/*
 * Keeps query results in memory as plain value lists and serves them to a Qt view. load(),
 * setRows() and clear() go through replace(), which resets the model only when something differs;
 * append() adds a page at the end without a reset. Columns reach their values through m_shown, a
 * map from column to field position that is rebuilt when the field names change. Footer sums cover
 * the rows held at the moment, so sumUp() runs after each change of rows.
 */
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
    // Footers exist before the first load: a summed column with two decimals starts at "0.00".
    sumUp();
}

// Starts after the query's current position. When two fields share a name, the later one
// overwrites the earlier in the map.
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

bool RecordModel::load(QSqlQuery &query)
{
    const QSqlRecord record = query.record();
    QStringList fields;
    fields.reserve(record.count());
    for (int i = 0; i < record.count(); ++i)
        fields << record.fieldName(i).toLower();
    QList<QVariantList> rows;
    while (query.next()) {
        QVariantList row;
        row.reserve(fields.size());
        for (int i = 0; i < fields.size(); ++i)
            row << query.value(i);
        rows << row;
    }
    return replace(std::move(fields), std::move(rows));
}

// Values are taken by position and names are not compared, so the query must select the same
// fields in the same order as the rows already held.
int RecordModel::append(QSqlQuery &query)
{
    QList<QVariantList> rows;
    const int width = int(m_fields.size());
    while (query.next()) {
        QVariantList row;
        row.reserve(width);
        for (int i = 0; i < width; ++i)
            row << query.value(i);
        rows << row;
    }
    // beginInsertRows() needs a last row that is not before the first, so an empty page must leave
    // here. With 50 rows held and 20 read, the range is 50 to 69.
    if (rows.isEmpty())
        return 0;
    const int added = int(rows.size());
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size()) + added - 1);
    m_rows.append(std::move(rows));
    // Summed before endInsertRows(), whose signal makes views read the model again; they then find
    // footers that match the rows.
    sumUp();
    endInsertRows();
    // Inserting rows does not tell a view that header data changed, and the footers are header
    // data. Footers exist only if some column is summed, so the last section is at least 0.
    if (!m_footers.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(m_columns.size()) - 1);
    return added;
}

bool RecordModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_more != nullptr;
}

void RecordModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || !m_more)
        return;
    // Dropped before the call: a failed or last page ends the paging.
    MoreRows more = std::move(m_more);
    // A moved-from std::function has no defined content, so it is emptied explicitly. While the
    // reader runs, canFetchMore() is false, and a view reacting to the inserted rows cannot start
    // a second read.
    m_more = nullptr;
    if (more(*this))
        m_more = std::move(more);
}

// Stops when the reader returns false, which leaves m_more empty. A reader must therefore return
// false at some point, or this never ends.
void RecordModel::fetchAll()
{
    while (canFetchMore())
        fetchMore();
}

// The fields are the union of the keys, in the order first met. Rows {a, b} and {b, c} give fields
// a, b, c, and the second row gets an invalid QVariant for a.
void RecordModel::setRows(const QList<QVariantMap> &rows)
{
    QStringList fields;
    for (const QVariantMap &row : rows)
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            if (!fields.contains(it.key().toLower()))
                fields << it.key().toLower();
    QList<QVariantList> values;
    for (const QVariantMap &row : rows) {
        QVariantList v(fields.size());
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            v[fields.indexOf(it.key().toLower())] = it.value();
        values << v;
    }
    replace(std::move(fields), std::move(values));
}

// Keeps the field names, so the column mapping stays as it is.
void RecordModel::clear()
{
    replace(m_fields, {});
}

bool RecordModel::replace(QStringList fields, QList<QVariantList> rows)
{
    // An equal result returns before anything is touched, including the reader in m_more.
    if (fields == m_fields && rows == m_rows)
        return false;
    beginResetModel();
    // m_shown follows the field order and must be rebuilt with it. Columns Name and Qty over
    // fields id, qty give -1 and 1.
    if (fields != m_fields) {
        m_fields = std::move(fields);
        m_fieldIndex.clear();
        for (int i = 0; i < m_fields.size(); ++i)
            m_fieldIndex.insert(m_fields[i], i);
        m_shown.clear();
        for (const Column &c : m_columns)
            m_shown << fieldIndex(c.field);
    }
    m_rows = std::move(rows);
    // The old reader continues the old rows, so a caller that pages sets its reader after loading,
    // not before.
    m_more = nullptr;
    sumUp();
    endResetModel();
    return true;
}

// Leaves m_footers empty when no column is summed, which append() and headerData() test for.
// Otherwise it has one entry per column, blank for those without a sum.
void RecordModel::sumUp()
{
    m_footers.clear();
    for (int c = 0; c < m_columns.size(); ++c) {
        if (!m_columns[c].sum)
            continue;
        m_footers.resize(m_columns.size());
        const int field = m_shown.value(c, -1);
        double total = 0;
        // A value that does not convert counts as 0: 1.5, NULL and "2" add up to "3.50" with two
        // decimals.
        for (const QVariantList &row : std::as_const(m_rows))
            total += field < 0 ? 0 : row.value(field).toDouble();
        m_footers[c]
            = m_columns[c].decimals >= 0 ? QString::number(total, 'f', m_columns[c].decimals) : QString::number(total);
    }
}

int RecordModel::fieldIndex(const QString &field) const
{
    return m_fieldIndex.value(field.toLower(), -1);
}

// A row out of range and an unknown field both give an invalid QVariant, the same as a field whose
// row holds none.
QVariant RecordModel::value(int row, const QString &field) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    const int i = fieldIndex(field);
    return i < 0 ? QVariant() : m_rows[row].value(i);
}

QString RecordModel::text(int row, const QString &field) const
{
    return displayText(value(row, field));
}

// Searches the displayed columns, not the fields: a field that was read but has no column gives
// -1.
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
    const int field = m_shown.value(index.column(), -1);
    const QVariant v = field < 0 ? QVariant() : m_rows[index.row()].value(field);
    if (role == Qt::DisplayRole) {
        const int decimals = m_columns[index.column()].decimals;
        bool number = false;
        // The flag turns true only when the column has decimals and the value converts. With two
        // decimals 2.5 shows as "2.50", while "abc" falls through to displayText() unchanged.
        const double d = v.isNull() || decimals < 0 ? 0 : v.toDouble(&number);
        return number ? QString::number(d, 'f', decimals) : displayText(v);
    }
    if (role == Qt::EditRole)
        return v;
    // Goes by the value's type, so digits held as text keep the view's default alignment.
    if (role == Qt::TextAlignmentRole && holdsNumber(v))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant RecordModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < m_columns.size()) {
        if (role == Qt::DisplayRole)
            return m_columns[section].caption;
        if (role == GroupRole)
            return m_columns[section].group;
        if (role == FooterRole)
            return m_footers.isEmpty() ? QVariant() : QVariant(m_footers[section]);
        if (role == FieldRole)
            return m_columns[section].field;
    }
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
        // Midnight is taken as a date without a time and shown without "00:00".
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    }
    default: {
        // SQLite keeps date-times as ISO text.
        const QString text = value.toString();
        // 16 is the length of yyyy-MM-ddThh:mm, and testing it first keeps at() in range. left(19)
        // drops fractions of a second: "2024-05-01T18:30:15.250" shows as "2024-05-01 18:30".
        if (text.size() >= 16 && text.at(10) == u'T' && text.at(4) == u'-')
            return displayText(QDateTime::fromString(text.left(19), Qt::ISODate));
        return text;
    }
    }
}

} // namespace sw
