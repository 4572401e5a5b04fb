/*
 * Checks the stored wine rules by passing in plain values and comparing the results, with no
 * database or clock involved. Expiry dates and quantity checks run from tables of named rows,
 * where each _data slot declares the columns that its test fetches by the same names. Barcodes and
 * the texts for details, states and messages are compared directly.
 */
#include "storedwine/StoredWineRules.h"

#include <QTest>

using namespace sw;

class TestRules : public QObject
{
    Q_OBJECT

private slots:
    void expiry_data();
    void expiry();
    void quantities_data();
    void quantities();
    void barcode();
    void details();
    void smsText();
};

void TestRules::expiry_data()
{
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("openedLimit");
    QTest::addColumn<int>("months");
    QTest::addColumn<int>("days");
    QTest::addColumn<QDate>("expected");
    const QDate d(2026, 12, 13);
    // 90 days from 2026-12-13: 18 reach the end of December, 31 and 28 the end of February, and 13
    // more give 2027-03-13.
    QTest::newRow("whole, plain") << false << d << 90 << 7 << 0 << 0 << QDate(2027, 3, 13);
    // The member's 3 months and 10 days add nothing to an opened bottle: 7 days give 12-20.
    QTest::newRow("opened uses its own limit") << true << d << 90 << 7 << 3 << 10 << QDate(2026, 12, 20);
    QTest::newRow("limit 0 expires the same day") << false << d << 0 << 0 << 0 << 0 << d;
    // 30 and 5 days make 35, which leads to 2027-01-17; one month more gives 02-17.
    QTest::newRow("member days, then months") << false << d << 30 << 7 << 1 << 5 << QDate(2027, 2, 17);
    QTest::newRow("month end clamps") << false << QDate(2026, 1, 31) << 0 << 0 << 1 << 0 << QDate(2026, 2, 28);
    QTest::newRow("leap year clamps to the 29th")
        << false << QDate(2028, 1, 31) << 0 << 0 << 1 << 0 << QDate(2028, 2, 29);
    // Months of -1 mean no expiry, but only for a whole bottle. The opened one in the next row
    // keeps its 7 days.
    QTest::newRow("never expires, whole") << false << d << 90 << 7 << -1 << 0 << kNeverExpires;
    QTest::newRow("never-expiring member, opened") << true << d << 90 << 7 << -1 << 0 << QDate(2026, 12, 20);
}

void TestRules::expiry()
{
    QFETCH(bool, opened);
    QFETCH(QDate, day);
    QFETCH(int, limit);
    QFETCH(int, openedLimit);
    QFETCH(int, months);
    QFETCH(int, days);
    QFETCH(QDate, expected);
    QCOMPARE(ExpiryDate(opened, day, limit, openedLimit, {months, days}), expected);
}

void TestRules::quantities_data()
{
    QTest::addColumn<bool>("opened");
    QTest::addColumn<int>("bottles");
    QTest::addColumn<double>("remainder");
    QTest::addColumn<QString>("problem");
    // A whole line is judged by its bottles and an opened one by its remainder, so 0 bottles with
    // 0.5 left is accepted.
    QTest::newRow("whole with bottles") << false << 3 << 0.0 << "";
    QTest::newRow("whole without") << false << 0 << 0.0 << "存量不能为0!";
    QTest::newRow("opened with a remainder") << true << 0 << 0.5 << "";
    QTest::newRow("opened without") << true << 0 << 0.0 << "余量不能为0!";
}

void TestRules::quantities()
{
    QFETCH(bool, opened);
    QFETCH(int, bottles);
    QFETCH(double, remainder);
    QFETCH(QString, problem);
    QCOMPARE(QuantityProblem(opened, bottles, remainder), problem);
}

void TestRules::barcode()
{
    // Two digits of the year, two of the month, then four of the serial; the day is left out. A
    // short serial is filled with zeros, "12" becoming 0012.
    QCOMPARE(CardBarcode(QDate(2026, 5, 20), SerialText(1234)), QStringLiteral("26051234"));
    QCOMPARE(CardBarcode(QDate(2026, 12, 1), QStringLiteral("12")), QStringLiteral("26120012"));
}

void TestRules::details()
{
    QCOMPARE(StoreWineDetails({{QStringLiteral("A"), false, 3}, {QStringLiteral("B"), true, 0}}),
             QStringLiteral("A 整瓶[3.00], B 开瓶[0]"));
    // The first flag outranks the other two, which are set in both calls.
    QCOMPARE(LineState(false, true, true), QStringLiteral("充公"));
    QCOMPARE(LineState(true, true, true), QStringLiteral("已取消"));
    QCOMPARE(Stock(3, 0), 3.0);
}

void TestRules::smsText()
{
    // A whole line has no remainder part; an opened one shows the remainder text as it was passed
    // in.
    QCOMPARE(SmsWineText(QStringLiteral("芝华士12年"), false, 3, {}, QDate(2027, 3, 13)),
             QStringLiteral("芝华士12年/存量:3/到期日期:2027-03-13"));
    QCOMPARE(SmsWineText(QStringLiteral("拉菲传奇"), true, 0, QStringLiteral("0.50"), QDate(2026, 12, 20)),
             QStringLiteral("拉菲传奇/存量:0/余量:0.50/到期日期:2026-12-20"));
}

QTEST_GUILESS_MAIN(TestRules)
#include "tst_rules.moc"
