#pragma once
#include "db/DbFailure.h"
#include "db/DbSettings.h"
#include "db/Dialect.h"
#include "db/Failure.h"
#include "db/Lookup.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantMap>

#include <QHash>

#include <functional>
#include <memory>

namespace sw {

class RecordModel;

// Values bound by name; keys are written without the colon.
using Params = QVariantMap;

// A business date ('yyyy-MM-dd' text) as a typed date value, for a DATETIME
// column: SQL Server reads such text by the login's language (day or month
// first), a date value the same way everywhere. SQLite and PostgreSQL get
// the same text they always had. Anything else is bound as it is.
QVariant Day(const QString &isoDate);

// A null QString binds as NULL. Columns the suite's other programs read as
// text with nothing in it take their value through this, so they get ''.
inline QString EmptyText(const QString &text = {})
{
    return text.isNull() ? QStringLiteral("") : text;
}

// One connection to the venue database and the rules for running statements
// on it. Values always enter SQL as bound parameters.
class Db
{
public:
    explicit Db(const DbSettings &settings, const QString &connectionName = {});
    ~Db();
    Db(const Db &) = delete;
    Db &operator=(const Db &) = delete;

    // Points the connection elsewhere (another server, the training
    // database); it is closed and must be opened again.
    void reconfigure(const DbSettings &settings);

    bool open(QString *error = nullptr);
    // Why the last open refused a server it reached (a release the desk
    // cannot work with); empty otherwise. No reconnect mends that.
    const QString &serverRefusal() const { return m_serverRefusal; }
    // A second connection to the same database, for work whose transaction
    // must stay apart from this one's (the daily bill numbers). Made on first
    // use and kept, so a draw costs no login; opening it is the caller's.
    Db &side();
    void close();
    bool isOpen() const;

    const DbSettings &settings() const { return m_settings; }
    const Dialect &dialect() const { return *m_dialect; }
    // Whether the database has the engine's text indexes for the search
    // boxes (asked when the connection opens).
    bool textIndexed() const { return m_textIndexed; }
    void refreshTextIndexes();
    QSqlDatabase handle() const;
    QString connectionName() const { return m_name; }

    // Why the last statement run through this object failed; empty after one
    // that succeeded. The connection never tells the operator itself: the
    // screen that asked words it (ui/Failures.h).
    const DbFailure &lastFailure() const { return m_lastFailure; }
    static constexpr qint64 kFailureHistoryBytes = 256 * 1024;
    // A failure found outside a statement (a counter that could not be
    // drawn) that the caller's screen should word as one.
    void noteFailure(const DbFailure &failure) { m_lastFailure = failure; }
    // Folder of SQLError.log (the last statement lost with the link, as the
    // suite's other programs read it) and SQLErrorHistory.log (every recent
    // failure, rolled to .1 past kFailureHistoryBytes); empty means the
    // current directory.
    void setErrorLogDir(const QString &dir) { m_errorLogDir = dir; }
    // The history is the desk's: a tool run from any folder leaves no file.
    void keepFailureHistory(bool on) { m_keepHistory = on; }

    // A query on this connection, forward-only.
    QSqlQuery newQuery() const;

    // Opens a read. A closed connection gives false at once. A lost
    // connection writes the statement to SQLError.log and closes the
    // connection. Either way lastFailure() says why.
    bool openQuery(QSqlQuery &query, const QString &sql, const Params &params = {});

    // Reads one row, keeping apart a row that is not there and a read that
    // failed: Found leaves the query on the row; Failed (the read, or the
    // fetch of its first row) has lastFailure() say why, as openQuery.
    Lookup openRow(QSqlQuery &query, const QString &sql, const Params &params = {});
    // The same for one value, the first column of the row; *value is
    // invalid unless Found.
    Lookup lookup(QVariant *value, const QString &sql, const Params &params = {});
    // The same for a text value; empty unless Found.
    Lookup lookup(QString *text, const QString &sql, const Params &params = {});

    // Fills a grid's model from a read, as openQuery runs it; a failed read
    // leaves the model empty and gives false.
    bool load(RecordModel *into, const QString &sql, const Params &params = {});

    // Fills a grid's model a page at a time in the order of a unique key:
    // the first page now (from the key from, when given), each next one after
    // the last key held, as the grid scrolls. select ends in its Where
    // clause; keyColumn is the key as the select names it, keyField as the
    // model does. A list then costs what it shows, not the table.
    bool loadPages(RecordModel *into, const QString &select, const Params &params, const QString &keyColumn,
                   const QString &keyField, int page, const QVariant &from = {});
    // The same where the key's bound must stand inside the statement (a
    // subquery that stops after a page): pageOf gets the bound with %1 for
    // the key, empty for a list from its start, and gives the whole
    // statement in the key's order, a page long, its values added to values.
    // The bound's value is bound once by name, wherever the statement
    // places it.
    using PageStatement = std::function<QString(const QString &bound, Params *values)>;
    bool loadPages(RecordModel *into, const PageStatement &pageOf, const QString &keyField, int page,
                   const QVariant &from = {});

    // The same for a statement run again and again (a queue polled every
    // tick): prepared once per connection and only re-bound afterwards. The
    // query stays the connection's; read it, then let go of it with
    // finish() so it holds no lock. Null after a failure, as openQuery.
    QSqlQuery *openPrepared(const QString &sql, const Params &params = {});

    // Sees every statement run through this object, with its values (for
    // tests that check query plans, and for a statement catalogue).
    using StatementObserver = std::function<void(const QString &sql, const Params &params)>;
    void setStatementObserver(StatementObserver observer) { m_observer = std::move(observer); }
    // Hands a statement about to run to the observer and the catalogue;
    // tests also hand it what they built for an engine no test server runs
    // (SQL Server), so that the catalogue holds what that engine receives.
    void observe(const QString &sql, const Params &params);

    // Runs an insert, update or delete; lastFailure() says why it failed.
    bool postRecord(const QString &sql, const Params &params = {});

    // Why a statement of this connection failed: the query's error, or the
    // lost connection when the driver gave none (a closed connection fails
    // without a word).
    QSqlError lastError(const QSqlQuery &query) const;

    // Runs a read without a message of its own, leaving the query before its
    // first row; on failure the query holds the error.
    bool read(QSqlQuery &query, const QString &sql, const Params &params = {}) { return run(query, sql, params); }

    // Runs a statement and hands any error to the caller without a message.
    bool exec(const QString &sql, const Params &params = {}, QSqlError *error = nullptr);
    // The same, giving the number of rows the statement changed (-1 on error).
    int execCount(const QString &sql, const Params &params = {}, QSqlError *error = nullptr);
    // First column of the first row; invalid when there is none or on error.
    QVariant scalar(const QString &sql, const Params &params = {}, QSqlError *error = nullptr);

    // Inserts one row; the column names come from the code, never from input.
    bool insertRow(const QString &table, const Params &values, QSqlError *error = nullptr);
    // Inserts a row whose key the database assigns and returns that key
    // (invalid on failure).
    QVariant insert(const QString &table, const Params &values, const QString &keyColumn, QSqlError *error = nullptr);

    // The database server's clock; invalid when the server cannot be asked.
    QDateTime serverNow(QSqlError *error = nullptr);

    // Rolls back unless commit() was called, so an error on any path leaves
    // nothing half-written. A failed BEGIN leaves it inactive: the caller
    // must check isActive() and run nothing, or its statements would each
    // commit on their own. Opened inside another transaction of the same
    // connection it joins that one; rolling the inner one back dooms the
    // outer, whose commit then fails.
    class Transaction
    {
    public:
        explicit Transaction(Db &db);
        ~Transaction();
        Transaction(const Transaction &) = delete;
        Transaction &operator=(const Transaction &) = delete;
        bool isActive() const { return m_active; }
        // Why BEGIN failed.
        QSqlError beginError() const { return m_beginError; }
        bool commit(QSqlError *error = nullptr);
        // The same for a caller that reports a failure as text: whether
        // BEGIN went through, and the commit; *error: the database's words.
        bool begun(QString *error) const;
        bool commit(QString *error);
        // The same for a service that hands its screen a Failure.
        bool begun(Failure *failure) const;
        bool commit(Failure *failure);
        void rollback();

    private:
        Db &m_db;
        bool m_active = false;
        bool m_joined = false;
        QSqlError m_beginError;
    };
    bool inTransaction() const { return m_txDepth > 0; }

    // Reads that come from outside the code (a report design's queries) run
    // inside one of these: the engine itself refuses any change they try,
    // and where it has no read-only mode their changes are rolled back.
    // Inside an operation's transaction the state cannot be set, and it is
    // not active: the caller must then run nothing of that kind.
    class ReadOnly
    {
    public:
        explicit ReadOnly(Db &db);
        ~ReadOnly();
        ReadOnly(const ReadOnly &) = delete;
        ReadOnly &operator=(const ReadOnly &) = delete;
        bool isActive() const { return m_active; }
        QSqlError error() const { return m_error; }

    private:
        Db &m_db;
        bool m_active = false;
        QSqlError m_error;
    };

    // True when a failure means the server is gone rather than that it
    // refused one statement.
    bool isConnectionLost(const QSqlError &error);

private:
    void applySettings();
    static QString insertSql(const QString &table, const Params &values);
    bool run(QSqlQuery &query, const QString &sql, const Params &params);
    void writeErrorLog(const QString &sql) const;
    void noteQueryFailure(const QSqlQuery &query, const QString &sql);
    void writeFailureHistory(const QString &sql) const;
    void noteClosed() { m_lastFailure = {QStringLiteral("与数据库的连接已断开"), true, false}; }

    DbSettings m_settings;
    QString m_name;
    std::unique_ptr<Dialect> m_dialect;
    DbFailure m_lastFailure;
    QString m_errorLogDir;
    bool m_keepHistory = false;
    bool m_textIndexed = false;
    int m_txDepth = 0;
    QHash<QString, QSqlQuery> m_prepared; // this connection's, dropped when it closes
    struct KeptWrite
    {
        QSqlQuery query;
        QStringList names; // the values it was prepared for
    };
    QHash<QString, KeptWrite> m_writes; // the same, for exec, execCount and postRecord on SQLite
    bool runWrite(QSqlQuery &query, const QString &sql, const Params &params);
    StatementObserver m_observer;
    std::unique_ptr<Db> m_side;
    bool failed(QSqlQuery &query, const QString &sql);
    bool m_txDoomed = false;
    QString m_serverRefusal;
};

} // namespace sw
