/*
 * Checks the staff borrowing rules against a seeded database: how ledger rows add up to day and
 * month usage, what each entry is refused for, and when categories and rights may be deleted.
 * venue() writes the staff, items, categories and rights, row() adds ledger rows directly, and
 * movement() prepares an entry that goes through BorrowLedger itself. Usage is always read back
 * from the ledger rows, so the tests write rows first and then compare. Most database tests repeat
 * for each engine, while the period and excess tables need no database.
 */
#include "borrowing/BorrowLedger.h"
#include "borrowing/BorrowSettings.h"

#include "support/TestSysset.h"

#include <QTest>

using namespace sw;
using namespace sw::test;

namespace {

// 陈静 (3001, card C-3001) may borrow 洋酒类 (day 5, month 20) and 啤酒类
// (day 24, month 200); 芝华士 (10001) is in both categories. 杨帆 (3002)
// has no right.
bool venue(TestSysset &t)
{
    return t.db.insert(QStringLiteral("RS_BuMen"), {{{"BM_No", "01"}, {"BM_Name", "营销部"}}})
        && t.db.insert(QStringLiteral("RS_DangAn"),
                       {{{"DA_ID", "3001"},
                         {"DA_XingMing", "陈静"},
                         {"DA_XingMingPinYin", "CJ"},
                         {"DA_BuMenBianHao", "01"},
                         {"DA_CardID", "C-3001"}},
                        {{"DA_ID", "3002"},
                         {"DA_XingMing", "杨帆"},
                         {"DA_XingMingPinYin", "YF"},
                         {"DA_BuMenBianHao", "01"},
                         {"DA_CardID", "C-3002"}}})
        && t.db.insert(QStringLiteral("Food"),
                       {{{"FD_No", "10001"}, {"FD_Name", "芝华士12年"}, {"FD_JieJiuJia", 380}},
                        {{"FD_No", "10003"}, {"FD_Name", "杰克丹尼"}, {"FD_JieJiuJia", 300}},
                        {{"FD_No", "30001"}, {"FD_Name", "百威啤酒"}, {"FD_JieJiuJia", 15}},
                        {{"FD_No", "40001"}, {"FD_Name", "果盘"}}})
        && t.db.insert(QStringLiteral("StoreWineJieJiuLeiBie"),
                       {{{"SWJJLB_Name", "洋酒类"}}, {{"SWJJLB_Name", "啤酒类"}}})
        && t.db.insert(QStringLiteral("StoreWineJieJiuSetDetail"),
                       {{{"SWJJLB_ID", 1}, {"SWJJSD_FoodNo", "10001"}},
                        {{"SWJJLB_ID", 1}, {"SWJJSD_FoodNo", "10003"}},
                        {{"SWJJLB_ID", 2}, {"SWJJSD_FoodNo", "30001"}},
                        {{"SWJJLB_ID", 2}, {"SWJJSD_FoodNo", "10001"}}})
        && t.db.insert(
            QStringLiteral("StoreWineJieJiuRights"),
            {{{"SWJJR_DangAnID", "3001"}, {"SWJJLB_ID", 1}, {"SWJJR_DayQuantity", 5}, {"SWJJR_MonthQuantity", 20}},
             {{"SWJJR_DangAnID", "3001"}, {"SWJJLB_ID", 2}, {"SWJJR_DayQuantity", 24}, {"SWJJR_MonthQuantity", 200}}});
}

// A ledger row as another PC or the month's closing wrote it.
Params row(const QString &day, const QString &food, int flag, int out, int back = 0)
{
    // The period is derived from the day, so a row cannot contradict itself: 2026-11-30 lands in
    // 202611 and stays out of December's sums.
    return {{"SWJJD_SysDate", day},      {"SWJJD_ZhangQi", BorrowPeriod(day)},
            {"SWJJD_DangAnID", "3001"},  {"SWJJD_FoodNo", food},
            {"SWJJD_FoodName", food},    {"SWJJD_Flag", flag},
            {"SWJJD_Quantity_Jie", out}, {"SWJJD_Quantity_Huan", back}};
}

// A complete entry for business date 2026-12-13 that borrow and giveBack both accept. Excess and
// authorisers keep their defaults, and a test changes only the field it is about.
BorrowLedger::Movement movement(TestSysset &t, const QString &food, int quantity)
{
    BorrowLedger::Movement m;
    m.session = t.sys.session(QStringLiteral("2026-12-13"));
    m.staffId = QStringLiteral("3001");
    m.foodNo = food;
    m.foodName = food;
    m.quantity = quantity;
    m.roomNo = QStringLiteral("A01");
    return m;
}

} // namespace

// Slots whose data function is written here run once per database engine. The ones defined further
// down build their own rows.
class TestBorrowing : public QObject
{
    Q_OBJECT

private slots:
    void period_data();
    void period();
    void excess_data();
    void excess();
    void netUsage_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void netUsage();
    void itemInTwoCategories_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void itemInTwoCategories();
    void broughtForward_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void broughtForward();
    void slipNumbers_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void slipNumbers();
    void writtenValues_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void writtenValues();
    void entryProblems_data();
    void entryProblems();
    void categoryGuards_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void categoryGuards();
    void rightGuards_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void rightGuards();
};

// A period is the year followed by the month without a leading zero, so January 2025 is 20251 and
// October is 202510. One is a prefix of the other, so periods must be compared whole and not by
// their beginning. Text that is no date gives an empty period.
void TestBorrowing::period_data()
{
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("period");
    QTest::newRow("January") << "2025-01-31"
                             << "20251";
    QTest::newRow("October") << "2025-10-01"
                             << "202510";
    QTest::newRow("March") << "2025-03-07"
                           << "20253";
    QTest::newRow("December") << "2025-12-01"
                              << "202512";
    QTest::newRow("not a date") << ""
                                << "";
}

void TestBorrowing::period()
{
    QFETCH(QString, day);
    QFETCH(QString, period);
    QCOMPARE(BorrowPeriod(day), period);
}

// The expected excess is used plus quantity minus limit, and never below 0, worked out for the day
// and the month separately.
void TestBorrowing::excess_data()
{
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("dayLimit");
    QTest::addColumn<int>("dayUsed");
    QTest::addColumn<int>("monthLimit");
    QTest::addColumn<int>("monthUsed");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("month");
    QTest::newRow("within") << true << 5 << 1 << 20 << 1 << 3 << 0 << 0;
    // Day: 4 + 3 - 5 = 2 over. Month: 4 + 3 - 20 is negative, so 0.
    QTest::newRow("day over by 2") << true << 5 << 4 << 20 << 4 << 3 << 2 << 0;
    // The whole overrun counts, not just what this borrow adds: 6 + 1 - 5 = 2, though only 1 is
    // being taken.
    QTest::newRow("already over") << true << 5 << 6 << 20 << 6 << 1 << 2 << 0;
    // The month can be exceeded while the day is not: 19 + 3 - 20 = 2, against 0 + 3 - 5 for the
    // day.
    QTest::newRow("month over") << true << 5 << 0 << 20 << 19 << 3 << 0 << 2;
    // Negative usage gives extra room: -2 + 6 - 5 = -1, so 6 bottles fit under a day limit of 5.
    QTest::newRow("returned more than borrowed") << true << 5 << -2 << 20 << -2 << 6 << 0 << 0;
    // A limit of 0 means nothing is allowed. It does not mean unlimited, so the first bottle is
    // already 1 over.
    QTest::newRow("limits of 0") << true << 0 << 0 << 0 << 0 << 1 << 1 << 1;
    // Without a right the full quantity is excess for both day and month.
    QTest::newRow("no right") << false << 0 << 0 << 0 << 0 << 4 << 4 << 4;
}

void TestBorrowing::excess()
{
    QFETCH(bool, found);
    QFETCH(int, dayLimit);
    QFETCH(int, dayUsed);
    QFETCH(int, monthLimit);
    QFETCH(int, monthUsed);
    QFETCH(int, quantity);
    QFETCH(int, day);
    QFETCH(int, month);
    // The initialiser follows the order of the struct, both limits before both usages, while the
    // data columns alternate limit and usage. Reordering the fields of CategoryUsage would still
    // compile here and mix the numbers up.
    CategoryUsage u{found, 0, dayLimit, monthLimit, dayUsed, monthUsed};
    const BorrowExcess e = ExcessOf(u, quantity);
    QCOMPARE(e.day, day);
    QCOMPARE(e.month, month);
    QCOMPARE(e.any(), day > 0 || month > 0);
}

// Borrowed 3, returned 2: 1 out today. A cancelled borrow counts nothing; a
// row of the month's last day counts nowhere in the next period; with no
// row today the usage is 0.
void TestBorrowing::netUsage()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    BorrowLedger ledger(t.sys.acZuVor(), t.sys.clock());
    CategoryUsage u
        = ledger.categoryUsage(QStringLiteral("3001"), QStringLiteral("10003"), QStringLiteral("2026-12-13"));
    // The right is found although nothing has been borrowed: an empty ledger gives usage 0, and
    // price and limits are filled in all the same.
    QVERIFY(u.found);
    QCOMPARE(u.day, 0);
    QCOMPARE(u.price, 300.0);
    // For the day 3 - 2 = 1. The month adds the 2 from 2 December, so 1 + 2 = 3. The cancelled 7
    // and the 4 from 30 November are in neither sum.
    QVERIFY(t.db.insert(QStringLiteral("StoreWineJieJiuDetail"),
                        {row("2026-12-13", "10003", 1, 3), row("2026-12-13", "10003", 2, 0, 2),
                         row("2026-12-13", "10003", 0, 7), row("2026-11-30", "10003", 1, 4),
                         row("2026-12-02", "10003", 1, 2)}));
    u = ledger.categoryUsage(QStringLiteral("3001"), QStringLiteral("10003"), QStringLiteral("2026-12-13"));
    QCOMPARE(u.day, 1);
    QCOMPARE(u.month, 3);
    QCOMPARE(u.dayLimit, 5);
    QCOMPARE(u.monthLimit, 20);
    // The listing has the live rows of the period only.
    std::unique_ptr<RecordModel> m(BorrowLedger::newLedgerModel(nullptr, false));
    QVERIFY(ledger.loadLedger(QStringLiteral("3001"), QStringLiteral("202612"), m.get()));
    // Three rows remain: the borrow and the return of 13 December and the borrow of 2 December.
    QCOMPARE(m->rowCount(), 3);
    // An item outside every right of the person.
    QVERIFY(!ledger.categoryUsage(QStringLiteral("3001"), QStringLiteral("40001"), QStringLiteral("2026-12-13")).found);
    QVERIFY(!ledger.hasRightFor(QStringLiteral("3001"), QStringLiteral("40001")));
    // The person's second right covers 30001, so the check has to look through all of the person's
    // categories and not only the first.
    QVERIFY(ledger.hasRightFor(QStringLiteral("3001"), QStringLiteral("30001")));
}

// An item of two categories gives a row for each and its borrows count in
// both; the person's usage rows carry the totals over every item.
void TestBorrowing::itemInTwoCategories()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    QVERIFY(t.db.insert(QStringLiteral("StoreWineJieJiuDetail"),
                        {row("2026-12-13", "10001", 1, 2), row("2026-12-13", "30001", 1, 6)}));
    BorrowLedger ledger(t.sys.acZuVor(), t.sys.clock());
    const QList<CategoryUsage> rows
        = ledger.categoryUsages(QStringLiteral("3001"), QStringLiteral("10001"), QStringLiteral("2026-12-13"));
    QCOMPARE(rows.size(), 2);
    // Category 1 holds 10001 and 10003, and only 10001 was borrowed: 2.
    QCOMPARE(rows.at(0).day, 2); // 洋酒类: 芝华士 only
    // Category 2 holds both borrowed items: 2 + 6 = 8. The two bottles of 10001 use up both limits
    // at once.
    QCOMPARE(rows.at(1).day, 8); // 啤酒类: 芝华士 and 百威
    std::unique_ptr<RecordModel> usage(BorrowLedger::newUsageModel(nullptr));
    QVERIFY(ledger.loadUsage(QStringLiteral("3001"), QStringLiteral("2026-12-13"), usage.get()));
    QCOMPARE(usage->rowCount(), 2);
    // The totals are 2 + 6 = 8 on both rows. Adding up the categories instead would give 10,
    // counting the shared item twice.
    for (int r = 0; r < 2; ++r) {
        QCOMPARE(usage->value(r, QStringLiteral("JieJiu_Day")).toInt(), 8);
        QCOMPARE(usage->value(r, QStringLiteral("JieJiu_Month")).toInt(), 8);
    }
    // There are four links between items and categories but three distinct items. Item 40001 is
    // missing because it is in no category.
    QCOMPARE(ledger.items().size(), 3); // 芝华士 once
}

// A balance brought forward shows as "上月余", counts, cannot be cancelled
// and is listed with the returns.
void TestBorrowing::broughtForward()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    QVERIFY(t.db.insert(QStringLiteral("StoreWineJieJiuDetail"),
                        {row("2026-12-01", "10003", 3, 2), row("2026-12-13", "10003", 1, 1)}));
    BorrowLedger ledger(t.sys.acZuVor(), t.sys.clock());
    std::unique_ptr<RecordModel> m(BorrowLedger::newLedgerModel(nullptr, true));
    QVERIFY(ledger.loadLedger(QStringLiteral("3001"), QStringLiteral("202612"), m.get()));
    QCOMPARE(m->text(0, QStringLiteral("FlagName")), QStringLiteral("上月余"));
    // The balance counts like a borrow of the month: 2 brought forward and 1 borrowed make 3.
    QCOMPARE(ledger.categoryUsage(QStringLiteral("3001"), QStringLiteral("10003"), QStringLiteral("2026-12-13")).month,
             3);
    Failure failure;
    // Row 0 is the brought-forward balance, as the flag name above confirms. The count that
    // follows makes sure the refusal changed nothing in the table.
    QVERIFY(!ledger.cancel(t.sys.session(), m->value(0, QStringLiteral("SWJJD_ID")).toLongLong(),
                           QStringLiteral("王经理"), &failure));
    QCOMPARE(t.db.count(QStringLiteral("StoreWineJieJiuDetail"), QStringLiteral("SWJJD_Flag=3")), 1);
    QVERIFY(
        ledger.loadQuery(QStringLiteral("3001"), QStringLiteral("202612"), BorrowLedger::Direction::Return, m.get()));
    QCOMPARE(m->rowCount(), 1);
    // The model is used again and must hold only the new result, so a load replaces the rows. Its
    // row 0 is now the borrow, and the cancel below takes its id from there, so this query has to
    // stay directly before it.
    QVERIFY(
        ledger.loadQuery(QStringLiteral("3001"), QStringLiteral("202612"), BorrowLedger::Direction::Borrow, m.get()));
    QCOMPARE(m->rowCount(), 1);
    // Cancelling the borrow: out of the day's usage, into the query's "已取消".
    QVERIFY2(ledger.cancel(t.sys.session(), m->value(0, QStringLiteral("SWJJD_ID")).toLongLong(),
                           QStringLiteral("王经理"), &failure),
             qPrintable(failure.text()));
    QCOMPARE(ledger.categoryUsage(QStringLiteral("3001"), QStringLiteral("10003"), QStringLiteral("2026-12-13")).day,
             0);
    // Cancelling keeps the row and only takes it out of the sums, so it can still be listed with
    // the people behind it: the authoriser passed to cancel and the clerk of the session.
    QVERIFY(ledger.loadQuery(QStringLiteral("3001"), QStringLiteral("202612"), BorrowLedger::Direction::Cancelled,
                             m.get()));
    QCOMPARE(m->rowCount(), 1);
    QCOMPARE(m->text(0, QStringLiteral("SWJJD_ModifyAuthClerk")), QStringLiteral("王经理"));
    QCOMPARE(m->text(0, QStringLiteral("SWJJD_ModifyClerk")), QStringLiteral("管理员"));
    // A cancelled row has lost its flag, so no kind can be named for it.
    QVERIFY(m->text(0, QStringLiteral("FlagName")).isEmpty());
}

// Borrow and return write their slip numbers and numbers of the day; a
// return without a staff member is refused.
void TestBorrowing::slipNumbers()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    BorrowLedger ledger(t.sys.acZuVor(), t.sys.clock());
    qint64 slip = 0;
    Failure failure;
    auto m = movement(t, QStringLiteral("10003"), 3);
    // The ledger stores the excess it is handed and does not work it out again: 3 bottles are
    // within the day limit of 5, yet an over-quantity of 2 is expected in the row.
    m.excess = {2, 0};
    m.overAuthorizer = QStringLiteral("王经理");
    QVERIFY2(ledger.borrow(m, &slip, &failure), qPrintable(failure.text()));
    QCOMPARE(slip, 1);
    QVERIFY(ledger.borrow(movement(t, QStringLiteral("10003"), 1), &slip, &failure));
    QCOMPARE(slip, 2);
    QVERIFY(ledger.giveBack(movement(t, QStringLiteral("10003"), 2), &slip, &failure));
    // Returns have a series of their own: after borrow slips 1 and 2 the first return is slip 1
    // again.
    QCOMPARE(slip, 1);
    // A borrow fills the borrow columns and leaves the returned quantity at 0, not NULL. The
    // return checked next does the reverse, so a sum over both columns needs no special case.
    QCOMPARE(t.db.count(QStringLiteral("StoreWineJieJiuDetail"),
                        QStringLiteral("SWJJD_Flag=1 AND SWJJD_OverQuantity=2 AND SWJJD_OverAuthClerk='王经理' AND "
                                       "SWJJD_JieJiuBillNo=1 AND SWJJD_Quantity_Huan=0 AND SWJJD_ZhangQi='202612' "
                                       "AND SWJJD_RoomNo='A01' AND SWJJD_PrinterSetNo='01'")),
             1);
    QCOMPARE(t.db.count(QStringLiteral("StoreWineJieJiuDetail"),
                        QStringLiteral("SWJJD_Flag=2 AND SWJJD_Quantity_Huan=2 AND SWJJD_Quantity_Jie=0 AND "
                                       "SWJJD_HuanJiuBillID=1 AND SWJJD_HuanJiuBillNo=1")),
             1);
    // Two borrows and one return: 3 + 1 - 2 = 2.
    QCOMPARE(ledger.categoryUsage(QStringLiteral("3001"), QStringLiteral("10003"), QStringLiteral("2026-12-13")).day,
             2);
    // The number of the day starts again on the next business date.
    auto next = movement(t, QStringLiteral("10003"), 1);
    // Only the business date of the session moves on; the clock of the fixture stays, so numbering
    // follows the session's date.
    next.session.businessDate = QStringLiteral("2026-12-14");
    QVERIFY(ledger.borrow(next, &slip, &failure));
    // Two numbers run side by side. The slip number goes on across days, 1, 2, 3, while
    // SWJJD_JieJiuBillNo starts at 1 for each business date.
    QCOMPARE(slip, 3);
    QCOMPARE(t.db.count(QStringLiteral("StoreWineJieJiuDetail"),
                        QStringLiteral("SWJJD_SysDate='2026-12-14' AND SWJJD_JieJiuBillNo=1")),
             1);
    auto nobody = movement(t, QStringLiteral("10003"), 1);
    nobody.staffId.clear();
    QVERIFY(!ledger.giveBack(nobody, &slip, &failure));
    QCOMPARE(failure.text(), QStringLiteral("请先刷还酒员工的卡!"));
    // Three borrows and one accepted return make 4, so the refused return left no row behind.
    QCOMPARE(t.db.count(QStringLiteral("StoreWineJieJiuDetail")), 4);
}

// The price is the item's to the cent, whatever a screen shows; nobody to
// name is empty text, which the cashier's programs test for, not NULL.
void TestBorrowing::writtenValues()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    // The price is changed in the item table after seeding, and the movement carries none, so 12.5
    // in the ledger can only have been read from Food when the entry was written.
    QVERIFY(t.db.db().exec(QStringLiteral("Update Food Set FD_JieJiuJia=12.5 Where FD_No='10003'")));
    BorrowLedger ledger(t.sys.acZuVor(), t.sys.clock());
    qint64 slip = 0;
    Failure failure;
    QVERIFY2(ledger.borrow(movement(t, QStringLiteral("10003"), 1), &slip, &failure), qPrintable(failure.text()));
    QVERIFY2(ledger.giveBack(movement(t, QStringLiteral("10003"), 1), &slip, &failure), qPrintable(failure.text()));
    QCOMPARE(t.db.count(QStringLiteral("StoreWineJieJiuDetail"), QStringLiteral("SWJJD_Price=12.5")), 2);
    // In SQL a comparison with '' is not true for NULL, so a count of 1 proves that empty text was
    // stored.
    QCOMPARE(t.db.count(QStringLiteral("StoreWineJieJiuDetail"),
                        QStringLiteral("SWJJD_Flag=1 AND SWJJD_OverAuthClerk='' AND SWJJD_NoCardAuthClerk=''")),
             1);
    QCOMPARE(
        t.db.count(QStringLiteral("StoreWineJieJiuDetail"), QStringLiteral("SWJJD_Flag=2 AND SWJJD_OverAuthClerk=''")),
        1);
    // Shown prices have two decimals, although the stored value is the plain number 12.5.
    QCOMPARE(BorrowLedger::priceText(12.5), QStringLiteral("12.50"));
}

void TestBorrowing::entryProblems_data()
{
    addEngineColumn();
    QTest::addColumn<bool>("isBorrow");
    QTest::addColumn<QString>("staff");
    QTest::addColumn<QString>("food");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("problem");
    // The cases are multiplied by the engines by hand, since addEngineRows would add rows that
    // fill only the engine column. The one that borrows 9 expects no problem although the day
    // limit is 5: going over a limit is a matter of excess and authorisation, not an entry error.
    for (Engine e : testEngines()) {
        const QByteArray n = engineName(e).toLatin1();
        // Returns a pointer because addRow yields a reference to a row that cannot be copied. The
        // engine name in front keeps the row names unique. Text literals streamed into a row are
        // stored as QString, which the staff, food, room and problem columns require.
        auto row = [&](const char *name) { return &QTest::addRow("%s %s", n.constData(), name); };
        *row("borrow: no item") << e << true << "3001"
                                << "" << 1 << "A01"
                                << "请先选择借酒的酒水名称!";
        *row("borrow: nothing") << e << true << "3001"
                                << "10001" << 0 << "A01"
                                << "借酒数量必须大于0!";
        *row("borrow: no room") << e << true << "3001"
                                << "10001" << 1 << ""
                                << "请选择借酒房台!";
        *row("borrow: no right") << e << true << "3002"
                                 << "10001" << 1 << "A01"
                                 << "无该酒水项目的借酒权限设置!";
        *row("borrow: item in no category") << e << true << "3001"
                                            << "40001" << 1 << "A01"
                                            << "无该酒水项目的借酒权限设置!";
        *row("borrow") << e << true << "3001"
                       << "10001" << 9 << "A01"
                       << "";
        *row("return: no item") << e << false << "3001"
                                << "" << 1 << ""
                                << "请先选择还酒的酒水名称!";
        *row("return: nothing") << e << false << "3001"
                                << "10001" << 0 << ""
                                << "还酒数量必须大于0!";
        *row("return: nobody") << e << false << ""
                               << "10001" << 1 << ""
                               << "请先刷还酒员工的卡!";
        *row("return") << e << false << "3001"
                       << "10001" << 1 << ""
                       << "";
    }
}

// The entry screens' checks, in the order the bar meets them.
void TestBorrowing::entryProblems()
{
    SW_ENGINE_SYS(t);
    QFETCH(bool, isBorrow);
    QFETCH(QString, staff);
    QFETCH(QString, food);
    QFETCH(int, quantity);
    QFETCH(QString, room);
    QFETCH(QString, problem);
    QVERIFY(venue(t));
    BorrowLedger ledger(t.sys.acZuVor(), t.sys.clock());
    // The borrow check needs a ledger because it looks up the person's rights, while the return
    // check is static and judges only what was entered. A return therefore needs neither a room
    // nor a right.
    const auto found = isBorrow ? ledger.borrowProblem(staff, food, quantity, room)
                                : BorrowLedger::returnProblem(staff, food, quantity);
    QCOMPARE(found.text, problem);
}

// A category with items, or with a right, stays; an item borrowed this
// period stays in every category, one borrowed last period or cancelled goes.
void TestBorrowing::categoryGuards()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    BorrowCategories categories(t.sys.acZuVor());
    Failure failure;
    // An id of 0 asks for a new category, and a returned 0 means nothing was saved, with the
    // reason in failure. A name of blanks counts as empty.
    QCOMPARE(categories.save(0, QStringLiteral("  "), &failure), 0);
    QCOMPARE(failure.text(), QStringLiteral("请输入借酒分类名称!"));
    const qint64 fruit = categories.save(0, QStringLiteral(" 小吃类 "), &failure);
    QVERIFY(fruit > 0);
    QCOMPARE(t.db.count(QStringLiteral("StoreWineJieJiuLeiBie"), QStringLiteral("SWJJLB_Name='小吃类'")), 1);
    // The result of remove is the reason for refusing, so empty text means the deletion went
    // through.
    QCOMPARE(categories.remove(1), QStringLiteral("请先删除该类别下面具体的酒水设置后才可以删除!"));
    // The two entries are the same item once trimmed, so one is added. The call after it adds 0,
    // as the item is already in the category.
    QCOMPARE(categories.addItems(fruit, {QStringLiteral("40001"), QStringLiteral("40001 ")}, &failure), 1);
    QCOMPARE(categories.addItems(fruit, {QStringLiteral("40001")}, &failure), 0);
    // The right goes in while the category still has its item. Once the item is removed below,
    // this right is the only thing left that can block the deletion.
    QVERIFY(t.db.insert(QStringLiteral("StoreWineJieJiuRights"), {{{"SWJJR_DangAnID", "3002"}, {"SWJJLB_ID", fruit}}}));
    std::unique_ptr<RecordModel> items(BorrowCategories::newItemModel(nullptr));
    QVERIFY(categories.loadItems(fruit, items.get()));
    const qint64 item = items->value(0, QStringLiteral("SWJJSD_ID")).toLongLong();
    QVERIFY(categories.removeItem(item, QStringLiteral("40001"), QStringLiteral("2026-12-13")).isEmpty());
    QCOMPARE(categories.remove(fruit), QStringLiteral("已经设置了该类别有关的员工借酒权限,不可以删除!"));

    // One row for each case: last period, cancelled, and live in this period. Only the last, for
    // 10001, may keep its item from being removed.
    QVERIFY(t.db.insert(
        QStringLiteral("StoreWineJieJiuDetail"),
        {row("2026-11-30", "10003", 1, 1), row("2026-12-13", "30001", 0, 1), row("2026-12-13", "10001", 1, 1)}));
    QVERIFY(categories.loadItems(1, items.get()));
    // Looks in whatever items was last loaded with, so the category must be loaded again before
    // asking for an item of another one. An item that is not listed gives id 0.
    auto idOf = [&](const char *food) {
        for (int r = 0; r < items->rowCount(); ++r)
            if (items->text(r, QStringLiteral("FD_No")) == QLatin1String(food))
                return items->value(r, QStringLiteral("SWJJSD_ID")).toLongLong();
        return qint64(0);
    };
    QCOMPARE(categories.removeItem(idOf("10001"), QStringLiteral("10001"), QStringLiteral("2026-12-13")),
             QStringLiteral("该酒水项目本月已有借酒,不可以删除!"));
    QVERIFY(categories.removeItem(idOf("10003"), QStringLiteral("10003"), QStringLiteral("2026-12-13")).isEmpty());
    // Item 30001 belongs to category 2, so the list is reloaded here before its id is looked up.
    QVERIFY(categories.loadItems(2, items.get()));
    QVERIFY(categories.removeItem(idOf("30001"), QStringLiteral("30001"), QStringLiteral("2026-12-13")).isEmpty());
}

// A right stays while its holder has any row this period, a cancelled one
// too; rows of earlier periods do not hold it.
void TestBorrowing::rightGuards()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    BorrowRights rights(t.sys.acZuVor());
    Failure failure;
    // The staff member is checked before the category, and both refusals return 0 and write no
    // right.
    QCOMPARE(rights.save(0, QString(), 1, 1, 1, &failure), 0);
    QCOMPARE(failure.text(), QStringLiteral("请先选择借酒员工!"));
    QCOMPARE(rights.save(0, QStringLiteral("3002"), 0, 1, 1, &failure), 0);
    QCOMPARE(failure.text(), QStringLiteral("请选择借酒类别!"));
    // Limits of 0 are valid input: the right exists but leaves no room without an excess.
    const qint64 id = rights.save(0, QStringLiteral("3002"), 1, 0, 0, &failure);
    QVERIFY(id > 0);
    // Saving with an existing id changes that right and returns the same id. The row count of 3
    // below, two seeded and this one, shows that no second right was added.
    QCOMPARE(rights.save(id, QStringLiteral("3002"), 2, 3, 30, &failure), id);
    std::unique_ptr<RecordModel> m(BorrowRights::newModel(nullptr));
    QVERIFY(rights.load(m.get()));
    QCOMPARE(m->rowCount(), 3);
    QCOMPARE(m->text(2, QStringLiteral("SWJJLB_Name")), QStringLiteral("啤酒类"));
    // Flag 0 is a cancelled row, which usage sums leave out. For deleting a right it counts all
    // the same, so the two checks must not share one condition.
    QVERIFY(t.db.insert(QStringLiteral("StoreWineJieJiuDetail"), {row("2026-12-13", "10003", 0, 1)}));
    QCOMPARE(rights.removeProblem(QStringLiteral("3001"), QStringLiteral("2026-12-13")),
             QStringLiteral("该借酒权限本月已有借还酒数据,不允许删除!"));
    // Judged from January 2027 the December row lies in an earlier period and no longer holds the
    // right.
    QVERIFY(rights.removeProblem(QStringLiteral("3001"), QStringLiteral("2027-01-02")).isEmpty());
    QVERIFY(rights.removeProblem(QStringLiteral("3002"), QStringLiteral("2026-12-13")).isEmpty());
    QVERIFY(rights.remove(id, &failure));
    // Removing a right takes away nothing but the right: both staff members can still be chosen.
    QCOMPARE(rights.activeStaff().size(), 2);
}

// The class is defined in a .cpp file, so its generated moc code has to be included after it or
// the program does not link.
QTEST_MAIN(TestBorrowing)
#include "tst_borrowing.moc"
