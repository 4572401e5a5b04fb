/*
 * Checks the stock dashboard at three levels: the figures loaded from the database, the panel that
 * shows them, and the signature that tells whether the stock has changed. The figures, screen and
 * layout tests share one set of hand-written stock lines, dated relative to a fixed day, so their
 * expected values can be counted from those rows. The signature test deposits its lines through
 * the desk's own service, takes a signature, makes one movement and takes another. The layout test
 * runs on SQLite alone, while the others take their engine from the data rows.
 */
#include "deposit/DepositService.h"
#include "desk/CardRegister.h"
#include "queries/StockDashboard.h"
#include "queries/StockDashboardfrm.h"
#include "retrieval/Confiscation.h"
#include "retrieval/ExpiryChange.h"
#include "retrieval/RetrievalService.h"

#include "support/Fakes.h"
#include "support/Screenshot.h"
#include "support/TestDb.h"
#include "support/TestSysset.h"

#include <QAbstractSeries>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QHeaderView>
#include <QTableWidget>

#include <QSqlError>
#include <QTest>

#include <numeric>

using namespace sw;
using namespace sw::test;

namespace {

// Stored dates are offsets from this day, and it is also the day handed to load and reload, so the
// results do not depend on when the tests run. The cancellation row of the signature test is the
// exception and asks for the server's day.
const QDate kToday(2026, 12, 13);

// Gives the date as ISO text for the inserts: day(-2) is 2026-12-11 and day(3) is 2026-12-16.
QString day(int offset)
{
    return kToday.addDays(offset).toString(Qt::ISODate);
}

// Two bars, three cards: stored, opened, retrieved, cancelled and
// confiscated lines, some expiring this week.
bool venue(TestDb &db)
{
    // The chain stops at the first insert that fails. Only A1, A2 and A3 are still stored: A4 is
    // retrieved, A5 cancelled and A6 confiscated, yet those three keep their quantities, so a
    // query that forgets one of the flags gives a wrong count. A change to any row here shifts the
    // numbers expected in figures() and the row count in screen().
    return db.insert(QStringLiteral("PrintFoodSet"),
                     {{{"PFS_No", "01"}, {"PFS_Name", "一楼吧台"}}, {{"PFS_No", "02"}, {"PFS_Name", "二楼吧台"}}})
        && db.insert(QStringLiteral("Food"),
                     {{{"FD_No", "10001"}, {"FD_Name", "芝华士12年"}}, {{"FD_No", "20002"}, {"FD_Name", "拉菲传奇"}}})
        && db.insert(QStringLiteral("StoredWineMain"),
                     {{{"SWM_No", "0000001"}, {"SWM_GuestName", "孙先生"}},
                      {{"SWM_No", "0000002"}, {"SWM_GuestName", "周女士"}}})
        && db.insert(QStringLiteral("StoredWine"),
                     {{{"SW_No", "A1"},
                       {"SWM_No", "0000001"},
                       {"FD_No", "10001"},
                       {"SW_FoodName", "芝华士12年"},
                       {"SW_Quantity", 3},
                       {"SW_StorePrintSetNo", "01"},
                       {"SW_StoreDate", day(-2)},
                       {"SW_EndDate", day(3)}},
                      {{"SW_No", "A2"},
                       {"SWM_No", "0000001"},
                       {"FD_No", "20002"},
                       {"SW_FoodName", "拉菲传奇"},
                       {"SW_OpenedFlag", 1},
                       {"SW_SpareQuantity", 0.5},
                       {"SW_StorePrintSetNo", "01"},
                       {"SW_StoreDate", day(-2)},
                       {"SW_EndDate", day(7)}},
                      {{"SW_No", "A3"},
                       {"SWM_No", "0000002"},
                       {"FD_No", "10001"},
                       {"SW_FoodName", "芝华士12年"},
                       {"SW_Quantity", 2},
                       {"SW_StorePrintSetNo", "02"},
                       {"SW_StoreDate", day(0)},
                       {"SW_EndDate", day(8)}},
                      {{"SW_No", "A4"},
                       {"SWM_No", "0000002"},
                       {"FD_No", "30001"},
                       {"SW_FoodName", "百威啤酒"},
                       {"SW_Quantity", 6},
                       {"SW_StorePrintSetNo", "02"},
                       {"SW_Resumed", 1},
                       {"SW_StoreDate", day(-40)},
                       {"SW_ResumeDate", day(-1)},
                       {"SW_EndDate", day(2)}},
                      {{"SW_No", "A5"},
                       {"SWM_No", "0000002"},
                       {"FD_No", "30001"},
                       {"SW_FoodName", "百威啤酒"},
                       {"SW_Quantity", 4},
                       {"SW_StorePrintSetNo", "02"},
                       {"SW_CanceledFlag", 1},
                       {"SW_StoreDate", day(-1)},
                       {"SW_EndDate", day(1)}},
                      {{"SW_No", "A6"},
                       {"SWM_No", "0000002"},
                       {"FD_No", "30001"},
                       {"SW_FoodName", "百威啤酒"},
                       {"SW_Quantity", 5},
                       {"SW_StorePrintSetNo", "01"},
                       {"SW_TurnedStore", 1},
                       {"SW_StoreDate", day(-30)},
                       {"SW_EndDate", day(-1)}}});
}

// Three lines on card 0000001 through the desk's own deposit; the first id.
qint64 depositThree(TestDb &db, const Clock &clock, const Session &session, const QString &firstNo, Failure *failure)
{
    const StorableDrink drink{QStringLiteral("10001"), QStringLiteral("芝华士12年"), {}, 90, 30};
    // The line numbers are the prefix and a digit: "A" gives A0, A1 and A2, so a second deposit in
    // the same test needs another prefix.
    QList<DepositLine> lines;
    for (int i = 0; i < 3; ++i)
        lines << DepositService::makeLine(firstNo + QString::number(i), drink, false, 2, 0, {}, kToday, {}, {});
    qint64 first = 0;
    if (!DepositService(db.db(), clock)
             .saveNew(session, QStringLiteral("0000001"), lines, {QStringLiteral("2001"), QStringLiteral("张伟"), {}},
                      {false, {}}, QStringLiteral("CM"), &first, failure))
        return 0;
    // The callers reach the second and third line as first + 1 and first + 2, which relies on the
    // three ids following each other. A failed deposit returns 0, which is why they test for a
    // result above 0.
    return first;
}

} // namespace

class TestDashboard : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a _data slot first and then the slot of the same name once for each row it
    // added.
    void figures_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void figures();
    void screen_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void screen();
    void wholeInADock_data();
    void wholeInADock();
    void longWeekListsTheSoonest_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void longWeekListsTheSoonest();
    void signatureFollowsTheStock_data();
    void signatureFollowsTheStock();
};

void TestDashboard::figures()
{
    SW_ENGINE_DB(db);
    QVERIFY(venue(db));
    DashboardFigures f;
    Failure failure;
    QVERIFY2(StockDashboard(db.db()).load(kToday, &f, &failure), qPrintable(failure.text()));

    // Only what is still stored, up to 7 days ahead, soonest first.
    QStringList expiring;
    // One string for each entry makes a mismatch show number, guest, amount and end date together.
    for (const auto &e : f.expiring)
        expiring << QStringLiteral("%1 %2 %3 %4").arg(e.wineNo, e.guest).arg(e.amount).arg(e.end.toString(Qt::ISODate));
    // A2 ends exactly 7 days ahead and is still in; A3 ends on the 8th day and is out. A4 and A5
    // end within the week but are no longer stored. The 0.5 is what is left in the opened bottle
    // of A2.
    QCOMPARE(expiring,
             (QStringList{QStringLiteral("A1 孙先生 3 2026-12-16"), QStringLiteral("A2 孙先生 0.5 2026-12-20")}));
    QCOMPARE(f.expiringTotal, 2);

    // An opened bottle counts as one.
    QCOMPARE(f.bottlesPerBar,
             (QList<QPair<QString, int>>{{QStringLiteral("一楼吧台"), 4}, {QStringLiteral("二楼吧台"), 2}}));
    // A1 and A3 are the same drink, 3 + 2 = 5. The beer has no entry, since none of its lines is
    // still stored.
    QCOMPARE(f.bottlesPerDrink,
             (QList<QPair<QString, int>>{{QStringLiteral("芝华士12年"), 5}, {QStringLiteral("拉菲传奇"), 1}}));

    QCOMPARE(f.days.size(), 30);
    // Today is one of the 30 days, so the first is 29 days back and index i stands for 29 - i days
    // ago: 29 is today, 28 yesterday and 27 the day before.
    QCOMPARE(f.days.first(), kToday.addDays(-29));
    QCOMPARE(f.days.last(), kToday);
    // Deposits by store date within the 30 days (the one 40 days back is out),
    // retrievals by their date.
    QCOMPARE(f.deposits.at(29), 1);
    QCOMPARE(f.deposits.at(27), 2);
    // This is A5: a line cancelled later still counts as a deposit on the day it was stored.
    QCOMPARE(f.deposits.at(28), 1);
    // A6 was stored 30 days back, one day before the range begins, so it must not slip into the
    // first day.
    QCOMPARE(f.deposits.at(0), 0);
    QCOMPARE(std::accumulate(f.deposits.cbegin(), f.deposits.cend(), 0), 4);
    // A4 was retrieved yesterday and counts here although its deposit is too old for the range.
    // The total of 1 also shows that the confiscated A6 is not taken for a retrieval.
    QCOMPARE(f.retrievals.at(28), 1);
    QCOMPARE(std::accumulate(f.retrievals.cbegin(), f.retrievals.cend(), 0), 1);
}

// The panel shows what the figures say: the week's expiring lines in the
// table, one series in each bar chart, deposits and retrievals as two lines.
void TestDashboard::screen()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t.db));
    TfrmStockDashboard panel(t.sys, t.services.dashboard);
    panel.resize(1024, 700);
    QVERIFY(panel.reload(kToday));
    QCOMPARE(panel.grdExpiring->rowCount(), 2);
    // The first row is the line that expires soonest; column 1 holds its number.
    QCOMPARE(panel.grdExpiring->item(0, 1)->text(), QStringLiteral("A1"));
    QCOMPARE(panel.chtBars->chart()->series().size(), 1);
    QCOMPARE(panel.chtDrinks->chart()->series().size(), 1);
    QCOMPARE(panel.chtDays->chart()->series().size(), 2);
    QVERIFY(panel.reload(kToday)); // a refresh replaces, never adds
    QCOMPARE(panel.chtDays->chart()->series().size(), 2);
    QVERIFY(fitsTheBar(panel));
    saveScreenshot(panel, QStringLiteral("TfrmStockDashboard"));
}

void TestDashboard::wholeInADock_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("the bar's whole screen") << 1024 << 700;
    QTest::newRow("half of it, as the dock opens") << 500 << 575;
    QTest::newRow("a narrow dock") << 400 << 575;
}

// Wherever the panel is shown, the expiring list shows its columns whole
// and the days' date labels fit beside each other, not cut to "1...".
void TestDashboard::wholeInADock()
{
    QFETCH(int, width);
    QFETCH(int, height);
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t.db));
    TfrmStockDashboard panel(t.sys, t.services.dashboard);
    panel.resize(width, height);
    QVERIFY(panel.reload(kToday));
    // Column widths and the plot area are settled only when the window is shown and its pending
    // events are handled. Measured earlier, they could be those of a layout not yet done.
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QCoreApplication::processEvents();
    QTableWidget *list = panel.grdExpiring;
    int needs = 0;
    for (int c = 0; c < list->columnCount(); ++c) {
        // QTableView makes sizeHintForColumn protected, while it is public in QAbstractItemView,
        // hence the cast; the call is virtual and still runs the table's own version. A column
        // needs the wider of its cells and its header.
        const int need = qMax(static_cast<QAbstractItemView *>(list)->sizeHintForColumn(c),
                              list->horizontalHeader()->sectionSizeHint(c));
        QVERIFY2(list->columnWidth(c) >= need,
                 qPrintable(QStringLiteral("column %1: %2 of %3").arg(c).arg(list->columnWidth(c)).arg(need)));
        needs += need;
    }
    // Columns that are each wide enough can still be too wide together, and the list would then
    // scroll sideways.
    QVERIFY2(list->viewport()->width() >= needs,
             qPrintable(QStringLiteral("list %1 px, columns %2 px").arg(list->viewport()->width()).arg(needs)));
    QChart *days = panel.chtDays->chart();
    // value(0) gives null when there is no horizontal axis and the cast gives null for an axis of
    // another type, so the check below catches both.
    auto *x = qobject_cast<QDateTimeAxis *>(days->axes(Qt::Horizontal).value(0));
    QVERIFY(x);
    // One sample label stands for the width of them all: 7 ticks with labels of 35 px would need a
    // plot area of at least 245 px.
    const int label = QFontMetrics(x->labelsFont()).horizontalAdvance(QStringLiteral("12-31"));
    QVERIFY2(x->tickCount() * label <= days->plotArea().width(),
             qPrintable(QStringLiteral("%1 labels of %2 px in %3 px")
                            .arg(x->tickCount())
                            .arg(label)
                            .arg(days->plotArea().width())));
    // The width check must not be met by leaving the axis without labels; its two ends are the
    // least it has to show.
    QVERIFY(x->tickCount() >= 2);
    // The full width has its picture from screen() already.
    if (width < 1000)
        saveScreenshot(panel, QStringLiteral("TfrmStockDashboard-%1").arg(width));
}

// More lines expire this week than the panel lists: all are counted, the
// soonest are listed, ties in the order they were stored.
void TestDashboard::longWeekListsTheSoonest()
{
    SW_ENGINE_DB(db);
    // More lines than the list takes, so the total and the number of listed lines must differ.
    const int many = DashboardFigures::kExpiringListed + 5;
    QList<Params> lines;
    // The end dates run from day 7 down to today and start again after eight lines: i = 0 ends on
    // day 7, i = 7 today, i = 8 on day 7 again. The order of storing is therefore not the order of
    // expiry, and each date has several lines to test the ties.
    for (int i = 0; i < many; ++i)
        lines << Params{{"SW_No", QStringLiteral("L%1").arg(i, 4, 10, QLatin1Char('0'))},
                        {"SWM_No", "0000001"},
                        {"FD_No", "10001"},
                        {"SW_Quantity", 1},
                        {"SW_EndDate", day(7 - i % 8)}};
    QVERIFY(db.insert(QStringLiteral("StoredWine"), lines));
    DashboardFigures f;
    Failure failure;
    QVERIFY2(StockDashboard(db.db()).load(kToday, &f, &failure), qPrintable(failure.text()));
    QCOMPARE(f.expiringTotal, many);
    QCOMPARE(f.expiring.size(), DashboardFigures::kExpiringListed);
    QCOMPARE(f.expiring.first().wineNo, QStringLiteral("L0007")); // today, stored first
    // 15 % 8 is 7 as well, so L0015 also ends today and comes second as the later one stored.
    QCOMPARE(f.expiring.at(1).wineNo, QStringLiteral("L0015"));
    // The list is cut inside day 7, so the five lines left out are among the latest to expire.
    QCOMPARE(f.expiring.last().end, kToday.addDays(7));
}

void TestDashboard::signatureFollowsTheStock_data()
{
    QTest::addColumn<sw::Engine>("engine");
    QTest::addColumn<QString>("movement");
    QTest::addColumn<bool>("history");
    QTest::addColumn<bool>("moves");
    // Each entry holds the row name, the movement to make, whether the session keeps history, and
    // whether the signature must change. The last one moves nothing, so a signature that changes
    // by itself fails there.
    const QList<std::tuple<const char *, const char *, bool, bool>> rows = {
        {"deposit", "deposit", false, true},
        {"retrieval", "retrieval", false, true},
        {"confiscation", "confiscation", false, true},
        {"cancellation", "cancellation", false, true},
        {"expiry change, history kept", "expiry", true, true},
        {"a room's request is not stock", "request", false, false},
        {"nothing", "none", true, false},
    };
    for (Engine e : testEngines())
        for (const auto &[name, movement, history, moves] : rows)
            QTest::addRow("%s/%s", name, qPrintable(engineName(e)))
                << e << QString::fromLatin1(movement) << history << moves;
}

// Each movement the desk makes on a line changes the cheap question the
// dashboard asks on every tick; what is not stock leaves it alone.
void TestDashboard::signatureFollowsTheStock()
{
    SW_ENGINE_DB(db);
    QFETCH(QString, movement);
    QFETCH(bool, history);
    QFETCH(bool, moves);
    const FixedClock clock;
    const Session session = barSession(history);
    QVERIFY(db.insert(QStringLiteral("StoredWineMain"), {{{"SWM_No", "0000001"}, {"SWM_GuestName", "孙先生"}}}));
    QVERIFY(db.insert(QStringLiteral("Food"), {{{"FD_No", "10001"}, {"FD_Name", "芝华士12年"}}}));
    Failure failure;
    // Deposited before the first signature is taken, so that only the movement below lies between
    // the two. Cancellation and expiry change use the first line, retrieval the second and
    // confiscation the third.
    const qint64 first = depositThree(db, clock, session, QStringLiteral("A"), &failure);
    QVERIFY2(first > 0, qPrintable(failure.text()));
    StockDashboard dashboard(db.db());
    StockDashboard::Signature before, after;
    // A cancellation is stamped with the database server's clock, not the
    // session's: its day is the machine's today.
    QSqlError e;
    const QDate day = movement == QLatin1String("cancellation") ? db.db().serverNow(&e).date() : kToday;
    QVERIFY2(day.isValid(), qPrintable(e.text()));
    // The same day and history flag go into both signatures, so a difference between them comes
    // from the stock.
    QVERIFY(dashboard.signature(day, history, &before));

    // The movement "none" matches no branch and goes straight to the second signature.
    if (movement == QLatin1String("deposit")) {
        QVERIFY2(depositThree(db, clock, session, QStringLiteral("B"), &failure) > 0, qPrintable(failure.text()));
    } else if (movement == QLatin1String("retrieval")) {
        RetrievalService retrieval(db.db(), clock);
        RetrievalService::Request r;
        r.session = session;
        r.cardNo = QStringLiteral("0000001");
        r.autoNumbers = true;
        r.clerkName = QStringLiteral("张伟");
        r.spareMonad = QStringLiteral("CM");
        // Puts the second deposited line into the request, which retrieve then works from.
        QVERIFY(retrieval.loadLines(r.cardNo, {first + 1}, &r.lines));
        const RetrievalService::Outcome o = retrieval.retrieve(r);
        QVERIFY2(o.ok, qPrintable(o.failure.text()));
    } else if (movement == QLatin1String("confiscation")) {
        int done = 0;
        QVERIFY2(Confiscation(db.db(), clock).confiscate(session, {first + 2}, &done, &failure),
                 qPrintable(failure.text()));
        // Success alone does not show that the id matched a line; the count does.
        QCOMPARE(done, 1);
    } else if (movement == QLatin1String("cancellation")) {
        QVERIFY2(CardRegister(db.db(), clock).cancelLine(session, first, {false, {}}, QStringLiteral("CM"), &failure),
                 qPrintable(failure.text()));
    } else if (movement == QLatin1String("expiry")) {
        QVERIFY2(ExpiryChange(db.db(), clock).setEndDate(session, first, kToday.addDays(5), &failure),
                 qPrintable(failure.text()));
    } else if (movement == QLatin1String("request")) {
        // The request goes into a table of its own and leaves the StoredWine rows as they were.
        // The id of the first line is stored as its SWM_No.
        QVERIFY(db.insert(QStringLiteral("StoredWineCallFromRoom"),
                          {{{"SWM_No", QString::number(first)}, {"SWCFR_SysDate", kToday.toString(Qt::ISODate)}}}));
    }
    QVERIFY(dashboard.signature(day, history, &after));
    // Comparing with moves lets the same line demand a change in some rows and equality in the
    // others.
    QCOMPARE(after != before, moves);
    // The next business day asks afresh.
    StockDashboard::Signature tomorrow;
    // Nothing moves between these two calls, so the day alone must make the difference. The
    // expiring week and the 30 days shift with the date even when the stock stands still.
    QVERIFY(dashboard.signature(day.addDays(1), history, &tomorrow));
    QVERIFY(!(tomorrow == after));
}

// The panel and its charts are widgets and need a QApplication, which the guiless main does not
// create.
QTEST_MAIN(TestDashboard)
#include "tst_dashboard.moc"
