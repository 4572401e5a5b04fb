/*
 * Runs a fixed series of deposits, a retrieval and an expiry change through the desk's services,
 * then checks the history rows they leave behind. movements() makes the series, and the flag in
 * its session decides whether history is written at all. The tests read the rows back and ask
 * LineHistory to verify the chain of hashes; one group first alters the data and expects the
 * number of the first bad row. Those numbers rest on the order of steps in movements(), so a step
 * added or moved there shifts them.
 */
#include "deposit/DepositService.h"
#include "retrieval/ExpiryChange.h"
#include "retrieval/RetrievalService.h"
#include "storedwine/LineHistory.h"

#include "support/Fakes.h"
#include "support/TestDb.h"

#include <QSqlQuery>
#include <QTest>

using namespace sw;
using namespace sw::test;

namespace {

// Two lines deposited on card 0000001, three bottles of the first taken
// keeping one back, the second's expiry moved: five history rows.
bool movements(TestDb &db, const Clock &clock, bool on, Failure *failure)
{
    // The switch travels in the session, so both services below write history, or neither does, by
    // the same flag.
    const Session session = barSession(on);
    if (!db.insert(QStringLiteral("StoredWineMain"), {{{"SWM_No", "0000001"}, {"SWM_GuestName", "孙先生"}}})
        || !db.insert(QStringLiteral("Food"), {{{"FD_No", "10001"}, {"FD_Name", "芝华士12年"}}})) {
        *failure = Failure::rule(QStringLiteral("fixture"));
        return false;
    }
    const StorableDrink drink{QStringLiteral("10001"), QStringLiteral("芝华士12年"), {}, 90, 30};
    const QDate day(2026, 12, 13);
    const QList<DepositLine> lines
        = {DepositService::makeLine(QStringLiteral("A1"), drink, false, 3, 0, {}, day, {}, {}),
           DepositService::makeLine(QStringLiteral("A2"), drink, false, 1, 0, {}, day, {}, {})};
    // Receives the id of the first saved line. The expiry change further down reaches the second
    // line as first + 1, so the two lines must get consecutive ids.
    qint64 first = 0;
    if (!DepositService(db.db(), clock)
             .saveNew(session, QStringLiteral("0000001"), lines, {QStringLiteral("2001"), QStringLiteral("张伟"), {}},
                      {false, {}}, QStringLiteral("CM"), &first, failure))
        return false;
    RetrievalService retrieval(db.db(), clock);
    RetrievalService::Request r;
    r.session = session;
    r.cardNo = QStringLiteral("0000001");
    r.autoNumbers = true;
    r.clerkName = QStringLiteral("张伟");
    r.spareMonad = QStringLiteral("CM");
    // loadLines takes no Failure, so the reason is set here; each false return of this function
    // leaves one for the test to print. The size check also guards the r.lines[0] that follows.
    if (!retrieval.loadLines(r.cardNo, {first}, &r.lines) || r.lines.size() != 1) {
        *failure = Failure::rule(QStringLiteral("line not loaded"));
        return false;
    }
    // One of the three bottles stays, so two are taken. This single retrieval accounts for two
    // history rows, the third (取酒) and the fourth (续存).
    RetrievalService::setContinue(r.lines[0], 1, {});
    const RetrievalService::Outcome o = retrieval.retrieve(r);
    if (!o.ok) {
        *failure = o.failure;
        return false;
    }
    return ExpiryChange(db.db(), clock).setEndDate(session, first + 1, QDate(2027, 6, 1), failure);
}

// One "sequence number kind" string per history row, in sequence order. Number and kind are
// trimmed so that blanks padding a fixed-width column cannot upset the comparison. A failed query
// gives an empty list, which no expected list here equals.
QStringList kinds(TestDb &db)
{
    QStringList out;
    QSqlQuery q(db.db().handle());
    q.exec(QStringLiteral("Select SWH_Seq,SW_No,SWH_Kind From StoredWineHistory Order By SWH_Seq"));
    while (q.next())
        out << QStringLiteral("%1 %2 %3")
                   .arg(q.value(0).toString(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed());
    return out;
}

} // namespace

class TestHistory : public QObject
{
    Q_OBJECT

private slots:
    void everyMovementIsChained_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void everyMovementIsChained();
    void offWritesNothing_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void offWritesNothing();
    void tamperingIsFound_data();
    void tamperingIsFound();
};

void TestHistory::everyMovementIsChained()
{
    SW_ENGINE_DB(db);
    const FixedClock clock;
    Failure failure;
    QVERIFY2(movements(db, clock, true, &failure), qPrintable(failure.text()));
    QCOMPARE(kinds(db),
             (QStringList{QStringLiteral("1 A1 存酒"), QStringLiteral("2 A2 存酒"), QStringLiteral("3 A1 取酒"),
                          QStringLiteral("4 0000001 续存"), QStringLiteral("5 A2 改期")}));
    // Line id 1 is A1, the first line saved. Of the five rows two are its own, the deposit and the
    // retrieval; the 续存 row is not among them.
    const QList<LineHistory::Row> a1 = LineHistory::ofLine(db.db(), 1, &failure);
    QCOMPARE(a1.size(), 2);
    QCOMPARE(a1[0].operatorName, QStringLiteral("管理员"));
    // The time comes from FixedClock, not from the database server, which is why it can be
    // compared to the millisecond.
    QCOMPARE(a1[0].time, QStringLiteral("2026-12-13 21:05:33.000"));
    QVERIFY2(a1[0].after.contains(QStringLiteral("\"SW_Quantity\":\"3\"")), qPrintable(a1[0].after));
    // Compared as whole text: the keys stand in alphabetical order, values are quoted even when
    // numeric, and only the fields the retrieval changed appear. With three bottles and one kept,
    // the two quantities go from 0 and 0 to 1 and 2.
    QCOMPARE(a1[1].before,
             QStringLiteral("{\"SW_ResumeContinueQuantity\":\"0\",\"SW_ResumeQuantity\":\"0\","
                            "\"SW_Resumed\":\"0\"}"));
    QCOMPARE(a1[1].after,
             QStringLiteral("{\"SW_ResumeContinueQuantity\":\"1\",\"SW_ResumeQuantity\":\"2\","
                            "\"SW_Resumed\":\"1\"}"));
    const LineHistory::Verification v = LineHistory::verify(db.db());
    QVERIFY2(v.ok, qPrintable(v.problem));
    QCOMPARE(v.rows, 5);
}

void TestHistory::offWritesNothing()
{
    SW_ENGINE_DB(db);
    const FixedClock clock;
    Failure failure;
    QVERIFY2(movements(db, clock, false, &failure), qPrintable(failure.text()));
    QCOMPARE(db.count(QStringLiteral("StoredWineHistory")), 0);
    // A history without rows counts as whole, so a venue with the switch off does not fail
    // verification.
    QVERIFY(LineHistory::verify(db.db()).ok);
}

// Each row is a change made behind the desk's back, and the row the
// verifier must name.
void TestHistory::tamperingIsFound_data()
{
    // The engine column is added first, so the engine must also be streamed first in each row
    // below.
    addEngineColumn();
    QTest::addColumn<QString>("change");
    QTest::addColumn<qint64>("firstBad");
    // Zero means the verifier must find nothing: changing StoredWine itself breaks no history row.
    // A deleted row is named by its own missing number. With row 5 gone, rows 1 to 4 still link
    // up, so that case holds only if the verifier learns the chain's end from something besides
    // those links.
    const QList<QPair<const char *, qint64>> rows = {
        {"Update StoredWineHistory Set SWH_After='{\"SW_Quantity\":\"1\"}' Where SWH_Seq=1", 1},
        {"Update StoredWineHistory Set SWH_Operator='某人' Where SWH_Seq=3", 3},
        {"Update StoredWineHistory Set SWH_Time='2026-12-12 09:00:00.000' Where SWH_Seq=5", 5},
        {"Delete From StoredWineHistory Where SWH_Seq=2", 2},
        {"Delete From StoredWineHistory Where SWH_Seq=5", 5},
        {"Update StoredWine Set SW_Quantity=9 Where SW_No='A1'", 0},
        {"rehash 2", 2},
    };
    // The label keeps just the first 60 characters of the change, which cuts off the Where of the
    // longer updates. Two updates that set the same column to the same value in different rows
    // would share a label.
    for (Engine e : testEngines())
        for (const auto &[change, bad] : rows)
            QTest::newRow(qPrintable(engineName(e) + QLatin1Char('/') + QString::fromUtf8(change).left(60)))
                << e << QString::fromUtf8(change) << bad;
}

void TestHistory::tamperingIsFound()
{
    SW_ENGINE_DB(db);
    QFETCH(QString, change);
    QFETCH(qint64, firstBad);
    const FixedClock clock;
    Failure failure;
    QVERIFY2(movements(db, clock, true, &failure), qPrintable(failure.text()));
    if (change.startsWith(QLatin1String("rehash"))) {
        // A careful forger changes a row and gives it a fitting hash; the
        // next row still points at the old one.
        QSqlQuery q(db.db().handle());
        q.exec(QStringLiteral("Select SWH_Seq,SW_ID,SW_No,SWH_Kind,SWH_Operator,SWH_PC,SWH_Time,SWH_Before,SWH_After,"
                              "SWH_PrevHash From StoredWineHistory Where SWH_Seq=2"));
        QVERIFY(q.next());
        LineHistory::Row r;
        // Each field but the changed one is copied from the stored row, the previous hash
        // included, so row 2 still fits row 1. Only the link from row 3 back to row 2 breaks, and
        // the verifier must blame row 2 for it, not row 3.
        r.seq = 2;
        r.lineId = q.value(1).toLongLong();
        r.wineNo = q.value(2).toString();
        r.kind = q.value(3).toString();
        r.operatorName = q.value(4).toString();
        r.pc = q.value(5).toString();
        r.time = q.value(6).toString();
        r.before = q.value(7).toString();
        r.after = QStringLiteral("{\"SW_Quantity\":\"2\"}");
        r.prevHash = q.value(9).toString();
        // Ends the select before the same connection updates the row it read.
        q.finish();
        QVERIFY(execOwn(db.db(),
                        QStringLiteral("Update StoredWineHistory Set SWH_After='%1',SWH_Hash='%2' Where "
                                       "SWH_Seq=2")
                            .arg(r.after, LineHistory::hashOf(r))));
    } else {
        QVERIFY(execOwn(db.db(), change));
    }
    const LineHistory::Verification v = LineHistory::verify(db.db());
    QCOMPARE(v.ok, firstBad == 0);
    QCOMPARE(v.firstBad, firstBad);
    if (firstBad != 0)
        QVERIFY2(v.problem.contains(QString::number(firstBad)), qPrintable(v.problem));
}

QTEST_GUILESS_MAIN(TestHistory)
#include "tst_history.moc"
