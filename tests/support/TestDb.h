#pragma once
#include "db/Db.h"

#include <QList>
#include <QTemporaryDir>

#include <memory>

namespace sw::test {

// The engines a storage test runs on: SQLite always, PostgreSQL when
// STOREWINE_TEST_PG names a server as [user@]host:port[/database].
QList<Engine> testEngines();
// Adds one row per engine to a data-driven test, in column "engine".
void addEngineColumn();
void addEngineRows(const QString &caseName = {});

// A fresh venue database with every table and nothing in them, dropped when
// the object goes. On PostgreSQL each one is a schema of its own.
class TestDb
{
public:
    // Without tables, for a test that makes its own (an earlier version's).
    explicit TestDb(Engine engine, bool withTables = true);
    ~TestDb();

    bool isValid() const { return m_valid; }
    QString error() const { return m_error; }
    Db &db() { return *m_db; }
    // Settings for further connections to the same database (other PCs).
    const DbSettings &settings() const { return m_settings; }
    QString dir() const { return m_dir.path(); }

    // Inserts rows given as column → value maps; fails the test on error.
    bool insert(const QString &table, const QList<Params> &rows);
    int count(const QString &table, const QString &where = {}, const Params &params = {});

private:
    QTemporaryDir m_dir;
    DbSettings m_settings;
    std::unique_ptr<Db> m_db;
    bool m_valid = false;
    QString m_error;
};

// Runs a statement of the test's own (a trigger that provokes a failure, a
// planner setting) beside Db, so that the statement catalogue holds only
// what the desk itself sends.
inline bool execOwn(Db &db, const QString &sql)
{
    QSqlQuery q(db.handle());
    return q.exec(sql);
}

} // namespace sw::test

Q_DECLARE_METATYPE(sw::Engine)
Q_DECLARE_METATYPE(sw::Lookup)

#define SW_ENGINE_DB(var)                                                                                              \
    QFETCH(sw::Engine, engine);                                                                                        \
    sw::test::TestDb var(engine);                                                                                      \
    QVERIFY2(var.isValid(), qPrintable(var.error()))
