/*
 * Feeds a table of failures through the function that makes each kind of Failure, then checks the
 * kind, the sentence and what reaches the operator. Qt Test calls wording() once for each row that
 * wording_data() adds, and the "of" column picks the maker. Read and save rows are checked a
 * second time through the free text functions, so the two ways to the same sentence can't drift
 * apart.
 */
#include "ui/Failures.h"

#include "support/ScriptedPrompter.h"

#include <QtTest>

using namespace sw;

// Lets the enum travel in a test column through QVariant. The macro has to stand at global scope,
// hence the full name.
Q_DECLARE_METATYPE(sw::Failure::Kind)

// The sentence an operation's failure gives the operator, by kind: a row
// not there and a rule of the desk in their own words, a refusal with the
// database's words below the operator's sentence, a lost link with the
// network sentence only.
class TestFailures : public QObject
{
    Q_OBJECT

private slots:
    void wording_data();
    void wording();
};

void TestFailures::wording_data()
{
    // Each row must stream its values in this column order and with these types. Rule and missing
    // rows fill cause, linkLost and ownText only because every column needs a value.
    QTest::addColumn<QString>("of"); // read, save, rule, missing
    QTest::addColumn<QString>("cause");
    QTest::addColumn<bool>("linkLost");
    QTest::addColumn<bool>("ownText");
    QTest::addColumn<Failure::Kind>("kind");
    QTest::addColumn<QString>("said");

    QTest::newRow("read, link lost") << "read" << QStringLiteral("server closed the connection") << true << false
                                     << Failure::Kind::LinkLost
                                     << QStringLiteral("存酒明细读取失败,请检查网络连接是否正常!");
    QTest::newRow("read, refused") << "read" << QStringLiteral("no such table: StoredWine") << false << false
                                   << Failure::Kind::Refused
                                   << QStringLiteral("存酒明细读取失败!\nno such table: StoredWine");
    // An empty cause counts as a lost link even though linkLost is false.
    QTest::newRow("read, no cause known") << "read" << QString() << false << false << Failure::Kind::LinkLost
                                          << QStringLiteral("存酒明细读取失败,请检查网络连接是否正常!");
    // The save sentence mentions the network in both cases, so only the line below it tells a
    // refusal from a lost link.
    QTest::newRow("save, refused") << "save" << QStringLiteral("UNIQUE constraint failed") << false << false
                                   << Failure::Kind::Refused
                                   << QStringLiteral("数据保存失败,请检查网络连接是否正常\nUNIQUE constraint failed");
    QTest::newRow("save, link lost") << "save" << QStringLiteral("server closed the connection") << true << false
                                     << Failure::Kind::LinkLost
                                     << QStringLiteral("数据保存失败,请检查网络连接是否正常");
    // With ownText set the cause is the whole message: no save sentence goes before it and the
    // kind becomes Rule.
    QTest::newRow("save, our own text") << "save" << QStringLiteral("酒卡号已用完") << false << true
                                        << Failure::Kind::Rule << QStringLiteral("酒卡号已用完");
    QTest::newRow("rule") << "rule" << QString() << false << false << Failure::Kind::Rule
                          << QStringLiteral("该存酒登记卡下已有存酒记录,不能删除!");
    QTest::newRow("not found") << "missing" << QString() << false << false << Failure::Kind::NotFound
                               << QStringLiteral("存酒记录不存在!");
}

void TestFailures::wording()
{
    QFETCH(QString, of);
    QFETCH(QString, cause);
    QFETCH(bool, linkLost);
    QFETCH(bool, ownText);
    QFETCH(Failure::Kind, kind);
    QFETCH(QString, said);
    const DbFailure f{cause, linkLost, ownText};
    // For rule and missing rows "said" is both input and expected text, so they prove that the
    // words pass through unchanged. Any other value of "of" ends in notFound().
    const Failure failure = of == QLatin1String("read") ? Failure::readOf(QStringLiteral("存酒明细"), f)
        : of == QLatin1String("save")                   ? Failure::saveOf(f)
        : of == QLatin1String("rule")                   ? Failure::rule(said)
                                                        : Failure::notFound(said);
    QCOMPARE(failure.kind, kind);
    QVERIFY(failure.failed());
    QCOMPARE(failure.text(), said);
    if (of == QLatin1String("read"))
        QCOMPARE(ReadFailureText(QStringLiteral("存酒明细"), f), said);
    if (of == QLatin1String("save"))
        QCOMPARE(SaveFailureText(f), said);
    // The screen says it once, as it stands; no failure says nothing.
    test::ScriptedPrompter prompter;
    SayFailure(prompter, failure);
    SayFailure(prompter, Failure());
    // One list covers both calls: an empty message for the default Failure would add a second
    // entry and fail here.
    QCOMPARE(prompter.texts(), QStringList{said});
}

// No window is opened, so the test runs without a display.
QTEST_GUILESS_MAIN(TestFailures)
#include "tst_failures.moc"
