#pragma once
#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QVariantMap>

#include <functional>

class QSqlQuery;

namespace sw {

// Rows read from the database for a grid: every field of each row is kept
// (looked up by name without regard to case, as PostgreSQL folds names),
// and the columns shown are named fields with captions.
class RecordModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Column
    {
        QString field;
        QString caption;
        QString group = {}; // a title spanning its neighbours of the same group
        int decimals = -1; // a number shown with these decimals; -1: as read
        bool sum = false; // a footer with the column's sum
    };

    // Header roles a grid draws from: the column's title group, and the
    // footer text of a column that has one.
    static constexpr int GroupRole = Qt::UserRole + 1;
    static constexpr int FooterRole = Qt::UserRole + 2;
    static constexpr int FieldRole = Qt::UserRole + 3; // the column's field name

    // Reads the rows after the last one held into the model (through
    // append()); true while more may follow. A list read in pages gets it,
    // and the view asks for the next page as it scrolls.
    using MoreRows = std::function<bool(RecordModel &)>;

    explicit RecordModel(QList<Column> columns, QObject *parent = nullptr);

    // Replaces the rows with those of an executed query. Rows equal to
    // those shown leave the model untouched (no reset, no repaint) and
    // give false.
    bool load(QSqlQuery &query);
    // Adds the rows of an executed query after those held; the number added.
    int append(QSqlQuery &query);
    void setMoreRows(MoreRows more) { m_more = std::move(more); }
    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;
    // Reads every page still to come (an export wants all rows).
    void fetchAll();
    // Every remaining row of an executed query, field names in lower case.
    static QList<QVariantMap> rowsOf(QSqlQuery &query);
    void setRows(const QList<QVariantMap> &rows);
    void clear();

    QVariant value(int row, const QString &field) const;
    QString text(int row, const QString &field) const;
    int columnOf(const QString &field) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // True for the value types the drivers use for numbers.
    static bool holdsNumber(const QVariant &value);
    // Dates show as yyyy-MM-dd, date-times as yyyy-MM-dd hh:mm.
    static QString displayText(const QVariant &value);

private:
    bool replace(QStringList fields, QList<QVariantList> rows);
    int fieldIndex(const QString &field) const;
    void sumUp();

    QList<Column> m_columns;
    // Rows as the query gave them: one list of values per row, in the
    // order of m_fields (lower-case names).
    QStringList m_fields;
    QHash<QString, int> m_fieldIndex;
    QList<int> m_shown; // field index of each column, -1 when the query lacks it
    QList<QVariantList> m_rows;
    QStringList m_footers; // per column, empty when it has none
    MoreRows m_more;
};

} // namespace sw
