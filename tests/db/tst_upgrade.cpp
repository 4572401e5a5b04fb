/*
 * Tests upgradeSchema() on databases as an earlier desk left them, on each engine under test.
 * Schema files kept as fixtures build the old tables, fill() adds a few rows, and the upgrade runs
 * on them. The result is then compared with the current schema definition, used through the query
 * and reminder classes, backed up and restored with the database's own tools, and upgraded a
 * second time. Row counts taken before the upgrade are the measure at each of these stages. Two
 * smaller tests cover a database newer than the program and the version messages.
 */
#include "base/Clock.h"
#include "db/Schema.h"
#include "db/TextSearch.h"
#include "db/Upgrade.h"
#include "deposit/ExpiryReminders.h"
#include "queries/StoredWineDetailQuery.h"
#include "queries/StoredWineTotals.h"

#include "support/HostTools.h"
#include "support/TestDb.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace sw;
using namespace sw::test;

namespace {

// The schema files of an earlier commit of this project, kept as they were
// (tag schema-030f0cd: before the reminders, the line history, the version
// and the search indexes).
QStringList earlierSchema(Engine engine, const QStringList &columnsLeftOut)
{
    QFile f(qEnvironmentVariable("STOREWINE_SOURCE_DIR")
            + QStringLiteral("/tests/db/fixtures/schema-030f0cd/%1.sql").arg(engineName(engine)));
    // An empty list stands for a file that could not be read; the caller notices by the number of
    // statements.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    // Comments go first, because the text is split at semicolons below and one inside a comment
    // would cut a statement in two. The split also relies on no statement holding a semicolon of
    // its own.
    text.remove(QRegularExpression(QStringLiteral("--[^\n]*")));
    // An even older database: some columns were not there yet.
    for (const QString &column : columnsLeftOut)
        text.remove(QRegularExpression(QStringLiteral("\\n\\s*%1 [^\\n]*,").arg(column)));
    QStringList out;
    for (const QString &part : text.split(u';')) {
        // The pattern above removes a column's whole line up to its comma, so a column to leave
        // out must not be the last in its table. An index that names such a column is dropped as
        // well, since creating it would fail.
        const bool onALeftOut = part.contains(QLatin1String("CREATE INDEX"))
            && std::any_of(columnsLeftOut.cbegin(), columnsLeftOut.cend(),
                           [&](const QString &c) { return part.contains(c); });
        if (!part.trimmed().isEmpty() && !onALeftOut)
            out << part.trimmed();
    }
    return out;
}

QStringList tablesOf(const QStringList &statements)
{
    // Anchored at the very start of the text, which works because earlierSchema() trims each
    // statement.
    static const QRegularExpression table(QStringLiteral("^CREATE TABLE (\\w+)"));
    QStringList out;
    for (const QString &s : statements)
        if (const auto m = table.match(s); m.hasMatch())
            out << m.captured(1);
    return out;
}

// Names the engine's catalogue holds, lowered: the test's own reading.
QStringList catalogue(Db &db, const char *kind)
{
    // The kind is "table" or "index". Names are lowered because PostgreSQL folds unquoted names to
    // lower case while SQLite keeps them as written; callers lower the names they look for.
    QSqlQuery q(db.handle());
    if (db.settings().engine == Engine::Sqlite)
        q.exec(QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type='%1'").arg(QLatin1String(kind)));
    else if (qstrcmp(kind, "table") == 0)
        q.exec(QStringLiteral("SELECT lower(table_name) FROM information_schema.tables WHERE "
                              "table_schema=current_schema()"));
    else
        q.exec(QStringLiteral("SELECT lower(indexname) FROM pg_indexes WHERE schemaname=current_schema()"));
    // A query that failed yields no rows, so the list stays empty and the caller's search for a
    // name fails.
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// A small venue as the earlier desk kept it.
bool fill(TestDb &db)
{
    // Dates are relative to the day of the run, so the wines are always stored today and end in
    // five days, inside the period the totals ask for.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const QString soon = QDate::currentDate().addDays(5).toString(Qt::ISODate);
    // Later checks rest on these rows: the first guest owns two of the three wines, the quantities
    // 2, 1 and 3 add up to 6, and one wine number contains 00003. The chain stops at the first
    // insert that fails.
    return db.insert(QStringLiteral("OK_SysPara"), {{{"SP_Name", QStringLiteral("系统日期")}, {"SP_Value", today}}})
        && db.insert(QStringLiteral("FoodType"), {{{"FT_No", "01"}, {"FT_Name", QStringLiteral("洋酒")}}})
        && db.insert(
            QStringLiteral("Food"),
            {{{"FD_No", "10001"}, {"FD_Name", QStringLiteral("芝华士12年")}, {"FT_No", "01"}, {"FD_CanStore", 1}}})
        && db.insert(
            QStringLiteral("StoredWineMain"),
            {{{"SWM_No", "0000001"}, {"SWM_GuestName", QStringLiteral("欧阳先生")}, {"SWM_TelNo", "13900001111"}},
             {{"SWM_No", "0000002"}, {"SWM_GuestName", QStringLiteral("李女士")}, {"SWM_TelNo", "13800002222"}}})
        && db.insert(QStringLiteral("StoredWine"),
                     {{{"SW_No", "1000001"},
                       {"SWM_No", "0000001"},
                       {"FD_No", "10001"},
                       {"SW_FoodName", QStringLiteral("芝华士12年")},
                       {"SW_Quantity", 2},
                       {"SW_StoreDate", today},
                       {"SW_EndDate", soon},
                       {"SW_TelNo", "13900001111"},
                       {"SW_ReceiveHintMsgBeforeDays7", 1}},
                      {{"SW_No", "1000002"},
                       {"SWM_No", "0000001"},
                       {"FD_No", "10001"},
                       {"SW_FoodName", QStringLiteral("芝华士12年")},
                       {"SW_Quantity", 1},
                       {"SW_StoreDate", today},
                       {"SW_EndDate", soon}},
                      {{"SW_No", "1000003"},
                       {"SWM_No", "0000002"},
                       {"FD_No", "10001"},
                       {"SW_FoodName", QStringLiteral("芝华士12年")},
                       {"SW_Quantity", 3},
                       {"SW_StoreDate", today},
                       {"SW_EndDate", soon},
                       {"SW_Resumed", 1},
                       {"SW_ResumeDate", today},
                       {"SW_ResumeExchangeQuantity", 1}}});
}

// A backup taken the way docs/install.md tells the administrator, restored
// beside the database: SQLite's online backup, pg_dump and pg_restore. The
// counts of every table in the copy.
bool restoredCopy(TestDb &db, const QStringList &tables, QMap<QString, int> *rows, QString *why)
{
    const DbSettings &s = db.settings();
    // Starts as the settings of the tested database and is then pointed at the copy. For
    // PostgreSQL the schema name stays, because the dump creates the same schema in the new
    // database.
    DbSettings copy = s;
    // Runs a host program for at most two minutes; on failure the command line and its error
    // output go to the caller's message.
    auto run = [why](const QString &program, const QStringList &args) {
        QProcess p;
        p.start(program, args);
        if (p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return true;
        *why = program + QLatin1Char(' ') + args.join(u' ') + QStringLiteral(": ")
            + QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    };
    // Stays open until the end for PostgreSQL, where it also drops the restored database; for
    // SQLite it remains null.
    std::unique_ptr<Db> admin;
    if (s.engine == Engine::Sqlite) {
        copy.file = db.dir() + QStringLiteral("/backup.db");
        if (!run(QStringLiteral("sqlite3"), {s.file, QStringLiteral(".backup '%1'").arg(copy.file)}))
            return false;
    } else {
        const QString dump = db.dir() + QStringLiteral("/venue.dump");
        const QStringList server{QStringLiteral("-h"), s.host, QStringLiteral("-p"), QString::number(s.port),
                                 QStringLiteral("-U"), s.user};
        // The custom format is the one pg_restore reads, and -n limits the dump to the schema of
        // this test.
        if (!run(QStringLiteral("pg_dump"),
                 server
                     + QStringList{QStringLiteral("-Fc"), QStringLiteral("-n"), s.schema, QStringLiteral("-f"), dump,
                                   s.catalog}))
            return false;
        copy.catalog = QStringLiteral("restored_%1").arg(s.schema);
        DbSettings adminSettings = s;
        adminSettings.schema.clear();
        // PostgreSQL creates a database from a connection to another one, here the tested
        // database. template0 is named because only it allows an encoding that differs from the
        // template's.
        admin = std::make_unique<Db>(adminSettings);
        if (!admin->open(why)
            || !execOwn(*admin,
                        QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(copy.catalog))) {
            *why += QStringLiteral(" (cannot create the database for the restore)");
            return false;
        }
        // The new database does not have the schema before pg_restore has run, so this first
        // connection names none.
        DbSettings inCopy = copy;
        inCopy.schema.clear();
        Db target(inCopy);
        // A schema's dump leaves the extension out; a whole database's has it.
        const bool extension = target.open(why)
            && execOwn(target, QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm SCHEMA public"));
        target.close();
        if (!extension
            || !run(QStringLiteral("pg_restore"), server + QStringList{QStringLiteral("-d"), copy.catalog, dump}))
            return false;
    }
    bool ok = true;
    {
        // The inner block destroys this connection before the drop below; PostgreSQL refuses to
        // drop a database that still has one.
        Db restored(copy);
        ok = restored.open(why);
        for (const QString &table : tables) {
            QSqlQuery q(restored.handle());
            if (!ok || !q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)) || !q.next()) {
                *why = table + QStringLiteral(": ") + q.lastError().text();
                ok = false;
                break;
            }
            rows->insert(table, q.value(0).toInt());
        }
    }
    if (admin)
        execOwn(*admin, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(copy.catalog));
    return ok;
}

} // namespace

// Each test gets its engine from the data rows, apart from versionMessages(), which needs no
// database.
class TestUpgrade : public QObject
{
    Q_OBJECT

private slots:
    void earlierDatabase_data();
    void earlierDatabase();
    void newerDatabaseIsRefused_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void newerDatabaseIsRefused();
    void versionMessages();
};

void TestUpgrade::earlierDatabase_data()
{
    addEngineColumn();
    QTest::addColumn<QStringList>("leftOut");
    for (Engine e : testEngines()) {
        // Held in a variable because addRow() is given a pointer into it.
        const QByteArray n = engineName(e).toLatin1();
        QTest::addRow("%s schema-030f0cd", n.constData()) << e << QStringList{};
        // Columns with and without a default, on tables that hold rows.
        QTest::addRow("%s schema-030f0cd without two columns", n.constData())
            << e << QStringList{QStringLiteral("SW_ResumeNote"), QStringLiteral("SWM_IfWriteOff")};
    }
}

// An earlier venue database keeps every row, gains every table, column and
// index of this version, and the services that need them work on it; a
// second run finds nothing to do.
void TestUpgrade::earlierDatabase()
{
    QFETCH(Engine, engine);
    QFETCH(QStringList, leftOut);
    TestDb db(engine, false);
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    const QStringList earlier = earlierSchema(engine, leftOut);
    // Catches a fixture that could not be read or was split wrongly, which would otherwise leave
    // nearly nothing to upgrade.
    QVERIFY(earlier.size() > 50);
    for (const QString &sql : earlier)
        QVERIFY2(execOwn(db.db(), sql), qPrintable(sql));
    QVERIFY(fill(db));
    // Every old table is counted, empty ones too, so rows that the upgrade loses, doubles or
    // invents all show.
    QMap<QString, int> rows;
    for (const QString &table : tablesOf(earlier))
        rows[table] = db.count(table);

    QString error;
    // A database without a recorded version reads as 0, which is what the old schema has.
    QCOMPARE(schemaVersion(db.db(), &error), 0);
    QVERIFY(!schemaVersionProblem(0).isEmpty()); // the desk refuses it and names the command
    QVERIFY(schemaVersionProblem(0).contains(QStringLiteral("storewinectl upgrade-db")));

    UpgradeReport report;
    QVERIFY2(upgradeSchema(db.db(), &report, &error), qPrintable(error));
    QCOMPARE(report.from, 0);
    // Only PostgreSQL may report steps it skipped; on SQLite everything has to be done.
    QVERIFY(report.skipped.isEmpty() || engine == Engine::Postgres);
    QCOMPARE(schemaVersion(db.db(), &error), kSchemaVersion);
    QVERIFY(schemaVersionProblem(kSchemaVersion).isEmpty());
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        QCOMPARE(db.count(it.key()), it.value());
    // Read from the engine's catalogue and not from the upgrade report, so the two are checked
    // independently.
    const QStringList tables = catalogue(db.db(), "table"), indexes = catalogue(db.db(), "index");
    const SchemaDefinition now = schemaDefinition(engine);
    for (const SchemaTable &t : now.tables)
        QVERIFY2(tables.contains(t.name.toLower()), qPrintable(t.name));
    for (const SchemaIndex &i : now.indexes)
        QVERIFY2(indexes.contains(i.name.toLower()), qPrintable(i.name));
    // The entries are searched as one joined text, since an entry may hold more than the bare
    // column name.
    for (const QString &column : leftOut)
        QVERIFY2(report.added.join(u'|').contains(column), qPrintable(report.added.join(u'|')));
    // Rows that were there before must receive the column's default: both guests count with 0, not
    // with null.
    if (leftOut.contains(QStringLiteral("SWM_IfWriteOff")))
        QCOMPARE(db.count(QStringLiteral("StoredWineMain"), QStringLiteral("SWM_IfWriteOff=0")), 2);

    // The search boxes, the totals and the expiry reminders on the old rows.
    StoredWineDetailQuery detail(db.db());
    std::unique_ptr<RecordModel> found(StoredWineDetailQuery::newModel(nullptr));
    StoredWineDetailQuery::Filter f;
    // Three characters of the first guest's name, enough for a trigram; both wines of that guest
    // are expected.
    f.guest = QStringLiteral("欧阳先");
    QVERIFY(detail.load(&f, found.get()));
    QCOMPARE(found->rowCount(), 2);
    // The filter is emptied before each search, or the previous condition would narrow the next
    // one.
    f = {};
    f.wineNo = QStringLiteral("00003");
    QVERIFY(detail.load(&f, found.get()));
    QCOMPARE(found->rowCount(), 1);
    f = {};
    f.guest = QStringLiteral("先生"); // two characters: no trigram
    QVERIFY(detail.load(&f, found.get()));
    QCOMPARE(found->rowCount(), 2);
    if (engine == Engine::Sqlite) {
        // The pair 先生 occurs in the first guest's name and not in the second's, so exactly one
        // entry shows that old names were indexed, and indexed once.
        QVERIFY(db.db().textIndexed()); // built over the rows already there
        QCOMPARE(db.count(QStringLiteral("StoredWineMainNamePairs"), QStringLiteral("NP_Pair='先生'")), 1);
    }
    StoredWineTotals totals(db.db());
    StoredWineTotals::Filter month;
    month.begin = QDate::currentDate().addDays(-30);
    month.end = QDate::currentDate();
    month.businessDate = QDate::currentDate().toString(Qt::ISODate);
    std::unique_ptr<RecordModel> sums(StoredWineTotals::newModel(nullptr));
    QVERIFY(totals.load(month, sums.get()));
    // All three wines are of the same kind and form one line, whose stored quantity is 2 + 1 + 3 =
    // 6.
    QCOMPARE(sums->rowCount(), 1);
    QCOMPARE(sums->data(sums->index(0, 3)).toInt(), 6); // 本期存
    Clock clock;
    QVERIFY(ExpiryReminders(db.db(), clock).run(QDate::currentDate()).ok);

    // A backup of the upgraded venue, restored, holds every row (made and
    // restored by the host's sqlite3 and pg_dump).
    if (leftOut.isEmpty() && kHostTools) {
        // Done only for the row without left-out columns and where the host's tools may be used.
        // The counts are those from before the upgrade, so tables that the upgrade added are not
        // compared.
        QMap<QString, int> restored;
        QString why;
        QVERIFY2(restoredCopy(db, rows.keys(), &restored, &why), qPrintable(why));
        QCOMPARE(restored, rows);
    }

    // Again: nothing to add, nothing changed.
    UpgradeReport again;
    QVERIFY2(upgradeSchema(db.db(), &again, &error), qPrintable(error));
    // The second run starts at the current version, which shows that the first one recorded it.
    QCOMPARE(again.from, kSchemaVersion);
    QCOMPARE(again.added, QStringList{});
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        QCOMPARE(db.count(it.key()), it.value());
}

void TestUpgrade::newerDatabaseIsRefused()
{
    SW_ENGINE_DB(db);
    // One version ahead stands for a database that a later program has already upgraded.
    QVERIFY(
        execOwn(db.db(), QStringLiteral("UPDATE StoreWineSchemaVersion SET SV_Version=%1").arg(kSchemaVersion + 1)));
    UpgradeReport report;
    QString error;
    QVERIFY(!upgradeSchema(db.db(), &report, &error));
    // The upgrade has to refuse with the same message the desk shows, which asks for an update of
    // the program.
    QCOMPARE(error, schemaVersionProblem(kSchemaVersion + 1));
    QVERIFY(error.contains(QStringLiteral("更新")));
    // The refused run must leave the version as it was; lowering it would let the older program
    // work on a newer schema.
    QCOMPARE(schemaVersion(db.db(), &error), kSchemaVersion + 1);
}

void TestUpgrade::versionMessages()
{
    QVERIFY(schemaVersionProblem(kSchemaVersion).isEmpty());
    // An older database names the upgrade command, a newer one asks to update the program first,
    // and an equal version gives no message at all.
    QVERIFY(schemaVersionProblem(kSchemaVersion - 1).contains(QStringLiteral("storewinectl upgrade-db")));
    QVERIFY(schemaVersionProblem(kSchemaVersion + 1).contains(QStringLiteral("请先更新")));
}

QTEST_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
