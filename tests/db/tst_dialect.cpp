/*
 * Checks the SQL fragments that a Dialect writes for each database engine. SQL Server's are
 * compared with the expected text, while the other engines' are put into whole queries and run on
 * a few rows chosen so that a wrong fragment picks the wrong row. The escaping helpers are static
 * and serve all engines; their output is checked as text first and then used in real LIKE
 * conditions. The last test sends the same fragments through the statement catalogue's marking
 * dialect and compares them with what the plain dialects write.
 */
#include "db/Dialect.h"

#include "db/StatementCatalogue.h"

#include "support/TestDb.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace sw;
using namespace sw::test;

class TestDialect : public QObject
{
    Q_OBJECT

private slots:
    void sqlServerStatements_data();
    void sqlServerStatements();
    void likePrefixEscapes();
    void versionRefusal_data();
    void versionRefusal();
    void fragmentsRun_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void fragmentsRun();
    void serverNow_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void serverNow();
    void markingKeepsTheFragments_data();
    void markingKeepsTheFragments();
};

// No SQL Server runs here, so its fragments are checked as text.
void TestDialect::sqlServerStatements_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    // The fragments are produced here, while the rows are built, and stored as plain strings. The
    // dialect need not live until the test body compares them.
    const auto d = Dialect::create(Engine::SqlServer);
    QTest::newRow("first rows") << d->firstRows(QStringLiteral("SELECT a FROM t"), 5)
                                << QStringLiteral("SELECT TOP 5 a FROM t");
    // T-SQL wants TOP after DISTINCT, so the words cannot simply be put behind SELECT.
    QTest::newRow("first distinct rows") << d->firstRows(QStringLiteral("SELECT DISTINCT a FROM t"), 1)
                                         << QStringLiteral("SELECT DISTINCT TOP 1 a FROM t");
    QTest::newRow("no lock") << QStringLiteral("StoredWine_Tmp") + d->noLock()
                             << QStringLiteral("StoredWine_Tmp WITH (NOLOCK)");
    QTest::newRow("add days") << d->addDays(QStringLiteral("SW_StoreDate"), QStringLiteral(":days"))
                              << QStringLiteral("DATEADD(day, :days, SW_StoreDate)");
    QTest::newRow("server time") << d->serverNowQuery() << QStringLiteral("SELECT GETDATE() AS DataServerDate");
    // Without NOCOUNT the INSERT would report its row count as a first result, ahead of the key.
    // SCOPE_IDENTITY() keeps to the key made by this very statement, even if a trigger inserts
    // elsewhere.
    QTest::newRow("new key") << d->insertWithKey(QStringLiteral("INSERT INTO t (a) VALUES (:a)"), QStringLiteral("k"))
                             << QStringLiteral("SET NOCOUNT ON;\nINSERT INTO t (a) VALUES (:a);\n"
                                               "SELECT CAST(SCOPE_IDENTITY() AS BIGINT) AS NewID;");
    QTest::newRow("left") << d->leftChars(QStringLiteral("BM_No"), 2) << QStringLiteral("LEFT(BM_No, 2)");
}

void TestDialect::sqlServerStatements()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

void TestDialect::likePrefixEscapes()
{
    // Each of the three special characters gets "!" in front, the escape sign itself included, and
    // one bare "%" closes the pattern: 1, !%, !_, !!, %.
    QCOMPARE(Dialect::likePrefix(QStringLiteral("1%_!")), QStringLiteral("1!%!_!!%"));
    // On SQL Server "[" opens a class: "[VIP]" would match a single V, I or P.
    QCOMPARE(Dialect::likeFragment(QStringLiteral("[VIP]")), QStringLiteral("%![VIP]%"));
    // The text holds only digits if no character lies outside 0-9, hence the double negative. The
    // binary collation makes the range go by character code; in other collations it follows the
    // sort order, which can let further characters in.
    QVERIFY(Dialect::create(Engine::SqlServer)
                ->digitsAsKey(QStringLiteral("x"))
                .contains(QStringLiteral("x COLLATE Latin1_General_BIN NOT LIKE '%[^0-9]%'")));
    const auto d = Dialect::create(Engine::SqlServer);
    const QString counter = d->nextSerialQuery();
    // SERIALIZABLE also locks the place of a row that is not there yet. Two PCs drawing the first
    // number of a type therefore cannot both find nothing and both start the counter.
    QVERIFY(counter.contains(QStringLiteral("WITH (SERIALIZABLE)")));
    QCOMPARE(counter.count(QStringLiteral(":type")), 3);
    // The number comes back once the counter's transaction has committed.
    QVERIFY(counter.indexOf(QStringLiteral("COMMIT TRAN;")) < counter.lastIndexOf(QStringLiteral("SELECT")));
    QVERIFY(counter.endsWith(QStringLiteral("SELECT @drawn AS ASN_NO;")));
}

void TestDialect::versionRefusal_data()
{
    QTest::addColumn<QVariant>("answer");
    QTest::addColumn<QString>("refusal"); // empty: the server is taken
    QTest::newRow("SQL Server 2000") << QVariant(8) << "SQL Server 2000,存酒程序需要SQL Server 2008或更新的版本";
    QTest::newRow("SQL Server 2005") << QVariant(9) << "SQL Server 2005,存酒程序需要SQL Server 2008或更新的版本";
    // The border lies between 9 and 10: major version 10 is the first to be accepted.
    QTest::newRow("SQL Server 2008") << QVariant(10) << "";
    QTest::newRow("SQL Server 2022") << QVariant(16) << "";
    // If the server gave no version, the program does not refuse it; only a known old version is
    // turned away.
    QTest::newRow("no answer") << QVariant() << "";
}

// The server's answer to the dialect's question decides; the date type and
// filtered indexes the desk relies on need 2008.
void TestDialect::versionRefusal()
{
    QFETCH(QVariant, answer);
    QFETCH(QString, refusal);
    const auto d = Dialect::create(Engine::SqlServer);
    // The major version is the highest byte of the number, and dividing by 16777216, which is 2 to
    // the power of 24, brings it down: 167772160 / 16777216 = 10.
    QCOMPARE(d->versionQuery(), QStringLiteral("SELECT CAST(@@MICROSOFTVERSION / 16777216 AS INT) AS MajorVersion"));
    const QString said = d->versionProblem(answer);
    // An accepted version needs its own branch: contains() with an empty text is true for any
    // message, so it would let a wrong refusal pass.
    QVERIFY2(refusal.isEmpty() ? said.isEmpty() : said.contains(refusal), qPrintable(said));
    for (Engine other : {Engine::Sqlite, Engine::Postgres})
        QVERIFY(Dialect::create(other)->versionQuery().isEmpty());
    // SQL Server rejects writes to a table with a filtered index while this setting is off, so
    // each session has to switch it on.
    QVERIFY(d->sessionSetup().contains(QStringLiteral("SET QUOTED_IDENTIFIER ON;")));
}

void TestDialect::fragmentsRun()
{
    SW_ENGINE_DB(t);
    Db &db = t.db();
    const Dialect &d = db.dialect();
    QVERIFY(t.insert(QStringLiteral("StoredWine"),
                     {{{"SW_No", "0000001"}, {"SW_StoreDate", "2026-01-31"}, {"SW_FoodName", "100%纯麦"}},
                      {{"SW_No", "0000002"}, {"SW_StoreDate", "2026-02-27"}, {"SW_FoodName", "1000_啤酒"}},
                      {{"SW_No", "0000003"}, {"SW_StoreDate", "2026-12-30"}, {"SW_FoodName", "其他"}}}));

    // Date arithmetic across a month end and a year end, compared as date text.
    QSqlQuery q;
    // Two days later the three dates are 2026-02-02, 2026-03-01 and 2027-01-01, as February 2026
    // has 28 days. Only the second record matches.
    QVERIFY(db.openQuery(q,
                         QStringLiteral("SELECT SW_No FROM StoredWine WHERE ")
                             + d.addDays(QStringLiteral("SW_StoreDate"), QStringLiteral(":days"))
                             + QStringLiteral(" = ") + d.dateParam(QStringLiteral(":d"))
                             + QStringLiteral(" ORDER BY SW_No"),
                         {{"days", 2}, {"d", "2026-03-01"}}));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("0000002"));
    QVERIFY(!q.next());
    // With three days they become 2026-02-03, 2026-03-02 and 2027-01-02. Only the last reaches the
    // limit, and it does so by being equal to it.
    QVERIFY(db.openQuery(q,
                         QStringLiteral("SELECT COUNT(*) FROM StoredWine WHERE ")
                             + d.addDays(QStringLiteral("SW_StoreDate"), QStringLiteral(":days"))
                             + QStringLiteral(" >= ") + d.dateParam(QStringLiteral(":d")),
                         {{"days", 3}, {"d", "2027-01-02"}}));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);

    // A prefix holding LIKE's wildcards matches them literally.
    QVERIFY(db.openQuery(q,
                         QStringLiteral("SELECT SW_No FROM StoredWine WHERE ")
                             + d.startsWith(QStringLiteral("SW_FoodName"), QStringLiteral(":p")),
                         {{"p", Dialect::likePrefix(QStringLiteral("100%"))}}));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("0000001"));
    QVERIFY(!q.next());
    // A fragment anywhere, its "_" a letter: only the beer, not "100%纯麦".
    QVERIFY(db.openQuery(q,
                         QStringLiteral("SELECT SW_No FROM StoredWine WHERE ")
                             + d.startsWith(QStringLiteral("SW_FoodName"), QStringLiteral(":p")),
                         {{"p", Dialect::likeFragment(QStringLiteral("0_"))}}));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("0000002"));
    QVERIFY(!q.next());

    // The limit must apply after the sorting: the one row returned is the highest number, not the
    // first one stored.
    QVERIFY(db.openQuery(q, d.firstRows(QStringLiteral("SELECT SW_No FROM StoredWine ORDER BY SW_No DESC"), 1)));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("0000003"));
    QVERIFY(!q.next());

    QVERIFY(db.openQuery(q,
                         QStringLiteral("SELECT ") + d.leftChars(QStringLiteral("SW_FoodName"), 2)
                             + QStringLiteral(" FROM StoredWine WHERE SW_No = :n"),
                         {{"n", "0000002"}}));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("10"));
}

void TestDialect::serverNow()
{
    SW_ENGINE_DB(t);
    const QDateTime now = t.db().serverNow();
    QVERIFY(now.isValid());
    // The server's wall clock in its own zone, which need not be the PC's.
    int offset = QDateTime::currentDateTime().offsetFromUtc();
    // PostgreSQL's time follows the zone of the session, so the offset in seconds is asked on that
    // same connection. For SQLite the PC's own offset holds.
    if (engine == Engine::Postgres) {
        QSqlQuery q(t.db().handle());
        QVERIFY(q.exec(QStringLiteral("SELECT CAST(EXTRACT(TIMEZONE FROM now()) AS INTEGER)")) && q.next());
        offset = q.value(0).toInt();
    }
    // The date and time are relabelled as UTC without being converted, so the PC's zone cannot
    // shift them. Example: at 04:00 UTC with an offset of 28800 seconds, both sides read 12:00.
    // The 300 seconds allow for clocks that differ a little.
    const QDateTime wall(now.date(), now.time(), Qt::UTC);
    QVERIFY2(qAbs(wall.secsTo(QDateTime::currentDateTimeUtc().addSecs(offset))) < 300,
             qPrintable(now.toString(Qt::ISODate)));
}

using Fragment = std::function<QString(const Dialect &)>;
// A test column keeps its values in a QVariant, so the function type has to be known to Qt. The
// macro must stand outside any namespace and before the first use in addColumn.
Q_DECLARE_METATYPE(Fragment)

void TestDialect::markingKeepsTheFragments_data()
{
    QTest::addColumn<Fragment>("fragment");
    // The parameter type turns each lambda into a Fragment; streamed directly, a lambda would not
    // have the type of the column.
    auto row = [](const char *name, Fragment f) { QTest::newRow(name) << f; };
    // Each row calls one fragment function with fixed arguments. A function added to Dialect is
    // compared here only once it has a row of its own.
    row("throughIndex", [](const Dialect &d) {
        return d.throughIndex(QStringLiteral("StoredWine SW"), QStringLiteral("ix_StoredWine_Held_SWM_No"));
    });
    row("unindexed", [](const Dialect &d) { return d.unindexed(QStringLiteral("SWM.SWM_Resumed")); });
    row("storedLine", [](const Dialect &d) { return d.storedLine(QStringLiteral("SW")); });
    row("containsText",
        [](const Dialect &d) { return d.containsText(QStringLiteral("SWM_TelNo"), QStringLiteral(":p"), true); });
    row("keyAmong", [](const Dialect &d) {
        return d.keyAmong(QStringLiteral("SWM.SWM_No"), QStringLiteral("Select SWM_No From StoredWineMain"));
    });
    row("firstRows", [](const Dialect &d) { return d.firstRows(QStringLiteral("Select SW_No From StoredWine"), 3); });
    row("dateParam", [](const Dialect &d) { return d.dateParam(QStringLiteral(":d")); });
    row("addDays", [](const Dialect &d) { return d.addDays(QStringLiteral("SW_EndDate"), QStringLiteral(":n")); });
}

// While the statement catalogue is on, each connection writes through a
// marking dialect: with the marks taken out it must write what the engine's
// own does, and with them replaced what SQL Server's does, fragment by
// fragment; one it does not pass on quietly changes the statement.
void TestDialect::markingKeepsTheFragments()
{
    QFETCH(Fragment, fragment);
    // Declared before the catalogue, so it is destroyed after it and the folder outlasts the
    // object that was given a file in it.
    QTemporaryDir dir;
    StatementCatalogue catalogue(dir.filePath(QStringLiteral("c.jsonl")));
    const auto server = Dialect::create(Engine::SqlServer);
    for (Engine e : {Engine::Sqlite, Engine::Postgres}) {
        const auto marking = catalogue.marking(Dialect::create(e));
        const QString marked = fragment(*marking);
        // The same function is called on a separate, plain dialect of the same engine. Any
        // difference left after the marks are removed means that the marking dialect altered the
        // SQL.
        QCOMPARE(StatementCatalogue::unmarked(marked), fragment(*Dialect::create(e)));
        // The marked text must carry enough to be rewritten for SQL Server, whichever engine wrote
        // it. For firstRows that means TOP 3 in place of the engine's own way to limit rows.
        QCOMPARE(catalogue.forSqlServer(marked), fragment(*server));
    }
}

QTEST_GUILESS_MAIN(TestDialect)
#include "tst_dialect.moc"
