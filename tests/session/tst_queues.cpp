/*
 * Checks how the room requests and wine deposits of a business day are read and when the screen
 * has to read them again. RequestQueues loads the lists and a small signature of their state; the
 * tests compare its results, and the query plans of its statements, on rows built by queues().
 * QueueWatch decides from successive signatures whether a list has moved and how long to pause
 * while the database does not answer. Its tests replace the signature query with a lambda and pass
 * the time in, so they need neither a database nor a clock.
 */
#include "session/QueueWatch.h"
#include "session/RequestQueues.h"

#include "support/TestSysset.h"

#include <QRegularExpression>
#include <QTest>

using namespace sw;
using namespace sw::test;

namespace {

// Today's requests and deposits over a history of bottle lines.
bool queues(TestSysset &t, int oldLines)
{
    QList<Params> lines;
    for (int i = 1; i <= oldLines; ++i)
        lines << Params{{"SW_No", QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0'))},
                        {"SWM_No", QStringLiteral("%1").arg(1 + i % 50, 7, 10, QLatin1Char('0'))},
                        {"FD_No", "10001"},
                        {"SW_FoodName", "芝华士12年"},
                        {"SW_Quantity", 1},
                        {"SW_StoreDate", "2025-06-01"}};
    // Four requests of the same day, of which two point at a line. The signature counts four while
    // the list shows two.
    QList<Params> calls;
    for (const char *target : {"1", "2", "x7", ""})
        calls << Params{{"SWM_No", target},
                        {"SWCFR_RoomNo", "V01"},
                        {"SWCFR_SysDate", "2026-12-13"},
                        {"SWCFR_CallTime", QDateTime(QDate(2026, 12, 13), QTime(21, 5))}};
    QList<Params> cards;
    for (int i = 1; i <= 50; ++i)
        cards << Params{{"SWM_No", QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0'))}, {"SWM_GuestName", "孙先生"}};
    return t.db.insert(QStringLiteral("Food"), {{{"FD_No", "10001"}, {"FD_Name", "芝华士12年"}}})
        && t.db.insert(QStringLiteral("StoredWineMain"), cards) && t.db.insert(QStringLiteral("StoredWine"), lines)
        && t.db.insert(QStringLiteral("StoredWineCallFromRoom"), calls)
        && t.db.insert(QStringLiteral("StoredWine_Tmp"),
                       {{{"SW_No", "W1"},
                         {"SW_FoodName", "百威啤酒"},
                         {"SW_StoreDate", "2026-12-13"},
                         {"SW_StoreTime", QDateTime(QDate(2026, 12, 13), QTime(20, 1))}}});
}

// The statement with its values written in, for EXPLAIN (PostgreSQL cannot
// prepare an EXPLAIN). Only the tests' own dates and numbers go in here.
QString withValues(QString sql, const Params &params)
{
    // sql is taken by value, so the recorded statement stays as it was sent and can be printed
    // when a check fails.
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        // Strings and dates are quoted and other values are written bare: '2026-12-13' but 1.
        const int type = it.value().metaType().id();
        const QString value = type == QMetaType::QString || type == QMetaType::QDate
            ? QStringLiteral("'%1'").arg(it.value().toString())
            : it.value().toString();
        // The word boundary keeps a short name from eating the start of a longer one: the key
        // "day" replaces :day but not :day2.
        sql.replace(QRegularExpression(QStringLiteral(":%1\\b").arg(it.key())), value);
    }
    return sql;
}

} // namespace

// The two watch tests run once without an engine; the others repeat for each engine row, since
// both the SQL and the plans depend on it.
class TestQueues : public QObject
{
    Q_OBJECT

private slots:
    void watchBacksOffWhileTheLinkIsDown_data();
    void watchBacksOffWhileTheLinkIsDown();
    void watchReloadsOnlyWhatMoved();
    void requestsReachTheirLineByKey_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void requestsReachTheirLineByKey();
    void tickStatementsUseKeys_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void tickStatementsUseKeys();
    void signatureMovesWithTheQueues_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void signatureMovesWithTheQueues();
};

// "1" and "2" name lines; "x7" and "" name none and must not break the list.
void TestQueues::requestsReachTheirLineByKey()
{
    SW_ENGINE_SYS(t);
    QVERIFY(queues(t, 20));
    RequestQueues q(t.sys.acZuVor());
    RecordModel *model = RequestQueues::newRetrievalModel(nullptr);
    // Filled by hand with just the business day; the other fields keep their defaults.
    Session s;
    s.businessDate = QStringLiteral("2026-12-13");
    QVERIFY(q.loadRetrievals(s, RequestQueues::Waiting, model));
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->text(0, QStringLiteral("JiuKaHao")), QStringLiteral("0000001"));
    QCOMPARE(model->text(1, QStringLiteral("JiuKaHao")), QStringLiteral("0000002"));
    QCOMPARE(model->text(1, QStringLiteral("GuestName")), QStringLiteral("孙先生"));
    delete model;
}

// Every statement a tick sends, explained: none may read all of StoredWine.
void TestQueues::tickStatementsUseKeys()
{
    SW_ENGINE_SYS(t);
    QVERIFY(queues(t, 2000));
    Db &db = t.sys.acZuVor();
    QList<QPair<QString, Params>> sent;
    // Set on the same connection that q uses, so each statement q sends is recorded with its
    // values.
    db.setStatementObserver([&](const QString &sql, const Params &params) { sent << qMakePair(sql, params); });
    RequestQueues q(db);
    RecordModel *calls = RequestQueues::newRetrievalModel(nullptr);
    RecordModel *deposits = RequestQueues::newDepositModel(nullptr);
    for (int mode : {0, 1}) {
        // The mode is set before session() is called, so that the session reflects it and the
        // statements of both modes are recorded.
        t.sys.params.storeWineMode = mode;
        const Session s = t.sys.session();
        RequestQueues::Signature sig;
        QVERIFY(q.signature(s.businessDate, &sig));
        QVERIFY(q.loadRetrievals(s, RequestQueues::Waiting, calls));
        QVERIFY(q.loadDeposits(s, RequestQueues::Waiting, deposits));
        QList<int> ids;
        QVERIFY(q.unprintedRetrievals(s.businessDate, &ids));
    }
    // Removed before the checks, so that sent holds nothing but the tick's statements and cannot
    // grow while it is walked.
    db.setStatementObserver({});
    delete calls;
    delete deposits;
    // Four calls in each of two modes send at least eight statements. Without this check an
    // observer that recorded nothing would let the loop below pass.
    QVERIFY(sent.size() >= 8);
    if (engine == Engine::Postgres)
        QVERIFY(execOwn(db, QStringLiteral("SET enable_seqscan = off"))); // a scan now means: no index to use
    // Matches the table or its alias SW. The underscore counts as a word character, so \b leaves
    // StoredWine_Tmp alone, and StoredWineMain does not match either. A scan through a whole index
    // is refused too, as its line also starts with SCAN.
    static const QRegularExpression sqliteScan(QStringLiteral("^SCAN (SW|StoredWine)\\b"));
    // Not anchored, because PostgreSQL puts indentation and arrows before the nodes of a plan.
    static const QRegularExpression pgScan(QStringLiteral("Seq Scan on storedwine\\b(?!_)"));
    for (const auto &[sql, params] : sent) {
        QSqlQuery plan = db.newQuery();
        const QString explain
            = engine == Engine::Sqlite ? QStringLiteral("EXPLAIN QUERY PLAN ") : QStringLiteral("EXPLAIN ");
        QVERIFY2(plan.exec(explain + withValues(sql, params)), qPrintable(plan.lastError().text() + sql));
        QStringList lines;
        // SQLite describes the step in the fourth column of its plan; PostgreSQL returns a single
        // text column.
        while (plan.next())
            lines << plan.value(engine == Engine::Sqlite ? 3 : 0).toString();
        for (const QString &line : lines)
            QVERIFY2(!(engine == Engine::Sqlite ? sqliteScan : pgScan).match(line.trimmed()).hasMatch(),
                     qPrintable(sql + QStringLiteral("\n") + lines.join(QLatin1Char('\n'))));
    }
}

void TestQueues::signatureMovesWithTheQueues()
{
    SW_ENGINE_SYS(t);
    QVERIFY(queues(t, 5));
    Db &db = t.sys.acZuVor();
    RequestQueues q(db);
    RequestQueues::Signature before, after;
    QVERIFY(q.signature(QStringLiteral("2026-12-13"), &before));
    // Requests that name no line are included, so the first figure is 4 and not 2.
    QCOMPARE(before.calls[0], 4);
    QCOMPARE(before.deposits[0], 1);
    QCOMPARE(before.unprinted, 4);
    QVERIFY(q.signature(QStringLiteral("2026-12-13"), &after));
    QCOMPARE(after.calls, before.calls); // nothing changed: nothing moves
    // Touches one request of four: the call figures move, the deposits stay, and the unprinted
    // count falls from 4 to 3.
    QVERIFY(execOwn(db, QStringLiteral("UPDATE StoredWineCallFromRoom SET SWCFR_ExecutFlag=1 WHERE SWM_No='1'")));
    QVERIFY(q.signature(QStringLiteral("2026-12-13"), &after));
    QVERIFY(after.calls != before.calls);
    QCOMPARE(after.deposits, before.deposits);
    QCOMPARE(after.unprinted, 3);
    QVERIFY(db.exec(QStringLiteral("UPDATE StoredWine_Tmp SET SW_ConfirmFlag=2")));
    // The variables change roles here: before now receives the newest reading, and after still
    // holds the one from before this update.
    QVERIFY(q.signature(QStringLiteral("2026-12-13"), &before));
    QVERIFY(after.deposits != before.deposits);
}

// Ticks as "time:answer" (answer + ok, - failed; a leading ! forces the ask,
// as an operator's refresh does) and, for each, whether the watch asked.
void TestQueues::watchBacksOffWhileTheLinkIsDown_data()
{
    QTest::addColumn<QStringList>("ticks");
    QTest::addColumn<QString>("asked");

    QTest::newRow("a glitch is asked again at once") << QStringList{"0:-", "1000:-", "2000:+", "3000:+"} << "yyyy";
    // The first three failures cause no pause. The fourth, at 3000, pauses for 2 seconds, so 4000
    // is skipped and 5000 asked; that failure doubles the pause to 4 seconds, so the next question
    // is at 9000, and 13000 falls within the 8 seconds after it.
    QTest::newRow("a link that stays down is asked less often")
        << QStringList{"0:-", "1000:-", "2000:-", "3000:-", "4000:-", "5000:-", "6000:-", "8000:-", "9000:-", "13000:-"}
        << "yyyynynnyn";
    // The failure at 3000 would pause until 5000. The forced poll at 3500 gets through, and its
    // success lets the ordinary one at 4000 ask as well.
    QTest::newRow("a refresh asks while pausing, and a success ends the pause")
        << QStringList{"0:-", "1000:-", "2000:-", "3000:-", "3500:!+", "4000:+"} << "yyyyyy";
    // The pauses run 2, 4, 8 and 16 seconds and then stop at 30 instead of 32: after the failure
    // at 60003, 89000 is too early and 90003 is asked.
    QTest::newRow("never pauses longer than half a minute")
        << QStringList{"0:-",     "1:-",     "2:-",     "3:-",     "2003:-",  "6003:-",
                       "14003:-", "30003:-", "60003:-", "89000:-", "90003:-", "120003:-"}
        << "yyyyyyyyynyy";
}

void TestQueues::watchBacksOffWhileTheLinkIsDown()
{
    QFETCH(QStringList, ticks);
    QFETCH(QString, asked);
    bool answer = false;
    int asks = 0;
    // The lambda stands in for the signature query and reads answer when it is called, so the loop
    // has to set answer before each poll.
    QueueWatch watch([&](const QString &day, RequestQueues::Signature *out) {
        ++asks;
        out->businessDate = day;
        return answer;
    });
    QString seen;
    for (const QString &tick : ticks) {
        const QString time = tick.section(u':', 0, 0);
        QString what = tick.section(u':', 1);
        // "3500:!+" gives time 3500, a forced poll and a successful answer.
        const bool force = what.startsWith(u'!');
        answer = what.endsWith(u'+');
        const int before = asks;
        watch.poll(QStringLiteral("2026-12-13"), time.toLongLong(), force);
        // A skipped poll is recognised by the ask count staying put, not by the return value,
        // which could not tell it from a failed question.
        seen += asks > before ? u'y' : u'n';
    }
    QCOMPARE(seen, asked);
}

void TestQueues::watchReloadsOnlyWhatMoved()
{
    RequestQueues::Signature next{QStringLiteral("2026-12-13"), {3, 9, 0, 0}, {1, 4, 0, 0}, 0};
    bool answer = true;
    // Copies next at the moment of the poll, so a change to next reaches the watch only with the
    // following poll.
    QueueWatch watch([&](const QString &, RequestQueues::Signature *out) {
        *out = next;
        return answer;
    });
    QVERIFY(watch.poll(next.businessDate, 0));
    QVERIFY(watch.callsMoved(RequestQueues::Waiting));
    // Tells the watch that the list now shows the last signature for this filter; until then it
    // counts as moved.
    watch.callsShown(RequestQueues::Waiting, true);
    watch.depositsShown(RequestQueues::Waiting, true);
    QVERIFY(!watch.callsMoved(RequestQueues::Waiting));
    QVERIFY(watch.callsMoved(RequestQueues::Executed)); // another filter shows other rows

    next.calls = {4, 10, 0, 0}; // a room asked again
    QVERIFY(watch.poll(next.businessDate, 1000));
    QVERIFY(watch.callsMoved(RequestQueues::Waiting));
    // The lists are tracked separately: a new request must not cause the deposits to be read
    // again.
    QVERIFY(!watch.depositsMoved(RequestQueues::Waiting));

    watch.callsShown(RequestQueues::Waiting, false); // the list could not be read: read it again
    QVERIFY(watch.callsMoved(RequestQueues::Waiting));
    // Settles the list again, so that the next move can come only from the change of day; the
    // figures stay at 4 and 10.
    watch.callsShown(RequestQueues::Waiting, true);
    next.businessDate = QStringLiteral("2026-12-14"); // a new business day shows its own queue
    QVERIFY(watch.poll(next.businessDate, 2000));
    QVERIFY(watch.callsMoved(RequestQueues::Waiting));

    answer = false;
    QVERIFY(!watch.poll(next.businessDate, 3000));
    // The deposits were last shown for the previous day, so a reload is still due. A failed poll
    // must not make the watch forget it.
    QVERIFY(watch.depositsMoved(RequestQueues::Waiting));
}

// The watch and queue tests share one program, which runs the slots in the order they are
// declared.
QTEST_MAIN(TestQueues)
#include "tst_queues.moc"
