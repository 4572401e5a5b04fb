#pragma once
#include <QString>
#include <QVariant>

#include <memory>

namespace sw {

enum class Engine { Sqlite, Postgres, SqlServer };

// What differs between the three engines, and nothing else: statements are
// written once in portable SQL and ask the dialect for these fragments.
class Dialect
{
public:
    virtual ~Dialect() = default;

    virtual Engine engine() const = 0;
    virtual QString driverName() const = 0;

    // The server's local time as an expression inside a statement, for a
    // row that takes the server's time as it is written.
    virtual QString serverNow() const = 0;
    // A complete statement returning that time as DataServerDate.
    QString serverNowQuery() const { return QStringLiteral("SELECT %1 AS DataServerDate").arg(serverNow()); }
    // A value as the engine's driver must be handed it. Stamps are the
    // server's wall-clock time, and some drivers shift them by the PC's zone.
    virtual QVariant boundValue(const QVariant &value) const { return value; }
    // A complete statement that adds one to the AutoSerialNo row named :type
    // (creating it with 1) and returns the new ASN_NO, atomically across PCs.
    virtual QString nextSerialQuery() const = 0;
    // The same for the AutoSerialNo_BillNo row of :type on the day :day.
    virtual QString nextDailyQuery() const = 0;

    // The insert of a row whose key the database assigns, written so that
    // running it returns that key as its one row; SQLite returns none and
    // its driver's last insert id gives the key.
    virtual QString insertWithKey(const QString &insert, const QString &keyColumn) const = 0;

    // Table hints written right after a table name or alias.
    virtual QString noLock() const = 0; // read without waiting for writers
    virtual QString rowLock() const = 0; // lock the rows read until commit
    // Written at the end of a select that takes row locks (PostgreSQL).
    virtual QString lockSuffix() const = 0;

    // The select limited to its first n rows; the text must start with SELECT.
    virtual QString firstRows(const QString &select, int n) const = 0;
    // column LIKE :param, matching the value built by likePrefix().
    QString startsWith(const QString &column, const QString &param) const;
    static QString likePrefix(const QString &value);
    // The same for a fragment found anywhere in the column.
    static QString likeFragment(const QString &value);
    // The fragment bound to param (built by likeFragment) found anywhere in
    // the column; with foldCase whatever the case (the fragment lowered),
    // otherwise as the engine's LIKE compares.
    virtual QString containsText(const QString &column, const QString &param, bool foldCase) const;
    // Rows whose key is among those an engine's separate text index finds
    // for the match expression bound to param (SQLite's FTS5 tables). Where
    // the engine's index serves containsText() itself there is no such step.
    // A column written so that the planner reads no index for a condition on
    // it: SQLite, which keeps no statistics here, would otherwise take an
    // index on a flag that nearly every row shares over the list's order or
    // a text index. The other engines weigh such a condition themselves.
    virtual QString unindexed(const QString &column) const { return column; }
    // "Table Alias" read through the one index its statement was written
    // for. SQLite without statistics weighs three equal flags above a
    // partial index that holds only the rows they pick, and then sorts what
    // the index would give in order; SQLite only, whose planner sees no
    // data (the others keep statistics of their own).
    virtual QString throughIndex(const QString &tableAndAlias, const QString &) const { return tableAndAlias; }
    // "key In (select)", for a key whose table is read in the key's order a
    // page at a time. PostgreSQL reads the select's rows first and looks each
    // key up: left to itself it walks the whole table in the key's order,
    // hoping to meet them early, where the oldest keys never match.
    virtual QString keyAmong(const QString &keyExpr, const QString &select) const
    {
        return QStringLiteral("%1 In (%2)").arg(keyExpr, select);
    }
    virtual QString textIndexRows(const QString &keyExpr, const QString &indexTable, const QString &indexKey,
                                  const QString &param) const;
    // A fragment too short for trigrams, found in the column through an index
    // on the column's text with every character written three times (where
    // the engine has one): each character of the fragment is then a trigram.
    // "1=1" where there is none; the plain condition still decides.
    virtual QString tripledTextRows(const QString &column, const QString &param, bool foldCase) const;
    // The condition "keyExpr is a card whose guest name holds a pair of
    // characters between the two parameters, or is too long to be paired"
    // (SQLite's table of name pairs); "1=1" where there is none.
    virtual QString namePairRows(const QString &keyExpr, const QString &lowParam, const QString &highParam) const;

    virtual QString addDays(const QString &dateExpr, const QString &daysExpr) const = 0;
    // The same for a date-time, kept in the form the engine's Qt driver
    // writes it.
    virtual QString addDaysToTime(const QString &timeExpr, const QString &daysExpr) const = 0;
    // A bound date-text parameter as a value of type date.
    virtual QString dateParam(const QString &param) const = 0;
    virtual QString leftChars(const QString &expr, int n) const = 0;
    // A text column that holds a row key as digits (a request naming a
    // bottle line), as an integer to join on that key; NULL for text that is
    // not digits, which then matches nothing.
    virtual QString digitsAsKey(const QString &textExpr) const = 0;
    // A bottle line still stored (not taken, cancelled or confiscated),
    // written exactly as the engine's partial indexes on such lines are, so
    // that the planner takes them even without statistics.
    virtual QString storedLine(const QString &alias) const = 0;
    // What puts a connection outside a transaction into a state where
    // nothing it runs can change data, and what ends that state again
    // (where the engine has no read-only state, a transaction rolled back).
    virtual QString beginReadOnly() const = 0;
    virtual QString endReadOnly() const = 0;

    // The text the server is sent for a statement written in the portable
    // form (SQL Server: Chinese literals as N'…', so that a database whose
    // default collation is not Chinese does not turn them into "??").
    virtual QString statementText(const QString &sql) const { return sql; }
    // Run once on every new connection (empty: nothing).
    virtual QString sessionSetup() const { return {}; }
    // Asks the server which release it runs (empty: any will do), and why
    // that answer is one the desk cannot work with (empty: it can).
    virtual QString versionQuery() const { return {}; }
    virtual QString versionProblem(const QVariant &answer) const;

    static std::unique_ptr<Dialect> create(Engine engine);
    static std::unique_ptr<Dialect> forDriver(const QString &qtDriverName);
};

QString engineName(Engine engine);
bool engineFromName(const QString &name, Engine *engine);

} // namespace sw
