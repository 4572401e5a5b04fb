/*
 * Runs the program's SQL over one named Qt connection to SQLite, PostgreSQL or SQL Server, leaving
 * differences in wording to a Dialect. open() has to succeed first; reads then go through run,
 * usually by way of openQuery, and parameterised SQLite writes through a cache of prepared
 * statements in runWrite. A failed statement leaves its cause in m_lastFailure, and on the
 * openQuery and openPrepared paths a lost link also closes the connection. Transaction objects
 * nest by counting m_txDepth, while m_txDoomed carries an inner failure out to the outermost
 * commit.
 */
#include "db/Db.h"

#include "db/TextSearch.h"

#include "db/RecordModel.h"
#include "db/StatementCatalogue.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlRecord>
#include <QtDebug>

namespace sw {
namespace {

// Qt finds connections by name, so a Db created without one takes the next number; two objects
// sharing a name would replace each other's connection.
QAtomicInt g_connectionSerial;

// While a statement catalogue is active the engine's dialect is handed through its marking();
// otherwise it is used as created.
std::unique_ptr<Dialect> dialectFor(Engine engine)
{
    if (StatementCatalogue *catalogue = StatementCatalogue::active())
        return catalogue->marking(Dialect::create(engine));
    return Dialect::create(engine);
}

} // namespace

Db::Db(const DbSettings &settings, const QString &connectionName)
    : m_settings(settings)
    , m_name(connectionName.isEmpty() ? QStringLiteral("storewine-%1").arg(g_connectionSerial.fetchAndAddRelaxed(1))
                                      : connectionName)
    , m_dialect(dialectFor(settings.engine))
{
    // This only registers the connection and its driver. Nothing is contacted until open().
    QSqlDatabase::addDatabase(m_dialect->driverName(), m_name);
    applySettings();
}

// Switches to other settings and leaves the connection closed, so the caller has to open it again.
// The side connection is dropped because it was built from the old settings; side() makes a new
// one on demand.
void Db::reconfigure(const DbSettings &settings)
{
    close();
    m_side.reset();
    if (settings.engine != m_settings.engine) {
        // A registered connection cannot change its driver, so another engine means removing it
        // and adding it again under the same name. With the same engine only the settings are
        // replaced.
        QSqlDatabase::removeDatabase(m_name);
        m_dialect = dialectFor(settings.engine);
        QSqlDatabase::addDatabase(m_dialect->driverName(), m_name);
    }
    m_settings = settings;
    applySettings();
}

void Db::applySettings()
{
    const DbSettings &settings = m_settings;
    QSqlDatabase db = handle();
    switch (settings.engine) {
    case Engine::Sqlite:
        db.setDatabaseName(settings.file);
        // Several programs share the file; wait for a writer instead of failing.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(qMax(0, settings.busyTimeoutMs)));
        break;
    case Engine::Postgres:
        db.setHostName(settings.host);
        // -1 is Qt's value for an unset port, so a configured 0 or less leaves the choice to the
        // driver's default.
        db.setPort(settings.port > 0 ? settings.port : -1);
        db.setDatabaseName(settings.catalog);
        db.setUserName(settings.user);
        db.setPassword(settings.password);
        // With a schema given, the search path is set as part of connecting, so unqualified table
        // names are looked up there from the first statement.
        db.setConnectOptions(settings.schema.isEmpty()
                                 ? QStringLiteral("connect_timeout=5")
                                 : QStringLiteral("connect_timeout=5;options=-csearch_path=%1").arg(settings.schema));
        break;
    case Engine::SqlServer:
        db.setDatabaseName(settings.odbcConnectionString());
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=5"));
        break;
    }
}

Db::~Db()
{
    {
        // The inner block ends the life of this handle before removeDatabase, which complains
        // about a connection still in use. The false argument keeps the lookup from opening a
        // closed connection.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

// Creates a second connection with the same settings on first use and keeps it. It has its own
// transaction state and is not opened here.
Db &Db::side()
{
    if (!m_side) {
        m_side = std::make_unique<Db>(m_settings);
        m_side->setErrorLogDir(m_errorLogDir);
        m_side->keepFailureHistory(m_keepHistory);
    }
    return *m_side;
}

QSqlDatabase Db::handle() const
{
    // Without false, Qt would open a closed connection as a side effect, and isOpen() could then
    // not report it as closed.
    return QSqlDatabase::database(m_name, false);
}

// Returns true at once if already open; otherwise it connects and runs the checks and session
// setup. A failure before the connection is accepted returns false and, if error is given, puts
// the reason there.
bool Db::open(QString *error)
{
    QSqlDatabase db = handle();
    if (db.isOpen())
        return true;
    m_serverRefusal.clear();
    // SQLite would take an empty file for a new database and make it one;
    // a venue file that lost its contents must not be silently replaced.
    if (m_settings.engine == Engine::Sqlite) {
        const QFileInfo file(m_settings.file);
        if (file.exists() && file.isFile() && file.size() == 0) {
            if (error)
                *error = QStringLiteral("数据库文件%1是空的,不是场所的数据库")
                             .arg(QDir::toNativeSeparators(file.filePath()));
            return false;
        }
    }
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    if (m_settings.engine == Engine::Sqlite) {
        // WAL lets the bar PCs' readers go on while one of them writes.
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    }
    // A dialect without a version query skips the check, and so does a query that fails or returns
    // no row. Only a problem named by versionProblem refuses the server.
    if (const QString query = m_dialect->versionQuery(); !query.isEmpty()) {
        QSqlQuery q(db);
        if (q.exec(query) && q.next()) {
            if (const QString problem = m_dialect->versionProblem(q.value(0)); !problem.isEmpty()) {
                // The query is released before the connection it belongs to is closed.
                q = QSqlQuery();
                db.close();
                // Kept apart from the error text, so that a refused server version can be told
                // from a connection that could not be made; the next attempt to connect clears it.
                m_serverRefusal = problem;
                if (error)
                    *error = problem;
                return false;
            }
        }
    }
    // Session settings end with the connection, so they are applied on each new one.
    if (const QString setup = m_dialect->sessionSetup(); !setup.isEmpty())
        QSqlQuery(db).exec(setup);
    refreshTextIndexes();
    return true;
}

void Db::close()
{
    // Cached statements belong to this connection and are released before it closes; a later one
    // has to prepare its own.
    m_prepared.clear();
    m_writes.clear();
    QSqlDatabase db = handle();
    if (db.isOpen())
        db.close();
    // A transaction dies with its connection; its guard must not commit
    // statements a reopened connection ran on their own.
    if (m_txDepth > 0)
        m_txDoomed = true;
}

bool Db::isOpen() const
{
    return handle().isOpen();
}

QSqlQuery Db::newQuery() const
{
    QSqlQuery q(handle());
    // Rows can only be read onwards, which spares the driver from keeping those already passed. It
    // has to be set before the statement runs.
    q.setForwardOnly(true);
    return q;
}

// Reports a statement before it is executed, so failing ones are reported too. The SQL is passed
// in its original form, not as the dialect rewrites it.
void Db::observe(const QString &sql, const Params &params)
{
    if (StatementCatalogue *catalogue = StatementCatalogue::active()) {
        // The values Day() would have typed, left as text.
        QStringList dateTexts;
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            if (it.value().metaType().id() == QMetaType::QString
                && Day(it.value().toString()).metaType().id() == QMetaType::QDate)
                dateTexts << it.key();
        catalogue->record(m_settings.engine, sql, dateTexts);
    }
    if (m_observer)
        m_observer(sql, params);
}

// Turns text of the exact form yyyy-MM-dd into a date and returns anything else unchanged.
// "2024-02-28" becomes a date; "2024-2-28" misses the pattern, and "2024-02-30" matches it but is
// no real day, so both stay text.
QVariant Day(const QString &isoDate)
{
    static const QRegularExpression day(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!day.match(isoDate).hasMatch())
        return isoDate;
    const QDate date = QDate::fromString(isoDate, Qt::ISODate);
    return date.isValid() ? QVariant(date) : QVariant(isoDate);
}

namespace {

// A row's values with its business dates typed. Written into a column of
// any type a date reads back as the same text, so an insert needs no
// knowledge of which columns are DATETIME.
Params typedDays(const Params &values)
{
    Params typed = values;
    for (auto it = typed.begin(); it != typed.end(); ++it)
        if (it->metaType().id() == QMetaType::QString)
            *it = Day(it->toString());
    return typed;
}

} // namespace

// Executes one statement on a fresh query and clears m_lastFailure first, so that it describes
// this statement only. A failure is recorded but the connection is left alone; closing it on a
// lost link is up to failed().
bool Db::run(QSqlQuery &query, const QString &sql, const Params &params)
{
    observe(sql, params);
    m_lastFailure = {};
    query = newQuery();
    const QString text = m_dialect->statementText(sql);
    bool ok = false;
    // PostgreSQL cannot prepare DDL; a statement without values needs no plan.
    if (params.isEmpty()) {
        ok = query.exec(text);
    } else if (query.prepare(text)) {
        // Parameter names come without the colon, which is added here. A value passes through the
        // dialect so that the driver gets a type it can bind.
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            query.bindValue(QLatin1Char(':') + it.key(), m_dialect->boundValue(it.value()));
        ok = query.exec();
    }
    if (!ok)
        noteQueryFailure(query, sql);
    return ok;
}

// Must run while the query still holds its error, thus before failed(), which may replace the
// query and close the connection.
void Db::noteQueryFailure(const QSqlQuery &query, const QString &sql)
{
    const QSqlError error = lastError(query);
    m_lastFailure.cause = error.text().trimmed();
    m_lastFailure.linkLost = isConnectionLost(error);
    m_lastFailure.ownText = error.type() == QSqlError::UnknownError;
    if (m_keepHistory)
        writeFailureHistory(sql);
}

void Db::writeFailureHistory(const QString &sql) const
{
    const QString dir = m_errorLogDir.isEmpty() ? QDir::currentPath() : m_errorLogDir;
    const QString path = QDir(dir).filePath(QStringLiteral("SQLErrorHistory.log"));
    // An oversized log becomes the ".1" file. The old ".1" is removed first because QFile::rename
    // does not overwrite, so one earlier log is kept at most.
    if (QFileInfo(path).size() > kFailureHistoryBytes) {
        QFile::remove(path + QStringLiteral(".1"));
        QFile::rename(path, path + QStringLiteral(".1"));
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    // Line breaks in the cause and the SQL become blanks, so each entry takes exactly two lines.
    f.write(QStringLiteral("%1 %2 %3\n    %4\n")
                .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs),
                     m_lastFailure.linkLost ? QStringLiteral("[link lost]") : QStringLiteral("[refused]"),
                     QString(m_lastFailure.cause).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                     QString(sql).replace(QLatin1Char('\n'), QLatin1Char(' ')))
                .toUtf8());
}

bool Db::isConnectionLost(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    if (m_settings.engine == Engine::Sqlite) {
        // The SQLite driver files every failed step as a connection error,
        // even "LIKE or GLOB pattern too complex"; only the file itself
        // going away or becoming unreadable is a lost link.
        bool numeric = false;
        // SQLite's extended codes carry the primary code in the low byte: 522 & 0xFF is 10, an I/O
        // error.
        const int primary = code.toInt(&numeric) & 0xFF;
        if (!numeric)
            return error.type() == QSqlError::ConnectionError && !isOpen();
        return primary == 10 /* IOERR */ || primary == 14 /* CANTOPEN */ || primary == 26 /* NOTADB */;
    }
    if (error.type() == QSqlError::ConnectionError)
        return true;
    // SQLSTATE class 08 is a connection exception; 57P0x an administrator
    // shutdown of the server or of our session.
    if (code.startsWith(QLatin1String("08")) || code.startsWith(QLatin1String("57P0")))
        return true;
    // The driver closed the connection itself when the statement found it
    // dead (PostgreSQL, a prepared statement after the server ended the
    // session): gone, though the error names no connection state.
    if (!isOpen())
        return true;
    if (m_settings.engine == Engine::Postgres && !code.isEmpty())
        return false; // the server answered with a SQLSTATE: it is there
    // Reached when the error itself does not settle the matter. A trivial statement then shows
    // whether the server still answers, at the price of a round trip, which is why the cheaper
    // tests come first.
    QSqlQuery probe(handle());
    if (probe.exec(QStringLiteral("SELECT 1")))
        return false;
    // A transaction that already failed refuses everything, yet is connected.
    return probe.lastError().nativeErrorCode() != QLatin1String("25P02");
}

// Truncate means the file holds just one statement, the last that met a lost link.
void Db::writeErrorLog(const QString &sql) const
{
    const QString dir = m_errorLogDir.isEmpty() ? QDir::currentPath() : m_errorLogDir;
    QFile f(QDir(dir).filePath(QStringLiteral("SQLError.log")));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(sql.toUtf8());
}

void Db::refreshTextIndexes()
{
    m_textIndexed = textIndexesPresent(handle(), m_settings.engine);
    if (m_textIndexed || m_settings.engine != Engine::Postgres)
        return;
    // Said once a process, not on every reconnect, and not before the
    // venue's tables exist.
    static bool told = false;
    QSqlQuery q(handle());
    if (!told && q.exec(QStringLiteral("SELECT to_regclass('storedwine') IS NOT NULL")) && q.next()
        && q.value(0).toBool()) {
        told = true;
        qInfo().noquote() << "the database has no pg_trgm extension: the search boxes read with LIKE";
    }
}

// On failure the query may already have been replaced by an empty one, so callers should take the
// reason from m_lastFailure and not from the query.
bool Db::openQuery(QSqlQuery &query, const QString &sql, const Params &params)
{
    if (!isOpen()) {
        noteClosed();
        return false;
    }
    if (run(query, sql, params))
        return true;
    return failed(query, sql);
}

// Found leaves the query standing on the first row, ready for value(). Failed and NotFound are
// kept apart so that an unreadable database is not taken for a missing record.
Lookup Db::openRow(QSqlQuery &query, const QString &sql, const Params &params)
{
    if (!openQuery(query, sql, params))
        return Lookup::Failed;
    if (query.next())
        return Lookup::Found;
    // A row the engine could not hand over (a lock, a lost link mid-fetch)
    // is no answer, not an empty one.
    if (query.lastError().isValid()) {
        noteQueryFailure(query, sql);
        failed(query, sql);
        return Lookup::Failed;
    }
    return Lookup::NotFound;
}

// The value is reset first, so nothing from an earlier call survives a miss. A NULL in the column
// still returns Found, which the value alone would not show.
Lookup Db::lookup(QVariant *value, const QString &sql, const Params &params)
{
    *value = QVariant();
    QSqlQuery q;
    const Lookup found = openRow(q, sql, params);
    if (found == Lookup::Found)
        *value = q.value(0);
    return found;
}

Lookup Db::lookup(QString *text, const QString &sql, const Params &params)
{
    QVariant value;
    const Lookup found = lookup(&value, sql, params);
    *text = value.toString();
    return found;
}

bool Db::load(RecordModel *into, const QString &sql, const Params &params)
{
    QSqlQuery q;
    if (!openQuery(q, sql, params)) {
        // Old rows are dropped on failure, so they cannot pass for the result of this query.
        into->clear();
        return false;
    }
    into->load(q);
    return true;
}

// Builds the page statement from a plain select, which must already have a Where clause because
// the bound is added with " And ". For key column K the follow-up page ends in " And K>:after
// Order By K", limited to page rows by the dialect.
bool Db::loadPages(RecordModel *into, const QString &select, const Params &params, const QString &keyColumn,
                   const QString &keyField, int page, const QVariant &from)
{
    return loadPages(
        into,
        [&](const QString &bound, Params *values) {
            *values = params;
            const QString start = bound.isEmpty() ? QString() : QStringLiteral(" And ") + bound.arg(keyColumn);
            return m_dialect->firstRows(select + start + QStringLiteral(" Order By ") + keyColumn, page);
        },
        keyField, page, from);
}

bool Db::loadPages(RecordModel *into, const PageStatement &pageOf, const QString &keyField, int page,
                   const QVariant &from)
{
    // The former continuation goes before loading, so a failed or short load cannot go on with
    // pages of the previous query.
    into->setMoreRows(nullptr);
    Params first;
    const QString sql = pageOf(from.isValid() ? QStringLiteral("%1>=:from") : QString(), &first);
    if (from.isValid())
        first.insert(QStringLiteral("from"), from);
    if (!load(into, sql, first))
        return false;
    // A short first page proves there is nothing more to fetch, so no continuation is set.
    if (into->rowCount() < page)
        return true;
    Params values;
    const QString next = pageOf(QStringLiteral("%1>:after"), &values);
    // Each further page starts after the key of the last row held, so the key must be unique: rows
    // sharing it across a page end would be skipped. The result says whether to expect more: with
    // a page of 50 and 120 rows, the fetches bring 50, 50 and 20, and the last returns false. The
    // function captures this, so the Db must outlive its use.
    into->setMoreRows([this, next, values, keyField, page](RecordModel &rows) {
        Params after = values;
        after.insert(QStringLiteral("after"), rows.value(rows.rowCount() - 1, keyField));
        QSqlQuery q;
        return openQuery(q, next, after) && rows.append(q) == page;
    });
    return true;
}

// Returns a query owned by m_prepared, or null on failure. A further call with the same SQL binds
// and runs that same query again, so earlier results must have been read by then; close() discards
// it.
QSqlQuery *Db::openPrepared(const QString &sql, const Params &params)
{
    if (!isOpen()) {
        noteClosed();
        return nullptr;
    }
    observe(sql, params);
    m_lastFailure = {};
    auto it = m_prepared.find(sql);
    if (it == m_prepared.end()) {
        QSqlQuery q = newQuery();
        if (!q.prepare(m_dialect->statementText(sql))) {
            noteQueryFailure(q, sql);
            failed(q, sql);
            return nullptr;
        }
        it = m_prepared.insert(sql, q);
    }
    QSqlQuery &q = *it;
    for (auto p = params.cbegin(); p != params.cend(); ++p)
        q.bindValue(QLatin1Char(':') + p.key(), m_dialect->boundValue(p.value()));
    if (q.exec())
        return &q;
    // The copy shares the failed result and keeps the error readable, since removing the entry
    // ends the query that q refers to.
    QSqlQuery broken = q;
    m_prepared.remove(sql);
    noteQueryFailure(broken, sql);
    failed(broken, sql);
    return nullptr;
}

// Follows noteQueryFailure, whose linkLost it reads. A lost link logs the statement, releases the
// query and closes the connection, which also dooms a running transaction; other errors are only
// printed. It returns false so that callers can pass the result straight on.
bool Db::failed(QSqlQuery &query, const QString &sql)
{
    if (m_lastFailure.linkLost) {
        writeErrorLog(sql);
        query = QSqlQuery();
        close();
    } else {
        qWarning().noquote() << "query failed:" << m_lastFailure.cause;
    }
    return false;
}

QSqlError Db::lastError(const QSqlQuery &query) const
{
    const QSqlError error = query.lastError();
    // A statement on a connection that is gone fails without a word from
    // the driver; the caller still has to say why.
    if (error.type() == QSqlError::NoError && !isOpen())
        return QSqlError(QStringLiteral("与数据库的连接已断开,请检查网络连接是否正常"), QString(),
                         QSqlError::ConnectionError);
    return error;
}

// SQLite codes a table's triggers into every statement prepared against it,
// which for the lines' ledger triggers costs milliseconds a statement: writes
// are prepared once per connection and only re-bound afterwards.
bool Db::runWrite(QSqlQuery &query, const QString &sql, const Params &params)
{
    // Other engines, statements without values and a closed connection take the plain path through
    // run.
    if (m_settings.engine != Engine::Sqlite || params.isEmpty() || !handle().isOpen())
        return run(query, sql, params);
    // Statements built with their values in the text would only fill it.
    constexpr qsizetype kKeptWrites = 256;
    observe(sql, params);
    m_lastFailure = {};
    auto it = m_writes.find(sql);
    // A value left out must be NULL as on a fresh statement, whatever the
    // driver keeps of the last run.
    if (it == m_writes.end() || it->names != params.keys()) {
        // A changed set of names replaces just its own entry. A new statement arriving at 256
        // entries empties the whole cache, which then refills from the writes still in use.
        if (it != m_writes.end())
            m_writes.erase(it);
        else if (m_writes.size() >= kKeptWrites)
            m_writes.clear();
        query = newQuery();
        if (!query.prepare(m_dialect->statementText(sql))) {
            noteQueryFailure(query, sql);
            return false;
        }
        it = m_writes.insert(sql, {query, params.keys()});
    }
    // The copy shares the prepared statement in the cache, so what is bound and executed here is
    // the cached one.
    query = it->query;
    for (auto p = params.cbegin(); p != params.cend(); ++p)
        query.bindValue(QLatin1Char(':') + p.key(), m_dialect->boundValue(p.value()));
    if (query.exec())
        return true;
    // A statement that failed is not kept; the next write with this SQL prepares it afresh.
    m_writes.erase(it);
    noteQueryFailure(query, sql);
    return false;
}

bool Db::postRecord(const QString &sql, const Params &params)
{
    QSqlQuery q;
    if (runWrite(q, sql, params)) {
        // finish() resets the statement, which stays alive in the cache and could otherwise keep
        // its resources or locks.
        q.finish();
        return true;
    }
    qWarning().noquote() << "save failed:" << m_lastFailure.cause;
    return false;
}

bool Db::exec(const QString &sql, const Params &params, QSqlError *error)
{
    QSqlQuery q;
    if (runWrite(q, sql, params)) {
        q.finish();
        return true;
    }
    if (error)
        *error = lastError(q);
    return false;
}

int Db::execCount(const QString &sql, const Params &params, QSqlError *error)
{
    QSqlQuery q;
    if (runWrite(q, sql, params)) {
        // Read before finish(), after which the query is inactive and the count is gone. An update
        // that matched nothing gives 0, while a failed one gives -1.
        const int rows = q.numRowsAffected();
        q.finish();
        return rows;
    }
    if (error)
        *error = lastError(q);
    return -1;
}

// Failure, no row and a NULL value can look alike in the result; a caller who must tell a failure
// apart has to pass error.
QVariant Db::scalar(const QString &sql, const Params &params, QSqlError *error)
{
    QSqlQuery q;
    if (!run(q, sql, params)) {
        if (error)
            *error = lastError(q);
        return {};
    }
    return q.next() ? q.value(0) : QVariant();
}

// Columns and placeholders come from one pass over the map, so they line up: values A and B for
// table T give INSERT INTO T (A,B) VALUES (:A,:B).
QString Db::insertSql(const QString &table, const Params &values)
{
    QStringList columns, holders;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        columns << it.key();
        holders << QLatin1Char(':') + it.key();
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, columns.join(QLatin1Char(',')), holders.join(QLatin1Char(',')));
}

bool Db::insertRow(const QString &table, const Params &values, QSqlError *error)
{
    return exec(insertSql(table, values), typedDays(values), error);
}

// Returns the new row's key, or an invalid value on failure. SQLite reports it through the driver;
// on the other engines the statement shaped by insertWithKey returns it as a row.
QVariant Db::insert(const QString &table, const Params &values, const QString &keyColumn, QSqlError *error)
{
    QSqlQuery q;
    if (!run(q, m_dialect->insertWithKey(insertSql(table, values), keyColumn), typedDays(values))) {
        if (error)
            *error = lastError(q);
        return {};
    }
    if (m_settings.engine == Engine::Sqlite)
        return q.lastInsertId();
    return q.next() ? q.value(0) : QVariant();
}

QDateTime Db::serverNow(QSqlError *error)
{
    const QVariant v = scalar(m_dialect->serverNowQuery(), {}, error);
    // An answer without a value but also without an error gets a message here, so a caller
    // checking error does not take it for success.
    if (!v.isValid() && error && error->type() == QSqlError::NoError)
        *error = QSqlError(QStringLiteral("无法读取数据库服务器的时间"), {}, QSqlError::UnknownError);
    // Some drivers deliver the time as text, which is read as an ISO date and time.
    if (v.metaType().id() == QMetaType::QString)
        return QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    return v.toDateTime();
}

// ---- ReadOnly -----------------------------------------------------------

Db::ReadOnly::ReadOnly(Db &db)
    : m_db(db)
{
    // The read-only mode opens with a statement of its own and cannot start inside a running
    // transaction, so it stays inactive and keeps the reason in m_error.
    if (db.inTransaction()) {
        m_error = QSqlError(QStringLiteral("只读查询不能在事务中执行"), {}, QSqlError::TransactionError);
        return;
    }
    m_active = db.exec(db.dialect().beginReadOnly(), {}, &m_error);
}

Db::ReadOnly::~ReadOnly()
{
    // Ended only if it was begun, so a refused guard does not end someone else's transaction.
    if (m_active)
        m_db.exec(m_db.dialect().endReadOnly());
}

// ---- Transaction --------------------------------------------------------

Db::Transaction::Transaction(Db &db)
    : m_db(db)
{
    // A transaction inside another one sends nothing to the database. It joins the outer one and
    // only raises the depth.
    if (db.m_txDepth > 0) {
        m_joined = true;
        m_active = true;
        ++db.m_txDepth;
        return;
    }
    if (!db.isOpen()) {
        m_beginError = QSqlError(QStringLiteral("数据库未连接"), {}, QSqlError::ConnectionError);
        db.noteClosed();
        return;
    }
    if (db.m_settings.engine == Engine::Sqlite) {
        // Take the write lock now: a deferred transaction that upgrades later
        // can dead-lock against another PC doing the same.
        QSqlQuery q(db.handle());
        m_active = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
        if (!m_active)
            m_beginError = q.lastError();
    } else {
        m_active = db.handle().transaction();
        if (!m_active)
            m_beginError = db.handle().lastError();
    }
    // A driver may refuse without giving a reason; this supplies one, so begun() has a text to
    // hand out.
    if (!m_active && m_beginError.type() == QSqlError::NoError)
        m_beginError = QSqlError(QStringLiteral("无法开始事务,请检查网络连接是否正常"), {},
                                 db.isOpen() ? QSqlError::TransactionError : QSqlError::ConnectionError);
    if (m_active) {
        db.m_txDepth = 1;
        db.m_txDoomed = false;
    } else {
        // Judged before close(), because the test may look at the open connection. After a lost
        // link the connection is closed, so that the next open() really reconnects.
        const bool lost = db.isConnectionLost(m_beginError);
        if (lost)
            db.close();
        db.m_lastFailure = {m_beginError.text().trimmed(), lost, m_beginError.type() == QSqlError::UnknownError};
    }
}

Db::Transaction::~Transaction()
{
    // Leaving the scope without a commit undoes the work. After a commit m_active is false and
    // this does nothing.
    rollback();
}

bool Db::Transaction::commit(QSqlError *error)
{
    if (!m_active)
        return false;
    // An inner commit only lowers the depth; its changes become permanent when the outermost
    // transaction commits.
    if (m_joined) {
        m_active = false;
        --m_db.m_txDepth;
        return true;
    }
    // Set when an inner transaction rolled back or the connection was closed meanwhile. An
    // existing m_lastFailure is kept, as it names the step that went wrong, while error gets the
    // general message.
    if (m_db.m_txDoomed) {
        const QSqlError doomed(QStringLiteral("事务中的一步已失败,全部撤销"), {}, QSqlError::TransactionError);
        if (!m_db.m_lastFailure.isFailure())
            m_db.m_lastFailure = {doomed.text().trimmed(), false, false};
        if (error)
            *error = doomed;
        rollback();
        return false;
    }
    bool ok;
    QSqlError e;
    if (m_db.m_settings.engine == Engine::Sqlite) {
        QSqlQuery q(m_db.handle());
        ok = q.exec(QStringLiteral("COMMIT"));
        e = q.lastError();
    } else {
        ok = m_db.handle().commit();
        e = m_db.handle().lastError();
    }
    if (!ok) {
        // The screen words what its operation's commit met, as any statement.
        m_db.m_lastFailure = {e.text().trimmed(), m_db.isConnectionLost(e), e.type() == QSqlError::UnknownError};
        if (error)
            *error = e;
        // A refused commit can leave the transaction open, so it is rolled back explicitly; the
        // error was saved beforehand.
        rollback();
        return false;
    }
    m_active = false;
    m_db.m_txDepth = 0;
    return true;
}

bool Db::Transaction::begun(QString *error) const
{
    // error must not be null when the transaction did not begin; the overload taking a Failure
    // accepts null.
    if (!m_active)
        *error = m_beginError.text();
    return m_active;
}

bool Db::Transaction::commit(QString *error)
{
    QSqlError e;
    if (commit(&e))
        return true;
    *error = e.text();
    return false;
}

bool Db::Transaction::begun(Failure *failure) const
{
    if (!m_active && failure)
        *failure = Failure::saveOf(m_db.lastFailure());
    return m_active;
}

bool Db::Transaction::commit(Failure *failure)
{
    // The cast picks the QSqlError overload, since a bare nullptr would fit all three.
    if (commit(static_cast<QSqlError *>(nullptr)))
        return true;
    if (failure)
        *failure = Failure::saveOf(m_db.lastFailure());
    return false;
}

void Db::Transaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    // An inner rollback cannot undo its own part alone, so it dooms the outer transaction, whose
    // commit will then undo the whole.
    if (m_joined) {
        --m_db.m_txDepth;
        m_db.m_txDoomed = true;
        return;
    }
    m_db.m_txDepth = 0;
    m_db.m_txDoomed = false;
    // On a closed connection the transaction has already ended, so resetting the counters is
    // enough.
    if (!m_db.isOpen())
        return;
    if (m_db.m_settings.engine == Engine::Sqlite) {
        QSqlQuery q(m_db.handle());
        q.exec(QStringLiteral("ROLLBACK"));
    } else {
        m_db.handle().rollback();
    }
}

} // namespace sw
