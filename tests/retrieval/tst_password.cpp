/*
 * Checks the one-day retrieval password from its digits to the dialog that asks for it. Preparing
 * a password stores it encoded on the card and queues an SMS; the tests read the plain digits back
 * from that SMS and pass them to the check or type them into the dialog. The dialog can also be
 * passed with a manager's card, and a gate in front of it decides whether it is shown at all.
 * Database tests fill the tables with venue() first, and the dialog tests that need a password
 * call Prepare() before reading the SMS.
 */
#include "retrieval/ResumePassWordfrm.h"
#include "retrieval/RetrievalPassword.h"

#include "support/Screenshot.h"
#include "support/TestModalRunner.h"
#include "support/TestSysset.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace sw;
using namespace sw::test;

namespace {

const QString kCard = QStringLiteral("0000001");
const QString kPhone = QStringLiteral("13900000001");

// Two clerks differ in what matters here: 9001 with card M-1 may waive the password, 3001 with
// card S-1 has no such right. The card and phone literals must stay equal to kCard and kPhone.
bool venue(TestSysset &t)
{
    return t.db.insert(QStringLiteral("StoredWineMain"),
                       {{{"SWM_No", "0000001"}, {"SWM_GuestName", "孙先生"}, {"SWM_TelNo", "13900000001"}}})
        && t.db.insert(
            QStringLiteral("Clerk"),
            {{{"C_No", "9001"}, {"C_Name", "王经理"}, {"C_CardNo", "M-1"}, {"C_HasRights_ResumeWineNoPass", 1}},
             {{"C_No", "3001"}, {"C_Name", "陈静"}, {"C_CardNo", "S-1"}}});
}

// The password the last SMS carried.
QString sentPassword(TestSysset &t)
{
    const QString text
        = t.db.db().scalar(QStringLiteral("SELECT MM_Msg FROM MobileMsgs ORDER BY MM_ID DESC")).toString();
    // Six characters after the first colon; a change to the SMS wording has to keep the password
    // there.
    return text.mid(text.indexOf(u':') + 1, 6);
}

} // namespace

// pair() and sixDigits() test the digits alone and need no database; the others run once per
// engine.
class TestPassword : public QObject
{
    Q_OBJECT

private slots:
    void pair_data();
    void pair();
    void sixDigits();
    void oneSmsADay_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void oneSmsADay();
    void resendReplacesThePassword_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void resendReplacesThePassword();
    void managerCardWaives_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void managerCardWaives();
    void gate_data();
    void gate();
    void countdown_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void countdown();
};

void TestPassword::pair_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("random");
    QTest::addColumn<QString>("digits");
    // sin 0 is 0 and must still give two characters, or the password would come out shorter than
    // six.
    QTest::newRow("zero") << 0 << 0 << "00";
    QTest::newRow("sin 1") << 1 << 0 << "84"; // 0.841…
    // Digits are cut, not rounded: 0.99999 gives 99, where rounding would give 100 and a third
    // digit. Likewise 0.756 below gives 75, not 76.
    QTest::newRow("sum") << 0 << 11 << "99"; // |sin 11| = 0.99999…
    QTest::newRow("negative sine") << 4 << 0 << "75"; // sin 4 = -0.756…
    // 86399 is the last second of a day, and 86399 + 9999 = 96398. The expected value comes from
    // pair() itself, so this row only checks that the two arguments are added.
    QTest::newRow("end of day") << 86399 << 9999 << RetrievalPassword::pair(96398, 0);
}

void TestPassword::pair()
{
    QFETCH(int, seconds);
    QFETCH(int, random);
    QFETCH(QString, digits);
    QCOMPARE(RetrievalPassword::pair(seconds, random), digits);
}

void TestPassword::sixDigits()
{
    // Tries 0, 1000, up to 49000. The length is checked on the string, so leading zeros have to be
    // kept.
    for (int i = 0; i < 50; ++i) {
        const QString p = RetrievalPassword::generate(i * 1000);
        QCOMPARE(p.size(), 6);
        for (QChar c : p)
            QVERIFY(c.isDigit());
    }
}

// Opening twice on one business day sends one SMS; the password is stored
// encoded; yesterday's password has lapsed even when typed right.
void TestPassword::oneSmsADay()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    RetrievalPassword password(t.sys.acZuVor(), t.sys.clock(), t.sys.conf().keys);
    bool sent = false;
    Failure failure;
    // The business day is passed in as text, so the test can move to the next day without touching
    // the clock.
    QVERIFY2(password.prepare(kCard, kPhone, QStringLiteral("2026-12-13"), &sent, &failure),
             qPrintable(failure.text()));
    QVERIFY(sent);
    QVERIFY(password.prepare(kCard, kPhone, QStringLiteral("2026-12-13"), &sent, &failure));
    // The second call still succeeds; only sent tells that no new SMS went out.
    QVERIFY(!sent);
    QCOMPARE(t.db.count(QStringLiteral("MobileMsgs"), QStringLiteral("MM_MobileNo='13900000001'")), 1);
    const QString plain = sentPassword(t);
    // venue() adds a single card, so the query needs no condition.
    QVERIFY(!t.db.db().scalar(QStringLiteral("SELECT SWM_PassWord FROM StoredWineMain")).toString().contains(plain));
    QCOMPARE(password.check(kCard, plain, QStringLiteral("2026-12-13")), RetrievalPassword::Check::Accepted);
    // An empty answer is Wrong even though a valid password exists for the day.
    QCOMPARE(password.check(kCard, QString(), QStringLiteral("2026-12-13")), RetrievalPassword::Check::Wrong);
    // The digits are right, so the answer is Expired and not Wrong.
    QCOMPARE(password.check(kCard, plain, QStringLiteral("2026-12-14")), RetrievalPassword::Check::Expired);
    // The next business day brings a new SMS.
    QVERIFY(password.prepare(kCard, kPhone, QStringLiteral("2026-12-14"), &sent, &failure));
    QVERIFY(sent);
    QCOMPARE(t.db.count(QStringLiteral("MobileMsgs")), 2);
}

// After "重发密码" the earlier password is wrong; the screen says so and
// stays open, and takes the new one.
void TestPassword::resendReplacesThePassword()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    TfrmResumePassWord dialog(t.sys, t.services.password, kCard, kPhone);
    // Sends the first SMS, so it must run before the password is read.
    QVERIFY(dialog.Prepare());
    const QString first = sentPassword(t);
    auto *resend = dialog.findChild<QPushButton *>(QStringLiteral("btnRepeatSendPass"));
    QTest::mouseClick(resend, Qt::LeftButton);
    // The button is blocked at once, before any tick of the countdown.
    QVERIFY(!resend->isEnabled());
    const QString second = sentPassword(t);
    // One SMS from Prepare() and one from the resend: asking again on purpose is not held to one a
    // day.
    QCOMPARE(t.db.count(QStringLiteral("MobileMsgs")), 2);
    auto *box = dialog.findChild<QLineEdit *>(QStringLiteral("edtPassWord"));
    auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("btnOk"));
    // Two random passwords can turn out equal. The first would then be accepted, so this part is
    // skipped in that case.
    if (first != second) {
        box->setText(first);
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(t.prompter.texts(), QStringList{QStringLiteral("密码错误!")});
        // Rejected is also a QDialog's starting result, so this shows that the wrong password did
        // not accept the dialog.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
    box->setText(second);
    // Measured and captured before the last click, which accepts the dialog and closes it.
    QVERIFY(fitsTheBar(dialog));
    saveScreenshot(dialog, QStringLiteral("TfrmResumePassWord"));
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

// A staff card without the right does nothing; a manager's waives the
// password and is logged.
void TestPassword::managerCardWaives()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    TfrmResumePassWord dialog(t.sys, t.services.password, kCard, kPhone);
    QVERIFY(dialog.Prepare());
    QVERIFY(!dialog.acceptCard(QStringLiteral("S-1")));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // A refused card leaves no trace in the log.
    QCOMPARE(t.db.count(QStringLiteral("AuthorizeLog")), 0);
    QVERIFY(dialog.acceptCard(QStringLiteral("M-1")));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The entry names both people: clerk 9001, who authorized, and clerk 001 as the operator,
    // along with the card number.
    QCOMPARE(t.db.count(QStringLiteral("AuthorizeLog"),
                        QStringLiteral("AL_OperateType='无密码取酒' AND AL_AuthorizeClerkNo='9001' "
                                       "AND AL_OperaterClerkNo='001' AND AL_Description='无密码取酒,酒卡号:0000001'")),
             1);
}

// The one gate every retrieval passes: the card's phone as the database
// has it now decides, and a card that cannot be read lets nobody through.
void TestPassword::gate_data()
{
    addEngineColumn();
    QTest::addColumn<bool>("asks"); // the venue's password is on
    QTest::addColumn<QString>("phone"); // the card's phone now; "-": the cards cannot be read
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<bool>("passed");
    QTest::addColumn<QString>("said");
    for (Engine e : testEngines()) {
        const QByteArray n = engineName(e).toLatin1();
        // Values are streamed in column order. Passed and dialog are separate because a closed
        // gate can mean either a rejected dialog or no dialog at all.
        auto row = [&](const char *name, bool asks, const char *phone, bool dialog, bool passed, const char *said) {
            QTest::addRow("%s, %s", n.constData(), name)
                << e << asks << QString::fromLatin1(phone) << dialog << passed << QString::fromUtf8(said);
        };
        row("password off", false, "13900000001", false, true, "");
        // Not passed only because the test's handler rejects the dialog; what counts is that it
        // was shown.
        row("a phone on the card", true, "13900000001", true, false, "");
        row("the phone taken off since", true, "", false, true, "");
        row("the cards unreadable", true, "-", false, false, "存酒登记卡读取失败!");
    }
}

void TestPassword::gate()
{
    SW_ENGINE_SYS(t);
    QFETCH(bool, asks);
    QFETCH(QString, phone);
    QFETCH(bool, dialog);
    QFETCH(bool, passed);
    QFETCH(QString, said);
    QVERIFY(venue(t));
    // Set directly on the loaded parameters, so no settings row is needed.
    t.sys.params.retrieveNeedsDynamicPassword = asks;
    // Renaming the table makes the card unreadable, while an empty phone is a successful read with
    // nothing in it. The gate must treat the two in opposite ways.
    if (phone == QLatin1String("-"))
        QVERIFY(execOwn(t.db.db(), QStringLiteral("ALTER TABLE StoredWineMain RENAME TO Unreadable")));
    else
        QVERIFY(
            t.db.db().exec(QStringLiteral("UPDATE StoredWineMain SET SWM_TelNo=:p"), {{QStringLiteral("p"), phone}}));
    TestModalRunner runner;
    bool shown = false;
    // Replaces the real modal loop, which would wait for a user: it notes that a dialog came up
    // and rejects it.
    runner.setHandler([&](QDialog &) {
        shown = true;
        return int(QDialog::Rejected);
    });
    QCOMPARE(TfrmResumePassWord::Passed(t.sys, t.services.password, t.services.lookups, runner, kCard, nullptr),
             passed);
    QCOMPARE(shown, dialog);
    // Compares just the first line, as more text may follow it. With no message the result is
    // empty, and two messages would show up joined by a bar.
    QCOMPARE(t.prompter.texts().join(u'|').section(u'\n', 0, 0), said);
}

// The resend button counts 1S … 119S and is usable again after 120 ticks.
void TestPassword::countdown()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    TfrmResumePassWord dialog(t.sys, t.services.password, kCard, kPhone);
    auto *resend = dialog.findChild<QPushButton *>(QStringLiteral("btnRepeatSendPass"));
    QVERIFY(resend->isEnabled()); // the first password does not block it
    QTest::mouseClick(resend, Qt::LeftButton);
    // Ticks are called by hand, so two minutes of countdown take no time.
    dialog.tick();
    QCOMPARE(resend->text(), QStringLiteral("重发密码(1S)"));
    // 118 more ticks, 119 with the first; the button must still be blocked at that point.
    for (int i = 2; i <= 119; ++i)
        dialog.tick();
    QCOMPARE(resend->text(), QStringLiteral("重发密码(119S)"));
    QVERIFY(!resend->isEnabled());
    dialog.tick();
    QCOMPARE(resend->text(), QStringLiteral("重发密码"));
    QVERIFY(resend->isEnabled());
}

// These tests create real widgets, so they need the full GUI application.
QTEST_MAIN(TestPassword)
#include "tst_password.moc"
