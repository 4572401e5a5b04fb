/*
 * Checks the exact operator text for a failed read or save, one data row per case. Each row
 * supplies a cause and two flags that become a DbFailure, and a further flag picks the read or the
 * save function. Qt Test runs the data slot first, then the wording slot once per row.
 */
#include "ui/Failures.h"

#include <QtTest>

using namespace sw;

// The sentence a failed read or save gives the operator: the network
// sentence only when the link is the likely cause.
class TestFailures : public QObject
{
    Q_OBJECT

private slots:
    void wording_data();
    void wording();
};

void TestFailures::wording_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<bool>("linkLost");
    QTest::addColumn<bool>("ownText");
    QTest::addColumn<QString>("said");

    QTest::newRow("read, link lost") << false << QStringLiteral("server closed the connection") << true << false
                                     << QStringLiteral("存酒明细读取失败,请检查网络连接是否正常!");
    QTest::newRow("read, refused") << false << QStringLiteral("no such table: StoredWine") << false << false
                                   << QStringLiteral("存酒明细读取失败!\nno such table: StoredWine");
    // With an empty cause the read gives the network sentence even though linkLost is false.
    QTest::newRow("read, no cause known")
        << false << QString() << false << false << QStringLiteral("存酒明细读取失败,请检查网络连接是否正常!");
    QTest::newRow("save, refused") << true << QStringLiteral("UNIQUE constraint failed") << false << false
                                   << QStringLiteral("数据保存失败,请检查网络连接是否正常");
    QTest::newRow("save, link lost") << true << QStringLiteral("server closed the connection") << true << false
                                     << QStringLiteral("数据保存失败,请检查网络连接是否正常");
    QTest::newRow("save, our own text") << true << QStringLiteral("酒卡号已用完") << false << true
                                        << QStringLiteral("酒卡号已用完");
}

void TestFailures::wording()
{
    QFETCH(bool, save);
    QFETCH(QString, cause);
    QFETCH(bool, linkLost);
    QFETCH(bool, ownText);
    QFETCH(QString, said);
    // Both flags are bool, so swapping them would still compile; the order must match the struct's
    // fields.
    const DbFailure f{cause, linkLost, ownText};
    QCOMPARE(save ? SaveFailureText(f) : ReadFailureText(QStringLiteral("存酒明细"), f), said);
}

QTEST_GUILESS_MAIN(TestFailures)
#include "tst_failures.moc"
