/*
 * Pins down the results of small helpers for connection strings, text, times, messages and delays,
 * mainly at their edges. Qt Test runs each _data slot first and then calls the slot of the same
 * name once per row, so column names and types must agree between the two. The message test
 * answers through a scripted prompter and the program starts without a GUI, so no window is
 * needed.
 */
#include "base/Pubs.h"

#include "support/ScriptedPrompter.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

using namespace sw;

class TestPubs : public QObject
{
    Q_OBJECT

private slots:
    void connectionString_data();
    void connectionString();
    void splitText_data();
    void splitText();
    void replaceFirst_data();
    void replaceFirst();
    void leftRight_data();
    void leftRight();
    void minutesToTime();
    void trimBlanks();
    void showMsg();
    void delayKeepsEventsFlowing();
};

// The password argument can carry a user name after a carriage return. The part before it becomes
// Password and the part after it User ID; without a carriage return the user is sa.
void TestPubs::connectionString_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("expected");
    QTest::newRow("password alone: user sa") << "SQL"
                                             << "pw1"
                                             << "Provider=SQLOLEDB;Password=pw1;Persist Security Info=True;User "
                                                "ID=sa;Initial Catalog=ZUVor;Data Source=bar-server";
    QTest::newRow("password and user") << "SQL"
                                       << "pw1\rventure"
                                       << "Provider=SQLOLEDB;Password=pw1;Persist Security Info=True;User "
                                          "ID=venture;Initial Catalog=ZUVor;Data Source=bar-server";
    QTest::newRow("empty") << "SQL"
                           << ""
                           << "Provider=SQLOLEDB;Password=;Persist Security Info=True;User ID=sa;Initial "
                              "Catalog=ZUVor;Data Source=bar-server";
    // Here the database name becomes the Data Source, and neither server nor password appears in
    // the result.
    QTest::newRow("any other kind is an Access file")
        << "MDB"
        << "pw1"
        << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=ZUVor;Persist Security Info=False";
}

void TestPubs::connectionString()
{
    QFETCH(QString, kind);
    QFETCH(QString, password);
    QFETCH(QString, expected);
    QCOMPARE(BuildConnectionString(QStringLiteral("bar-server"), QStringLiteral("ZUVor"), kind, password), expected);
}

void TestPubs::splitText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("parts");
    // Differs from QString::split, which gives one empty string for an empty text. Otherwise empty
    // parts are kept, so "a_" has two parts.
    QTest::newRow("empty text, empty list") << "" << QStringList();
    QTest::newRow("double separator") << "a__b" << QStringList{"a", "", "b"};
    QTest::newRow("trailing separator") << "a_" << QStringList{"a", ""};
    QTest::newRow("no separator") << "abc" << QStringList{"abc"};
    QTest::newRow("only a separator") << "_" << QStringList{"", ""};
}

void TestPubs::splitText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, parts);
    QCOMPARE(SplitText(text, QLatin1Char('_')), parts);
}

void TestPubs::replaceFirst_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("expected");
    // The second marker has to survive, so that a further call can fill it with another value.
    QTest::newRow("only the first") << "[G]和[G]"
                                    << "[G]"
                                    << "Li和[G]";
    QTest::newRow("absent") << "您好"
                            << "[G]"
                            << "您好";
    QTest::newRow("at the end") << "尊敬的[G]"
                                << "[G]"
                                << "尊敬的Li";
    // An empty token is found at position 0 of any text, so a plain search and replace would put
    // the new text in front.
    QTest::newRow("empty token") << "abc"
                                 << ""
                                 << "abc";
}

void TestPubs::replaceFirst()
{
    QFETCH(QString, text);
    QFETCH(QString, token);
    QFETCH(QString, expected);
    QCOMPARE(ReplaceFirst(text, token, QStringLiteral("Li")), expected);
}

void TestPubs::leftRight_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::newRow("shorter") << "存酒" << 5 << "存酒"
                             << "存酒";
    QTest::newRow("cut") << "0001234" << 4 << "0001"
                         << "1234";
    QTest::newRow("zero") << "abc" << 0 << ""
                          << "";
    // QString::left returns the whole text for a negative count, so the helper cannot simply pass
    // the number on.
    QTest::newRow("negative") << "abc" << -1 << ""
                              << "";
}

void TestPubs::leftRight()
{
    QFETCH(QString, text);
    QFETCH(int, n);
    QFETCH(QString, left);
    QFETCH(QString, right);
    QCOMPARE(LeftStr(text, n), left);
    QCOMPARE(RightStr(text, n), right);
}

void TestPubs::minutesToTime()
{
    QCOMPARE(MinutesToTime(0), QTime(0, 0));
    // 905 minutes are 15 * 60 + 5, hence 15:05. The next check, 1439, is the last minute of a day.
    QCOMPARE(MinutesToTime(905), QTime(15, 5));
    QCOMPARE(MinutesToTime(1439), QTime(23, 59));
}

void TestPubs::trimBlanks()
{
    // The explicit length keeps the NULs in the string: blank, tab, six letters, three written
    // NULs and the literal's own terminator make 12. Without it the conversion would stop at the
    // first NUL.
    QCOMPARE(TrimBlanks(QString::fromLatin1(" \tsecret\0\0\0", 12)), QStringLiteral("secret"));
    QCOMPARE(TrimBlanks(QStringLiteral("\r\n")), QString());
}

void TestPubs::showMsg()
{
    test::ScriptedPrompter prompter;
    // Only one answer is scripted. The first call uses it up, and the second, without flags, is
    // expected to return AnswerOk.
    prompter.answer(AnswerNo);
    QCOMPARE(ShowMsg(prompter, QStringLiteral("是否确认?"), MsgYesNo), int(AnswerNo));
    QCOMPARE(ShowMsg(prompter, QStringLiteral("完成")), int(AnswerOk));
    QCOMPARE(prompter.shown().size(), 2);
    // No caption was passed, so this is the default one.
    QCOMPARE(prompter.shown()[0].caption, QStringLiteral("系统提示"));
    QCOMPARE(prompter.shown()[0].flags, int(MsgYesNo));
}

void TestPubs::delayKeepsEventsFlowing()
{
    bool fired = false;
    // Can only fire if the delay processes events; a plain sleep would leave the flag false.
    QTimer::singleShot(20, this, [&] { fired = true; });
    QElapsedTimer t;
    t.start();
    DelayWithMessages(120);
    QVERIFY(fired);
    // Leaves 5 ms of slack below the requested 120, as a timer may fire slightly early.
    QVERIFY(t.elapsed() >= 115);
}

QTEST_GUILESS_MAIN(TestPubs)
#include "tst_pubs.moc"
