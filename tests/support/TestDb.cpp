/*
 * Gives storage tests throwaway databases and tells data-driven tests which engines to run on. A
 * TestDb takes a number from a process-wide counter, prepares its place (a file in its own
 * temporary folder, or a new PostgreSQL schema), opens one Db there and applies the tables unless
 * told not to; its destructor drops the schema again. The first one constructed also installs a
 * message handler that stays for the rest of the process.
 */
#include "support/TestDb.h"

#include "db/Schema.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QTest>

#include <cstdlib>

namespace sw::test {
namespace {

QAtomicInt g_serial;
QtMessageHandler g_previousHandler = nullptr;

// A column read by a name its SELECT lacks reads as null, with only a
// warning; in a test it stops the run where it happened.
void failOnUnknownColumn(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.contains(QLatin1String(": unknown field name")))
        type = QtFatalMsg;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
    // Qt aborts by itself only for messages that began as fatal; this one began as a warning, so
    // the abort has to happen here.
    if (type == QtFatalMsg)
        std::abort();
}

bool pgServer(DbSettings *out)
{
    const QString spec = qEnvironmentVariable("STOREWINE_TEST_PG");
    // "tester@dbhost:5433/shop" gives user tester, host dbhost, port 5433 and database shop.
    // "dbhost" alone gives postgres for both names and port 0, since toInt() of an empty capture
    // is 0. On no match the settings stay untouched.
    static const QRegularExpression re(QStringLiteral("^(?:([^@]+)@)?([^:/]+)(?::(\\d+))?(?:/(\\w+))?$"));
    const auto m = re.match(spec.trimmed());
    if (spec.isEmpty() || !m.hasMatch())
        return false;
    out->engine = Engine::Postgres;
    out->user = m.captured(1).isEmpty() ? QStringLiteral("postgres") : m.captured(1);
    out->host = m.captured(2);
    out->port = m.captured(3).toInt();
    out->catalog = m.captured(4).isEmpty() ? QStringLiteral("postgres") : m.captured(4);
    return true;
}

} // namespace

QList<Engine> testEngines()
{
    QList<Engine> engines{Engine::Sqlite};
    DbSettings pg;
    if (pgServer(&pg))
        engines << Engine::Postgres;
    return engines;
}

void addEngineColumn()
{
    QTest::addColumn<sw::Engine>("engine");
}

void addEngineRows(const QString &caseName)
{
    for (Engine e : testEngines()) {
        const QString tag = caseName.isEmpty() ? engineName(e) : caseName + QLatin1Char('/') + engineName(e);
        QTest::newRow(qPrintable(tag)) << e;
    }
}

TestDb::TestDb(Engine engine, bool withTables)
{
    // Run once per process: a second install would make g_previousHandler point at
    // failOnUnknownColumn itself, which would then call itself without end.
    static const bool watching = [] {
        g_previousHandler = qInstallMessageHandler(failOnUnknownColumn);
        return true;
    }();
    Q_UNUSED(watching);
    const int serial = g_serial.fetchAndAddRelaxed(1);
    if (engine == Engine::Sqlite) {
        m_settings.engine = Engine::Sqlite;
        m_settings.file = m_dir.filePath(QStringLiteral("venue.db"));
    } else {
        if (!pgServer(&m_settings)) {
            m_error = QStringLiteral("STOREWINE_TEST_PG is not set");
            return;
        }
        m_settings.schema = QStringLiteral("t%1_%2").arg(QCoreApplication::applicationPid()).arg(serial);
        Db admin(m_settings); // the schema is not set yet: the default search path
        // The fixture's own statements stay out of the statement catalogue.
        QSqlQuery create;
        if (admin.open(&m_error))
            create = QSqlQuery(admin.handle());
        // Returning here leaves m_db null and m_valid false, so a test must check isValid() before
        // it calls db().
        if (!m_error.isEmpty() || !create.exec(QStringLiteral("CREATE SCHEMA %1").arg(m_settings.schema))) {
            m_error = QStringLiteral("cannot create a test schema: %1 %2").arg(m_error, create.lastError().text());
            return;
        }
    }
    m_db = std::make_unique<Db>(m_settings);
    m_db->setErrorLogDir(m_dir.path());
    if (!m_db->open(&m_error))
        return;
    m_valid = !withTables || applySchema(*m_db, &m_error);
}

TestDb::~TestDb()
{
    // Closed before the drop, so that no lock this connection still holds can make DROP SCHEMA
    // wait.
    m_db.reset();
    if (m_settings.engine == Engine::Postgres && !m_settings.schema.isEmpty()) {
        DbSettings adminSettings = m_settings;
        adminSettings.schema.clear();
        Db admin(adminSettings);
        if (admin.open()) {
            // DROP ... CASCADE reports the objects it takes along as a notice; this level keeps
            // that out of the test output.
            execOwn(admin, QStringLiteral("SET client_min_messages TO warning"));
            execOwn(admin, QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_settings.schema));
        }
    }
}

bool TestDb::insert(const QString &table, const QList<Params> &rows)
{
    for (const Params &row : rows) {
        QSqlError e;
        if (!m_db->insertRow(table, row, &e)) {
            qWarning().noquote() << "fixture insert into" << table << "failed:" << e.text();
            return false;
        }
    }
    return true;
}

int TestDb::count(const QString &table, const QString &where, const Params &params)
{
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + table
        + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
    // The test's own reading, beside Db: its conditions are the tests' and
    // stay out of the statement catalogue.
    QSqlQuery q(m_db->handle());
    bool ok = q.prepare(sql);
    for (auto it = params.cbegin(); ok && it != params.cend(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
    ok = ok && q.exec() && q.next();
    if (!ok)
        qWarning().noquote() << "count failed:" << q.lastError().text();
    // -1 marks a failed query, so it can't pass for an empty table's 0.
    return ok ? q.value(0).toInt() : -1;
}

} // namespace sw::test
