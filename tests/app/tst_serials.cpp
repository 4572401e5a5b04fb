/*
 * Tests the running numbers of NextSerial, the per-day numbers of GetIdentityID and the text
 * messages that QueueSms and QueueTemplateSms put into MobileMsgs. A test builds its own database,
 * calls the functions and then reads back the tables, or the error log in the database's folder.
 * Tests with engine rows repeat the same steps on each engine on offer, while the others pin
 * SQLite or Postgres. drawConcurrently adds the load of several PCs: its threads share one result
 * list, and the test judges that list only after they have ended.
 */
#include "app/Serials.h"
#include "app/Sysset.h"
#include "db/Db.h"

#include "support/Fakes.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTest>
#include <QThread>

#include <functional>
#include <mutex>

using namespace sw;
using namespace sw::test;

namespace {

// Draws from several connections at once, as several bar PCs would, and
// returns every number drawn (0 marks a failed draw).
QList<qint64> drawConcurrently(const DbSettings &settings, int connections, int draws,
                               const std::function<qint64(Db &)> &draw)
{
    // Guards numbers, the one thing the workers write in common. The list is in order of arrival,
    // so a caller may check the set of numbers but not their sequence.
    std::mutex mutex;
    QList<qint64> numbers;
    QList<QThread *> threads;
    for (int i = 0; i < connections; ++i) {
        // Capturing by reference works because this function joins the threads before it returns,
        // so settings, draw, the mutex and the list outlive them.
        threads << QThread::create([&] {
            // Opened inside the thread, since a Qt SQL connection may be used only by the thread
            // that created it.
            Db db(settings);
            const bool open = db.open();
            for (int n = 0; n < draws; ++n) {
                // A connection that did not open still adds a 0 for each draw, so the list keeps
                // its full length and the failure shows up as zeros.
                const qint64 v = open ? draw(db) : 0;
                // Taken after the draw, not around it; a lock held during the draw would make the
                // connections take turns and hide any clash between them.
                std::lock_guard lock(mutex);
                numbers << v;
            }
        });
        threads.last()->start();
    }
    // Deleting a QThread that is still running aborts the program, so each one is waited for
    // first.
    for (QThread *t : threads) {
        t->wait();
        delete t;
    }
    return numbers;
}

} // namespace

class TestSerials : public QObject
{
    Q_OBJECT

private slots:
    void nextSerial_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void nextSerial();
    void dailyNumbersRestartEachDay_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void dailyNumbersRestartEachDay();
    void dailyNumberOutlivesALostConnection();
    void failedDailyNumberIsLogged();
    void countersAreUniqueAcrossPcs_data();
    void countersAreUniqueAcrossPcs();
    void queueSms_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void queueSms();
    void fillTemplate_data();
    void fillTemplate();
    void templateSmsOnlyWhenItCan_data();
    void templateSmsOnlyWhenItCan();
};

// Each name has a counter of its own: after 1 and 2 for SWM_NO, STOREWINE_NO starts at 1. The
// result 0 means that no number was drawn.
void TestSerials::nextSerial()
{
    SW_ENGINE_DB(t);
    QCOMPARE(NextSerial(t.db(), QStringLiteral("SWM_NO")), 1);
    QCOMPARE(NextSerial(t.db(), QStringLiteral("SWM_NO")), 2);
    QCOMPARE(NextSerial(t.db(), QStringLiteral("STOREWINE_NO")), 1);
    // Three draws under two names leave two rows, so a repeated draw updates its row instead of
    // adding one. An empty name is refused and must not leave a row either.
    QCOMPARE(t.count(QStringLiteral("AutoSerialNo")), 2);
    QCOMPARE(NextSerial(t.db(), QString()), 0);
    QCOMPARE(t.count(QStringLiteral("AutoSerialNo")), 2);
    // With the connection closed, the draw has to give 0 and also a reason in error, not a number
    // that was never stored.
    t.db().close();
    QString error;
    QCOMPARE(NextSerial(t.db(), QStringLiteral("SWM_NO"), &error), 0);
    QVERIFY(!error.isEmpty());
}

// The counter depends on both name and day. Going from 2016-01-06 to 2016-01-07 gives 1 again, and
// so does another name on the first day. The day is an argument of its own; the clock serves the
// error log, as failedDailyNumberIsLogged shows.
void TestSerials::dailyNumbersRestartEachDay()
{
    SW_ENGINE_DB(t);
    FixedClock clock;
    const QString name = QStringLiteral("WXStoreWineBillNo01");
    QCOMPARE(GetIdentityID(t.db(), name, QStringLiteral("2016-01-06"), clock, t.dir()), 1);
    QCOMPARE(GetIdentityID(t.db(), name, QStringLiteral("2016-01-06"), clock, t.dir()), 2);
    QCOMPARE(GetIdentityID(t.db(), name, QStringLiteral("2016-01-07"), clock, t.dir()), 1);
    QCOMPARE(GetIdentityID(t.db(), QStringLiteral("WXStoreWineBillNo02"), QStringLiteral("2016-01-06"), clock, t.dir()),
             1);
    QCOMPARE(GetIdentityID(t.db(), QString(), QStringLiteral("2016-01-06"), clock, t.dir()), 0);
    // The stored type is the name, an underscore and the day, with the day repeated in
    // ASN_SysDate. The two draws of that day must share one row.
    QCOMPARE(t.count(QStringLiteral("AutoSerialNo_BillNo"), QStringLiteral("ASN_TYPE = :t AND ASN_SysDate = :d"),
                     {{"t", "WXStoreWineBillNo01_2016-01-06"}, {"d", "2016-01-06"}}),
             1);
    // The refused empty name gave 0 but is not an error worth a log entry. The log is named after
    // the clock's day, so this check means something only while the default day of FixedClock is
    // the one in this file name.
    QVERIFY(!QFile::exists(QDir(t.dir()).filePath(QStringLiteral("err_2026-12-13.txt"))));
}

// The draw keeps its second connection; when the server dropped it between
// two draws, the next draw opens a new one instead of failing.
void TestSerials::dailyNumberOutlivesALostConnection()
{
    // The test needs a server process that can be ended from outside, hence Postgres only.
    if (!testEngines().contains(Engine::Postgres))
        QSKIP("needs STOREWINE_TEST_PG");
    TestDb t(Engine::Postgres);
    QVERIFY2(t.isValid(), qPrintable(t.error()));
    FixedClock clock;
    const QString name = QStringLiteral("WXStoreWineBillNo01");
    QCOMPARE(GetIdentityID(t.db(), name, QStringLiteral("2026-12-13"), clock, t.dir()), 1);
    // The draw runs on this side connection, not on the main one, so its backend process id shows
    // whether a draw logged in again.
    Db &side = t.db().side();
    QVERIFY(side.isOpen());
    QSqlQuery pid(side.handle());
    QVERIFY(pid.exec(QStringLiteral("SELECT pg_backend_pid()")) && pid.next());
    const int first = pid.value(0).toInt();
    QCOMPARE(GetIdentityID(t.db(), name, QStringLiteral("2026-12-13"), clock, t.dir()), 2);
    QVERIFY(pid.exec(QStringLiteral("SELECT pg_backend_pid()")) && pid.next());
    QCOMPARE(pid.value(0).toInt(), first); // no new login per draw
    // Releases the query's hold on the side connection before that connection is cut and replaced.
    pid = QSqlQuery();
    // Ends the backend noted in first. The next draw must give 3: the count goes on from the
    // stored 2, without a restart, a gap or a log entry.
    QVERIFY(execOwn(t.db(), QStringLiteral("SELECT pg_terminate_backend(%1)").arg(first)));
    QCOMPARE(GetIdentityID(t.db(), name, QStringLiteral("2026-12-13"), clock, t.dir()), 3);
    QVERIFY(!QFile::exists(QDir(t.dir()).filePath(QStringLiteral("err_2026-12-13.txt"))));
}

void TestSerials::failedDailyNumberIsLogged()
{
    TestDb t(Engine::Sqlite);
    // Without its table the draw has to fail, which leads to the result 0 and a log entry.
    QVERIFY(t.db().exec(QStringLiteral("DROP TABLE AutoSerialNo_BillNo")));
    FixedClock clock(QDateTime(QDate(2016, 1, 6), QTime(21, 5, 33)));
    QCOMPARE(GetIdentityID(t.db(), QStringLiteral("WXStoreWineBillNo01"), QStringLiteral("2016-01-06"), clock, t.dir()),
             0);
    // The clock supplies both the day in the file name and the time stamp that begins the line,
    // followed by a tab and the message.
    QFile log(QDir(t.dir()).filePath(QStringLiteral("err_2016-01-06.txt")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString line = QString::fromUtf8(log.readAll());
    QVERIFY2(line.startsWith(QStringLiteral("2016-01-06 21:05:33\tGetIdentityID Error:")), qPrintable(line));
    QVERIFY(line.contains(QStringLiteral("AutoSerialNo_BillNo"), Qt::CaseInsensitive));
}

// Two rows per engine: "running" draws with NextSerial, "daily" with GetIdentityID, under the same
// load.
void TestSerials::countersAreUniqueAcrossPcs_data()
{
    QTest::addColumn<sw::Engine>("engine");
    QTest::addColumn<bool>("daily");
    for (Engine e : testEngines()) {
        QTest::addRow("running/%s", qPrintable(engineName(e))) << e << false;
        QTest::addRow("daily/%s", qPrintable(engineName(e))) << e << true;
    }
}

void TestSerials::countersAreUniqueAcrossPcs()
{
    QFETCH(bool, daily);
    SW_ENGINE_DB(t);
    constexpr int kPcs = 5;
    constexpr int kDraws = 30;
    FixedClock clock;
    // Fetched once before the threads start, so they share a plain string and do not call into t.
    const QString logDir = t.dir();
    const QList<qint64> numbers = drawConcurrently(t.settings(), kPcs, kDraws, [&](Db &db) {
        return daily
            ? GetIdentityID(db, QStringLiteral("WXStoreWineBillNo01"), QStringLiteral("2026-12-13"), clock, logDir)
            : NextSerial(db, QStringLiteral("STOREWINE_NO"));
    });
    QCOMPARE(numbers.size(), kPcs * kDraws);
    QVERIFY(!numbers.contains(0));
    const QSet<qint64> distinct(numbers.cbegin(), numbers.cend());
    QCOMPARE(distinct.size(), numbers.size());
    // 5 PCs with 30 draws make 150 numbers. If they are distinct, above 0 and none exceeds 150,
    // they must be exactly 1 to 150, so no number was skipped either.
    QCOMPARE(*std::max_element(numbers.cbegin(), numbers.cend()), qint64(kPcs * kDraws));
}

// The optional arguments come in the order begin time, MM_DA_ID, end time. The three messages
// cover no window, a full window and a begin without an end.
void TestSerials::queueSms()
{
    SW_ENGINE_DB(t);
    FixedClock clock;
    QVERIFY(QueueSms(t.db(), clock, QStringLiteral("尊敬的张三，您已存酒"), QStringLiteral("13900000001")));
    QVERIFY(QueueSms(t.db(), clock, QStringLiteral("提醒"), QStringLiteral("13900000002"), QStringLiteral("15:00"),
                     QStringLiteral(" 3001 "), QStringLiteral("16:00")));
    QVERIFY(
        QueueSms(t.db(), clock, QStringLiteral("半个窗口"), QStringLiteral("13900000003"), QStringLiteral("15:00")));
    // Sorting by MM_ID returns the rows in the order they were queued, which the checks below
    // depend on.
    QSqlQuery q;
    QVERIFY(
        t.db().openQuery(q,
                         QStringLiteral("SELECT MM_Msg, MM_ReceiveOrSendFlag, MM_DateTime, MM_IfSended, MM_IfSuccess, "
                                        "MM_SendBeginTime, MM_SendEndTime, MM_DA_ID FROM MobileMsgs ORDER BY MM_ID")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("尊敬的张三，您已存酒"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("S"));
    // The time comes from the clock passed in, not from the database, so it can be compared
    // exactly.
    QCOMPARE(q.value(2).toDateTime(), clock.now());
    QCOMPARE(q.value(3).toInt(), 0);
    QCOMPARE(q.value(4).toInt(), 0);
    QVERIFY(q.value(5).isNull());
    QVERIFY(q.value(7).isNull());
    QVERIFY(q.next());
    QCOMPARE(q.value(5).toString(), QStringLiteral("15:00"));
    QCOMPARE(q.value(6).toString(), QStringLiteral("16:00"));
    // The spaces around the id are stored as given, not trimmed.
    QCOMPARE(q.value(7).toString(), QStringLiteral(" 3001 "));
    QVERIFY(q.next());
    QVERIFY(q.value(5).isNull()); // a window needs both ends
}

// Only the first occurrence of a token is replaced, so "[G][G]" keeps its second [G]. Text without
// tokens passes through unchanged.
void TestSerials::fillTemplate_data()
{
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QString>("expected");
    QTest::newRow("each token once") << "尊敬的[G]，您于[T]存酒：[CJ]。"
                                     << "尊敬的张三，您于21:05存酒：芝华士/数量:2。";
    QTest::newRow("second [G] stays") << "[G][G]"
                                      << "张三[G]";
    QTest::newRow("no tokens") << "谢谢光临"
                               << "谢谢光临";
    QTest::newRow("name holding a token") << "[G] [T]"
                                          << "张三 21:05";
}

void TestSerials::fillTemplate()
{
    QFETCH(QString, templ);
    QFETCH(QString, expected);
    QCOMPARE(FillSmsTemplate(templ, QStringLiteral("张三"), QStringLiteral("21:05"), QStringLiteral("芝华士/数量:2")),
             expected);
}

// The first row meets every condition; each later row lacks one of them and must leave the table
// empty.
void TestSerials::templateSmsOnlyWhenItCan_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("mobile");
    QTest::addColumn<QString>("templ");
    QTest::addColumn<int>("rows");
    QTest::newRow("queued") << true << "13900000001"
                            << "[G] [T] [CJ]" << 1;
    QTest::newRow("switched off") << false << "13900000001"
                                  << "[G]" << 0;
    QTest::newRow("no mobile") << true << ""
                               << "[G]" << 0;
    QTest::newRow("empty template") << true << "13900000001"
                                    << "" << 0;
}

// QueueTemplateSms returns true in all rows, because deciding not to send is not a failure. Only
// the row count tells the cases apart.
void TestSerials::templateSmsOnlyWhenItCan()
{
    QFETCH(bool, enabled);
    QFETCH(QString, mobile);
    QFETCH(QString, templ);
    QFETCH(int, rows);
    TestDb t(Engine::Sqlite);
    ScriptedPrompter prompter;
    FixedClock clock;
    RecordingClockSetter setter;
    TSysset sys(prompter, clock, setter);
    SysConf conf;
    // sys opens a connection of its own to the same database, so t can count what was written
    // through it.
    conf.database = t.settings();
    sys.setConf(conf);
    QVERIFY(sys.acZuVor().open());
    QVERIFY(QueueTemplateSms(sys.acZuVor(), sys.clock(), enabled, templ, mobile, QStringLiteral("张三"),
                             QStringLiteral("芝华士/数量:2")));
    QCOMPARE(t.count(QStringLiteral("MobileMsgs")), rows);
    if (rows) {
        const QString text = t.db().scalar(QStringLiteral("SELECT MM_Msg FROM MobileMsgs")).toString();
        // Start, end and length are checked instead of the whole text. Of its 17 characters the
        // two ends cover 3 and 9, which leaves five for the time, whatever it reads.
        QVERIFY2(text.startsWith(QStringLiteral("张三 ")) && text.endsWith(QStringLiteral(" 芝华士/数量:2")),
                 qPrintable(text));
        QCOMPARE(text.size(), QStringLiteral("张三 21:05 芝华士/数量:2").size());
    }
}

QTEST_GUILESS_MAIN(TestSerials)
#include "tst_serials.moc"
