/*
 * Drives Db through live connections and checks what it reports: refused statements, lost links,
 * failed BEGINs, nested transactions, new keys and serial numbers. Where a test has a _data
 * partner, Qt Test runs that first, and its rows repeat the body, mostly once for each engine
 * under test. SW_ENGINE_DB(t) puts a TestDb t and the variable engine in scope for the lines after
 * it. Tests that need another PC open a second Db from t.settings(); the ODBC test plays the
 * server itself on a thread. lastFailure() describes the latest call and a success clears it, so
 * it is read straight after the call it belongs to.
 */
#include "db/Db.h"

#include "app/Serials.h"
#include "reports/DefaultDesigns.h"

#include "support/ScriptedPrompter.h"
#include "support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

#include <atomic>
#include <mutex>

using namespace sw;
using namespace sw::test;

namespace {

// Cuts a PostgreSQL connection from another one. The statements are the
// test's, not the desk's, so they go around Db and stay out of the
// statement catalogue.
bool terminateBackend(Db &victim, Db &killer)
{
    // The question has to run on the victim's own session, because pg_backend_pid() names the
    // session that asks. The number then travels to the killer, which needs a live session of its
    // own.
    QSqlQuery pid(victim.handle());
    if (!pid.exec(QStringLiteral("SELECT pg_backend_pid()")) || !pid.next())
        return false;
    QSqlQuery kill(killer.handle());
    return kill.exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid.value(0).toInt()));
}

} // namespace

// The slots share no state. A test that needs tables builds its own TestDb, so slots can be added,
// removed or run singly without upsetting the others.
class TestDbLayer : public QObject
{
    Q_OBJECT

private slots:
    void closedConnectionFailsAtOnce_data()
    {
        // Columns come before rows: Qt Test needs to know the columns before a row can be filled.
        addEngineColumn();
        addEngineRows();
    }
    void closedConnectionFailsAtOnce();
    void rejectedStatementIsSilent_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void rejectedStatementIsSilent();
    void failureHistoryIsBounded();
    void lookupKeepsItsOutcomesApart_data();
    void lookupKeepsItsOutcomesApart();
    void lostConnectionIsLoggedAndClosed_data();
    void lostConnectionIsLoggedAndClosed();
    void failedSaveSaysWhy_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void failedSaveSaysWhy();
    void repeatedWriteTakesItsOwnValues_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void repeatedWriteTakesItsOwnValues();
    void insertReturnsTheNewKey_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void insertReturnsTheNewKey();
    void transactionRollsBackUnlessCommitted_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void transactionRollsBackUnlessCommitted();
    void failedBeginRunsNothing_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void failedBeginRunsNothing();
    void innerRollbackUndoesTheWhole_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void innerRollbackUndoesTheWhole();
    void refusedPatternKeepsTheConnection_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void refusedPatternKeepsTheConnection();
    void valuesRoundTrip_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void valuesRoundTrip();
    void counterIsUniqueAcrossConnections_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void counterIsUniqueAcrossConnections();
    void odbcConnectionStringQuotesValues();
    void sqlServerThatIsNotThereFailsClearly_data();
    void sqlServerThatIsNotThereFailsClearly();
};

// A connection that was closed on purpose counts as a lost link for the caller, but it leaves no
// SQLError.log. Compare lostConnectionIsLoggedAndClosed, where the session dies during use and the
// log is written.
void TestDbLayer::closedConnectionFailsAtOnce()
{
    SW_ENGINE_DB(t);
    t.db().close();
    QSqlQuery q;
    QVERIFY(!t.db().openQuery(q, QStringLiteral("SELECT * FROM Food")));
    QVERIFY(t.db().lastFailure().linkLost);
    QVERIFY(!QFile::exists(QDir(t.dir()).filePath(QStringLiteral("SQLError.log"))));
}

// One row asked for: there, not there, and no answer are three things, and
// the last says why as any failed read does.
void TestDbLayer::lookupKeepsItsOutcomesApart_data()
{
    addEngineColumn();
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<sw::Lookup>("expected");
    QTest::addColumn<bool>("linkLost");
    for (Engine e : testEngines()) {
        const char *name = e == Engine::Sqlite ? "sqlite" : "postgres";
        // Values are streamed in the order in which the columns were added above. A new column
        // needs its place here and a QFETCH in the test.
        auto row = [&](const char *what, const char *sql, bool closed, Lookup expected, bool lost) {
            QTest::addRow("%s: %s", name, what) << e << QString::fromLatin1(sql) << closed << expected << lost;
        };
        row("found", "SELECT FD_Name FROM Food WHERE FD_No=:no", false, Lookup::Found, false);
        // The extra condition cannot hold, since the test stores another name under this number.
        // The statement itself is valid, so an empty result must come back as NotFound and not as
        // Failed.
        row("not there", "SELECT FD_Name FROM Food WHERE FD_No=:no AND FD_Name='x'", false, Lookup::NotFound, false);
        // An unknown column is refused by a database that is still there: Failed, but with
        // linkLost false. The next row is the opposite case, a good statement on a closed
        // connection.
        row("refused", "SELECT NoSuchColumn FROM Food WHERE FD_No=:no", false, Lookup::Failed, false);
        row("closed", "SELECT FD_Name FROM Food WHERE FD_No=:no", true, Lookup::Failed, true);
    }
}

void TestDbLayer::lookupKeepsItsOutcomesApart()
{
    QFETCH(Engine, engine);
    QFETCH(QString, sql);
    QFETCH(bool, closed);
    QFETCH(sw::Lookup, expected);
    QFETCH(bool, linkLost);
    TestDb t(engine);
    QVERIFY2(t.isValid(), qPrintable(t.error()));
    // The row goes in before the connection may be closed, so that in the closed case only the
    // lookup fails and not the set-up.
    QVERIFY(t.insert(QStringLiteral("Food"), {{{"FD_No", "10001"}, {"FD_Name", "芝华士"}}}));
    if (closed)
        t.db().close();
    const Params key{{QStringLiteral("no"), QStringLiteral("10001")}};
    QSqlQuery q;
    QCOMPARE(t.db().openRow(q, sql, key), expected);
    // NotFound is an answer, not a failure: lastFailure() may be set in the Failed cases only.
    QCOMPARE(t.db().lastFailure().isFailure(), expected == Lookup::Failed);
    QCOMPARE(t.db().lastFailure().linkLost, linkLost);
    if (expected == Lookup::Found)
        QCOMPARE(q.value(0).toString(), QStringLiteral("芝华士"));
    // The variable starts with a leftover value to show that lookup clears it when there is no row
    // or no answer. A caller that ignores the outcome then reads an empty string and not the
    // previous record's text.
    QVariant value = QStringLiteral("stale");
    QCOMPARE(t.db().lookup(&value, sql, key), expected);
    QCOMPARE(value.toString(), expected == Lookup::Found ? QStringLiteral("芝华士") : QString());
}

// A night of failures keeps the recent ones and never fills the disk.
void TestDbLayer::failureHistoryIsBounded()
{
    TestDb t(Engine::Sqlite);
    QVERIFY2(t.isValid(), qPrintable(t.error()));
    t.db().setErrorLogDir(t.dir());
    t.db().keepFailureHistory(true);
    // The padding sits inside an SQL comment, so it lengthens what is logged without changing the
    // error. 200 statements of a little over 4,000 characters offer the history more than 800,000
    // characters.
    const QString padding(4000, QLatin1Char('x'));
    QSqlQuery q;
    for (int i = 0; i < 200; ++i)
        QVERIFY(!t.db().openQuery(q, QStringLiteral("SELECT %1 FROM NoSuchTable /* %2 */").arg(i).arg(padding)));
    const QString path = QDir(t.dir()).filePath(QStringLiteral("SQLErrorHistory.log"));
    // The current file may pass the limit by a small allowance, here 8192 bytes. One entry holds a
    // statement of about 4,000 characters and its reason, so the allowance covers the entry that
    // crosses the limit.
    QVERIFY(QFileInfo(path).size() <= Db::kFailureHistoryBytes + 8192);
    // The file set aside is larger than the limit, so the change of files comes after the limit
    // has been passed and not before.
    QVERIFY(QFileInfo(path + QStringLiteral(".1")).size() > Db::kFailureHistoryBytes);
    QFile last(path);
    QVERIFY(last.open(QIODevice::ReadOnly));
    // The newest failure, number 199, must be in the current file and not in the one set aside.
    QVERIFY(QString::fromUtf8(last.readAll()).contains(QStringLiteral("SELECT 199 FROM NoSuchTable")));
    // A single old file is kept. With no second one, the history takes up about twice the limit at
    // the most.
    QVERIFY(!QFile::exists(path + QStringLiteral(".2")));
}

// The two logs have different jobs: a refused statement goes into the history, marked [refused],
// while SQLError.log stays for lost links. The connection must remain usable afterwards.
void TestDbLayer::rejectedStatementIsSilent()
{
    SW_ENGINE_DB(t);
    t.db().setErrorLogDir(t.dir());
    t.db().keepFailureHistory(true);
    QSqlQuery q;
    QVERIFY(!t.db().openQuery(q, QStringLiteral("SELECT NoSuchColumn FROM Food")));
    QFile history(QDir(t.dir()).filePath(QStringLiteral("SQLErrorHistory.log")));
    QVERIFY(history.open(QIODevice::ReadOnly));
    const QString kept = QString::fromUtf8(history.readAll());
    QVERIFY2(kept.contains(QStringLiteral("[refused]"))
                 && kept.contains(QStringLiteral("SELECT NoSuchColumn FROM Food")),
             qPrintable(kept));
    // Refused, not lost: the screen words it with the database's reason.
    QVERIFY(!t.db().lastFailure().linkLost);
    // The comparison ignores case because PostgreSQL folds unquoted names to lower case and
    // reports nosuchcolumn.
    QVERIFY(t.db().lastFailure().cause.contains(QStringLiteral("nosuchcolumn"), Qt::CaseInsensitive));
    QVERIFY(t.db().isOpen());
    QVERIFY(!QFile::exists(QDir(t.dir()).filePath(QStringLiteral("SQLError.log"))));
    QVERIFY(t.db().openQuery(q, QStringLiteral("SELECT FD_No FROM Food")));
    // A statement that works clears the failure left by the one before it.
    QVERIFY(!t.db().lastFailure().isFailure());
}

// Only a server can go away under us.
// A statement with values is prepared first; then the driver reports a
// dead session as a failed statement, with no connection state, and closes
// the connection itself.
void TestDbLayer::lostConnectionIsLoggedAndClosed_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<sw::Params>("params");
    QTest::newRow("plain") << QStringLiteral("SELECT FD_No, FD_Name FROM Food") << Params();
    QTest::newRow("with values") << QStringLiteral("SELECT FD_No, FD_Name FROM Food WHERE FD_No=:no")
                                 << Params{{QStringLiteral("no"), QStringLiteral("10001")}};
}

void TestDbLayer::lostConnectionIsLoggedAndClosed()
{
    QFETCH(QString, sql);
    QFETCH(sw::Params, params);
    // PostgreSQL is among the engines only when a test server has been configured. Without one the
    // test is skipped and does not fail.
    if (!testEngines().contains(Engine::Postgres))
        QSKIP("needs STOREWINE_TEST_PG");
    TestDb t(Engine::Postgres);
    QVERIFY2(t.isValid(), qPrintable(t.error()));
    // The second connection uses the same settings, so it reaches the same server and may end the
    // first one's session.
    Db killer(t.settings());
    QVERIFY(killer.open());
    QVERIFY(terminateBackend(t.db(), killer));

    QSqlQuery q;
    // The first statement after the cut is where Db finds out. That one call has to fail, record
    // the lost link, close the connection and write the log; the checks below take these one by
    // one.
    QVERIFY(!t.db().openQuery(q, sql, params));
    QVERIFY(t.db().lastFailure().linkLost);
    QVERIFY(!t.db().isOpen());
    QFile log(QDir(t.dir()).filePath(QStringLiteral("SQLError.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The log holds the statement's text and nothing else. In the row with values it still reads
    // :no, and 10001 does not appear.
    QCOMPARE(QString::fromUtf8(log.readAll()), sql);
    // Until something reconnects, every read fails at once.
    QVERIFY(!t.db().openQuery(q, QStringLiteral("SELECT 1")));
    // The same Db object can be opened again after the loss; nothing has to be rebuilt around it.
    QVERIFY(t.db().open());
    QVERIFY(t.db().openQuery(q, QStringLiteral("SELECT 1")));
}

void TestDbLayer::failedSaveSaysWhy()
{
    SW_ENGINE_DB(t);
    // This first row takes the number 0000001, so the insert below breaks the table's key.
    QVERIFY(t.insert(QStringLiteral("StoredWineMain"), {{{"SWM_No", "0000001"}, {"SWM_StoreType", 1}}}));
    QVERIFY(
        !t.db().postRecord(QStringLiteral("INSERT INTO StoredWineMain (SWM_No) VALUES (:no)"), {{"no", "0000001"}}));
    // The database refused it: the operator gets the suite's save sentence,
    // not the driver's text.
    QVERIFY(t.db().lastFailure().isFailure());
    QVERIFY(!t.db().lastFailure().ownText);
    QVERIFY(!t.db().lastFailure().linkLost);
    QVERIFY(t.db().postRecord(QStringLiteral("UPDATE StoredWineMain SET SWM_GuestName = :g WHERE SWM_No = :no"),
                              {{"g", "张三"}, {"no", "0000001"}}));
    QVERIFY(!t.db().lastFailure().isFailure());
}

// A write run again is re-bound, not prepared again: each run must still
// take only its own values, and a refusal or a closed connection must not
// spoil the next run.
void TestDbLayer::repeatedWriteTakesItsOwnValues()
{
    SW_ENGINE_DB(t);
    // Both statement texts stay unchanged through the whole test, so the later calls are repeats
    // of the first one with other values.
    const QString insert = QStringLiteral("INSERT INTO StoredWineMain (SWM_No,SWM_GuestName,SWM_StoreType) VALUES "
                                          "(:no,:g,1)");
    const QString rename = QStringLiteral("UPDATE StoredWineMain SET SWM_GuestName=:g WHERE SWM_No=:no");
    auto guest = [&](const char *no) {
        return t.db()
            .scalar(QStringLiteral("SELECT SWM_GuestName FROM StoredWineMain WHERE SWM_No=:no"), {{"no", no}})
            .toString();
    };
    QVERIFY(t.db().postRecord(insert, {{"no", "0000001"}, {"g", "张三"}}));
    QVERIFY(t.db().postRecord(insert, {{"no", "0000002"}, {"g", "李四"}}));
    QCOMPARE(guest("0000002"), QStringLiteral("李四"));
    // The same key again: refused, and the statement still serves.
    QVERIFY(!t.db().postRecord(insert, {{"no", "0000002"}, {"g", "王五"}}));
    QVERIFY(t.db().postRecord(insert, {{"no", "0000003"}, {"g", "王五"}}));
    // execCount returns the number of rows changed: 1 for a number that exists, and 0 on the next
    // line, where no record has 0009999.
    QCOMPARE(t.db().execCount(rename, {{"g", "赵六"}, {"no", "0000001"}}), 1);
    QCOMPARE(t.db().execCount(rename, {{"g", "钱七"}, {"no", "0009999"}}), 0);
    QCOMPARE(guest("0000001"), QStringLiteral("赵六"));
    // A value left out is NULL, as on a fresh statement, not the last one.
    QCOMPARE(t.db().execCount(rename, {{"g", "孙八"}}), 0);
    QCOMPARE(guest("0000001"), QStringLiteral("赵六"));
    {
        // The rename succeeds inside the transaction, but the block ends without a commit. Record
        // 0000003 must go back to the name it had, so a repeated statement takes part in the
        // transaction like a fresh one.
        Db::Transaction tx(t.db());
        QCOMPARE(t.db().execCount(rename, {{"g", "周九"}, {"no", "0000003"}}), 1);
    }
    QCOMPARE(guest("0000003"), QStringLiteral("王五"));
    // A prepared statement belongs to its session. After closing and reopening, the same text must
    // be prepared anew, or this last rename would run on a session that is gone.
    t.db().close();
    QVERIFY(t.db().open());
    QVERIFY(t.db().exec(rename, {{"g", "吴十"}, {"no", "0000003"}}));
    QCOMPARE(guest("0000003"), QStringLiteral("吴十"));
}

void TestDbLayer::insertReturnsTheNewKey()
{
    SW_ENGINE_DB(t);
    const QVariant first
        = t.db().insert(QStringLiteral("StoreWineType"), {{"SWT_Name", "普通存酒"}}, QStringLiteral("SWT_ID"));
    const QVariant second
        = t.db().insert(QStringLiteral("StoreWineType"), {{"SWT_Name", "会员存酒"}}, QStringLiteral("SWT_ID"));
    QVERIFY(first.isValid() && second.isValid());
    // Only the order of the keys is checked, not that they are neighbours: an engine may leave
    // gaps between generated keys.
    QVERIFY(second.toInt() > first.toInt());
    // Reading the row back through the key proves that it belongs to the second insert and is not
    // merely a larger number.
    QCOMPARE(t.db()
                 .scalar(QStringLiteral("SELECT SWT_Name FROM StoreWineType WHERE SWT_ID = :id"), {{"id", second}})
                 .toString(),
             QStringLiteral("会员存酒"));
    // A failed insert returns an invalid QVariant and puts the reason into the error argument,
    // which the calls above leave out.
    QSqlError e;
    QVERIFY(
        !t.db().insert(QStringLiteral("StoreWineType"), {{"NoSuchColumn", 1}}, QStringLiteral("SWT_ID"), &e).isValid());
    QVERIFY(e.isValid());
}

void TestDbLayer::transactionRollsBackUnlessCommitted()
{
    SW_ENGINE_DB(t);
    {
        // The closing brace is the point of this block: the Transaction is destroyed without
        // commit(), and its destructor undoes the insert. Count the rows only after the brace.
        Db::Transaction tx(t.db());
        QVERIFY(tx.isActive());
        QVERIFY(t.insert(QStringLiteral("StoreWineType"), {{{"SWT_Name", "a"}}}));
    }
    QCOMPARE(t.count(QStringLiteral("StoreWineType")), 0);
    {
        Db::Transaction tx(t.db());
        QVERIFY(t.insert(QStringLiteral("StoreWineType"), {{{"SWT_Name", "b"}}}));
        QVERIFY(tx.commit());
    }
    QCOMPARE(t.count(QStringLiteral("StoreWineType")), 1);
    // Another PC sees only committed work.
    Db other(t.settings());
    QVERIFY(other.open());
    QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM StoreWineType")).toInt(), 1);
}

// BEGIN fails for real: on SQLite another PC holds the write lock, on
// PostgreSQL the server ended our session. The transaction must say so, and
// an operation that checks it writes nothing.
void TestDbLayer::failedBeginRunsNothing()
{
    SW_ENGINE_DB(t);
    DbSettings quick = t.settings();
    // Three attempts to begin follow, and on SQLite each waits for the lock until its time-out.
    // 100 ms keeps the test short.
    quick.busyTimeoutMs = 100;
    Db db(quick);
    QVERIFY(db.open());
    Db other(t.settings());
    QVERIFY(other.open());
    // Held by pointer because it must outlive the branch that creates it and end at a chosen
    // moment, before the tables are counted. On PostgreSQL it stays null.
    std::unique_ptr<Db::Transaction> blocker;
    if (engine == Engine::Sqlite) {
        blocker = std::make_unique<Db::Transaction>(other);
        QVERIFY(blocker->isActive());
    } else {
        // Only db loses its session. The one inside t is left alone, so it can still count the
        // tables at the end.
        QVERIFY(terminateBackend(db, other));
    }
    QString error;
    // NextSerial returns 0 when it could draw no number. The counter test below finds 1 as the
    // first number on a fresh database, so 0 is free to mean failure.
    QCOMPARE(NextSerial(db, QStringLiteral("SWM_NO"), &error), 0);
    {
        Db::Transaction tx(db);
        QVERIFY(!tx.isActive());
        QVERIFY(tx.beginError().isValid());
        // Committing a transaction that never began returns false, so a caller that looks only at
        // commit() still learns that nothing was saved.
        QVERIFY(!tx.commit());
    }
    QString why;
    QVERIFY(!installDefaultDesigns(db, &why));
    QVERIFY(!why.isEmpty());
    blocker.reset();
    // The counts go through t, whose connection took no part in the failures. Empty tables show
    // that neither the designs nor the counter wrote a row outside a transaction.
    QCOMPARE(t.count(QStringLiteral("Sys_ReportDesign")), 0);
    QCOMPARE(t.count(QStringLiteral("AutoSerialNo")), 0);
    if (engine == Engine::Postgres)
        QVERIFY(!db.isOpen()); // the lost link was noticed
}

void TestDbLayer::innerRollbackUndoesTheWhole()
{
    SW_ENGINE_DB(t);
    {
        Db::Transaction outer(t.db());
        QVERIFY(outer.isActive());
        QVERIFY(t.insert(QStringLiteral("StoreWineType"), {{{"SWT_Name", "a"}}}));
        {
            // An inner transaction on the same Db joins the outer one. It cannot be undone alone:
            // when it ends uncommitted, the outer commit() must return false and row "a" is lost
            // together with "b".
            Db::Transaction inner(t.db());
            QVERIFY(inner.isActive());
            QVERIFY(t.insert(QStringLiteral("StoreWineType"), {{{"SWT_Name", "b"}}}));
        } // not committed
        QVERIFY(!outer.commit());
    }
    QCOMPARE(t.count(QStringLiteral("StoreWineType")), 0);
    // The mark left by the inner rollback must not outlive the outer transaction, or the next
    // block could not commit.
    QVERIFY(!t.db().inTransaction());
    {
        Db::Transaction outer(t.db());
        Db::Transaction inner(t.db());
        QVERIFY(t.insert(QStringLiteral("StoreWineType"), {{{"SWT_Name", "c"}}}));
        // The order matters: the inner transaction commits first and the outer one last. Only when
        // both have agreed does row "c" stay.
        QVERIFY(inner.commit());
        QVERIFY(outer.commit());
    }
    QCOMPARE(t.count(QStringLiteral("StoreWineType")), 1);
}

// SQLite refuses a LIKE pattern over 50,000 bytes; that is a refused
// statement, not a lost link, so the next query must work.
void TestDbLayer::refusedPatternKeepsTheConnection()
{
    SW_ENGINE_DB(t);
    t.db().setErrorLogDir(t.dir());
    QVERIFY(t.insert(QStringLiteral("VIPCardMaster"), {{{"VCM_ID", "1"}, {"VCM_GuestName", "张三"}}}));
    QSqlQuery q;
    // The pattern is 60,002 characters long with its two percent signs, which is over SQLite's
    // limit of 50,000 bytes.
    const bool ok
        = t.db().openQuery(q, QStringLiteral("SELECT VCM_ID FROM VIPCardMaster WHERE VCM_GuestName LIKE :p"),
                           {{"p", QStringLiteral("%") + QString(60000, QLatin1Char('x')) + QStringLiteral("%")}});
    // Only SQLite has to refuse the pattern. For PostgreSQL the outcome is left open, but the
    // checks that follow hold for both engines.
    if (engine == Engine::Sqlite)
        QVERIFY(!ok);
    QVERIFY(t.db().isOpen());
    QVERIFY(!QFile::exists(QDir(t.dir()).filePath(QStringLiteral("SQLError.log"))));
    QVERIFY(t.db().openQuery(q, QStringLiteral("SELECT COUNT(*) FROM Food")));
    QVERIFY(q.next());
}

void TestDbLayer::valuesRoundTrip()
{
    SW_ENGINE_DB(t);
    // The time has whole seconds only, so the comparison does not depend on how finely an engine
    // stores fractions.
    const QDateTime stamp(QDate(2026, 5, 1), QTime(21, 5, 33));
    // SW_Quantity is left out on purpose, and the query below adds it to the spare quantity. The
    // sum is 0.5 only if the missing column was stored as 0; with NULL the whole sum would be NULL
    // and read as 0.
    QVERIFY(t.insert(QStringLiteral("StoredWine"),
                     {{{"SW_No", "0000007"},
                       {"SWM_No", "0000001"},
                       {"SW_FoodName", "芝华士12年"},
                       {"SW_OpenedFlag", 1},
                       {"SW_SpareQuantity", 0.5},
                       {"SW_StoreDate", "2026-01-31"},
                       {"SW_EndDate", "2026-02-28"},
                       {"SW_StoreTime", stamp},
                       {"SW_StoreRoomNo", QVariant()}}}));
    QSqlQuery q;
    QVERIFY(t.db().openQuery(q,
                             QStringLiteral("SELECT SW_FoodName, SW_SpareQuantity, SW_Quantity + SW_SpareQuantity, "
                                            "SW_StoreTime, SW_StoreRoomNo FROM StoredWine "
                                            "WHERE SW_EndDate <= :d AND SW_StoreDate = :s"),
                             {{"d", Day(QStringLiteral("2026-02-28"))}, {"s", Day(QStringLiteral("2026-01-31"))}}));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("芝华士12年"));
    QCOMPARE(q.value(1).toDouble(), 0.5);
    QCOMPARE(q.value(2).toDouble(), 0.5);
    QCOMPARE(q.value(3).toDateTime(), stamp);
    // An empty QVariant is stored as NULL, not as an empty string.
    QVERIFY(q.value(4).isNull());
    // The same end date satisfied <= above and must fail < here. Together the two show that the
    // stored date and the bound one are exactly equal, with no time of day making them differ.
    QVERIFY(t.db().openQuery(q, QStringLiteral("SELECT COUNT(*) FROM StoredWine WHERE SW_EndDate < :d"),
                             {{"d", Day(QStringLiteral("2026-02-28"))}}));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);
}

void TestDbLayer::counterIsUniqueAcrossConnections()
{
    SW_ENGINE_DB(t);
    constexpr int kThreads = 4;
    constexpr int kDraws = 40;
    std::mutex mutex;
    QList<int> numbers;
    QStringList errors;
    QList<QThread *> threads;
    for (int i = 0; i < kThreads; ++i) {
        // The settings are copied into each thread, while the lists and the mutex are shared by
        // reference. The Db is created inside the thread because a Qt SQL connection may be used
        // only by the thread that created it.
        threads << QThread::create([&, settings = t.settings()] {
            Db db(settings);
            QString error;
            if (!db.open(&error)) {
                std::lock_guard lock(mutex);
                errors << error;
                return;
            }
            for (int n = 0; n < kDraws; ++n) {
                QSqlError e;
                const QVariant v = db.scalar(db.dialect().nextSerialQuery(), {{"type", "SWM_NO"}}, &e);
                // The lock is taken after the draw. Taken before it, the threads would queue for
                // the mutex and the database would never see two draws at the same time.
                std::lock_guard lock(mutex);
                if (v.isValid())
                    numbers << v.toInt();
                else
                    errors << e.text();
            }
        });
        threads.last()->start();
    }
    for (QThread *th : threads) {
        // The lists are read without the lock further down, so every thread must have finished
        // first. A thread object may be deleted only after its run has ended.
        QVERIFY(th->wait(120000));
        delete th;
    }
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    QCOMPARE(numbers.size(), kThreads * kDraws);
    const QSet<int> distinct(numbers.cbegin(), numbers.cend());
    QCOMPARE(distinct.size(), numbers.size());
    // 4 threads with 40 draws give 160 numbers. If all 160 differ, the smallest is 1 and the
    // largest 160, they are exactly 1 to 160: no number came twice and none was skipped.
    QCOMPARE(*std::max_element(numbers.cbegin(), numbers.cend()), kThreads * kDraws);
    QCOMPARE(*std::min_element(numbers.cbegin(), numbers.cend()), 1);
}

void TestDbLayer::odbcConnectionStringQuotesValues()
{
    DbSettings s;
    s.engine = Engine::SqlServer;
    s.host = QStringLiteral("sqlhost");
    s.port = 1433;
    s.user = QStringLiteral("sa");
    // The password holds the two characters that could break the string. A semicolon would end the
    // value, so values stand in braces; a closing brace would end the braces, so it is doubled:
    // a;b}c becomes {a;b}}c}.
    s.password = QStringLiteral("a;b}c");
    const QString text = s.odbcConnectionString();
    QVERIFY(text.contains(QStringLiteral("PWD={a;b}}c};")));
    // The test sets no database name, so this one comes from the defaults of DbSettings.
    QVERIFY(text.contains(QStringLiteral("DATABASE={ZUVor};")));
#ifdef Q_OS_WIN
    // Windows' own SQL Server driver, the port after the server's name.
    QVERIFY2(text.contains(QStringLiteral("DRIVER={SQL Server};")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("SERVER={sqlhost,1433};")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("TDS_Version")));
#else
    QVERIFY(text.contains(QStringLiteral("DRIVER={FreeTDS};")));
    QVERIFY(text.contains(QStringLiteral("PORT=1433;")));
#endif
}

// The ODBC path as far as it goes without a SQL Server: FreeTDS through
// QODBC reaches loopback and fails with a message, within the login
// time-out, both when nothing listens and when the peer hangs up.
void TestDbLayer::sqlServerThatIsNotThereFailsClearly_data()
{
    QTest::addColumn<bool>("listening");
    QTest::addColumn<bool>("silent");
    // silent has a meaning only while the peer is listening, so three rows cover the cases.
    QTest::newRow("closed port") << false << false;
    QTest::newRow("peer drops the connection") << true << false;
    QTest::newRow("peer never answers") << true << true;
}

void TestDbLayer::sqlServerThatIsNotThereFailsClearly()
{
    QFETCH(bool, listening);
    QFETCH(bool, silent);
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
        QSKIP("the Qt ODBC driver is not installed");
    // A peer that takes each connection and hangs up at once, on a thread
    // of its own: the open below blocks this one.
    std::atomic<bool> stop = false;
    std::atomic<quint16> port = 0;
    // Holds the main thread back until the peer has stored its port; before that there is no
    // number to connect to.
    QSemaphore ready;
    QThread *peer = QThread::create([&] {
        // The server is created on the thread that uses it, as Qt's socket classes require.
        QTcpServer server;
        QList<QTcpSocket *> held;
        server.listen(QHostAddress::LocalHost);
        port = server.serverPort();
        // Listening first and closing again yields a port number that was free a moment ago, so
        // nothing should answer there. The number is read before close(), because a closed server
        // reports port 0.
        if (!listening)
            server.close();
        ready.release();
        while (listening && !stop)
            if (server.waitForNewConnection(50))
                while (QTcpSocket *s = server.nextPendingConnection()) {
                    if (silent) {
                        held << s; // open, and not a byte back: the login time-out ends it
                        continue;
                    }
                    s->abort();
                    delete s;
                }
        qDeleteAll(held);
    });
    peer->start();
    ready.acquire();
    QVERIFY(port > 0);

    DbSettings s;
    s.engine = Engine::SqlServer;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    s.user = QStringLiteral("sa");
    s.password = QStringLiteral("secret-1234");
    Db db(s);
    QString error;
    const bool opened = db.open(&error);
    stop = true;
    // The peer is stopped and joined before the result is judged. A failed QVERIFY leaves the
    // function at once, and the thread still refers to its local variables.
    QVERIFY(peer->wait(5000));
    delete peer;
    QVERIFY(!opened);
    QVERIFY2(!error.trimmed().isEmpty(), "no message");
    qInfo("%s", qPrintable(error));
    // The message is meant to be shown, so the password must not appear in it.
    QVERIFY2(!error.contains(s.password), qPrintable(error));
    // The message is passed as the database's text with an empty driver text. isConnectionLost
    // must recognise such a failed login as a lost link and not as a refused statement.
    QVERIFY(db.isConnectionLost(QSqlError(QString(), error, QSqlError::ConnectionError)));
}

QTEST_GUILESS_MAIN(TestDbLayer)
#include "tst_db.moc"
