/*
 * Drives the login and password-change dialogs through their own controls against a test database
 * and checks what they leave in t.sys, in the prompter and in the operator table. Each test builds
 * its own TestSysset, fills the tables, and only then constructs a dialog, because the constructor
 * already picks the bar and lists the operators. Clicks and keys go straight to controls looked up
 * by object name, so renaming a control breaks these tests. The login tests cover bar selection,
 * passwords, rights, the keypad and the bar messages; the others cover changing a password.
 */
#include "base/Codecs.h"
#include "session/ChangePassfrm.h"
#include "session/Loginfrm.h"

#include "support/EnterKeys.h"
#include "support/Screenshot.h"
#include "support/TestSysset.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace sw;
using namespace sw::test;

namespace {

// Bars 01 (served by BAR-PC1) and 02 keep wine, the kitchen does not;
// operator 001 has password 1234 and rights 1 and 2 (the second stored as
// 2), 002 has no password, 003 is no longer active.
bool venue(TestSysset &t)
{
    // The number is stored with blanks on both sides; rightsAreCopied() expects "001" in
    // operatorNo, so the login has to trim it.
    Params op1{{"SWO_No", " 001 "}, {"SWO_Name", "管理员"}, {"SWO_PassWord", EncodePassword(QStringLiteral("1234"))},
               {"SWO_IfUsed", 1},   {"SWO_Right01", 1},     {"SWO_Right02", 2}};
    // The empty QVariant stores NULL, which passwords() treats as "no password": an empty box is
    // accepted and any typed text is refused.
    Params op2{
        {"SWO_No", "002"}, {"SWO_Name", "张伟"}, {"SWO_PassWord", QVariant()}, {"SWO_IfUsed", 1}, {"SWO_Right03", 1}};
    Params op3{{"SWO_No", "003"}, {"SWO_Name", "离职"}, {"SWO_PassWord", QVariant()}, {"SWO_IfUsed", 0}};
    // The && chain stops at the first insert that fails, so callers wrap the call in QVERIFY
    // rather than test against half a venue.
    return t.db.insert(
               QStringLiteral("PrintFoodSet"),
               {{{"PFS_No", "01"},
                 {"PFS_Name", "一楼吧台"},
                 {"PFS_CanStoreWine", 1},
                 {"PFS_StoreWinePcName", "BAR-PC1"}},
                {{"PFS_No", "02"}, {"PFS_Name", "二楼吧台"}, {"PFS_CanStoreWine", 1}},
                {{"PFS_No", "03"}, {"PFS_Name", "厨房"}, {"PFS_CanStoreWine", 0}, {"PFS_StoreWinePcName", "BAR-PC1"}}})
        && t.db.insert(QStringLiteral("StoreWineOperater"), {op1, op2, op3});
}

// Ends the whole test program when the control is missing. Callers use the result at once, so a
// null pointer must not come back.
template <typename T> T *child(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QLatin1String(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

} // namespace

// Each private slot is one test, and a slot ending in _data supplies the rows for its namesake.
// Since every test builds its own TestSysset, none relies on what an earlier one left behind.
class TestLogin : public QObject
{
    Q_OBJECT

private slots:
    void enterWalksThePasswordChange();
    void barOfThisPcIsFixed_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void barOfThisPcIsFixed();
    void passwords_data();
    void passwords();
    void rightsAreCopied_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void rightsAreCopied();
    void keypad();
    void barMessages();
    void changePassword_data();
    void changePassword();
};

void TestLogin::barOfThisPcIsFixed()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    // Set before the dialog is built, because windowTitle() is compared without any further step
    // that could refresh it.
    t.sys.clientInfo.setText(SiteRecord::Title, QStringLiteral("星河KTV滨江店"));
    TfrmLogin fixed(t.sys, t.services.login, QStringLiteral("BAR-PC1"));
    auto *bars = child<QComboBox>(fixed, "cbPrintSet");
    QCOMPARE(bars->count(), 2); // the kitchen keeps no wine
    QCOMPARE(bars->currentText(), QStringLiteral("一楼吧台"));
    QVERIFY(!bars->isEnabled());
    // Building the dialog is enough to set barNo for a recognised PC; nobody has logged in yet.
    QCOMPARE(t.sys.barNo, QStringLiteral("01"));
    QCOMPARE(fixed.windowTitle(), QStringLiteral("星河KTV滨江店"));
    // Three operators are stored, but 003 has SWO_IfUsed 0 and is left out.
    QCOMPARE(child<QComboBox>(fixed, "cbOperater")->count(), 2);

    // The same t.sys still holds bar 01 from the first dialog. An unknown PC name must clear it,
    // or a login here would inherit the other PC's bar.
    TfrmLogin other(t.sys, t.services.login, QStringLiteral("OTHER-PC"));
    QVERIFY(child<QComboBox>(other, "cbPrintSet")->isEnabled());
    QVERIFY(t.sys.barNo.isEmpty());
}

void TestLogin::passwords_data()
{
    // passwords() does not fetch this column itself; SW_ENGINE_SYS takes the engine of the row
    // from it.
    QTest::addColumn<sw::Engine>("engine");
    // The index counts entries in cbOperater, not operator numbers: 0 is 001 with password 1234, 1
    // is 002 without one.
    QTest::addColumn<int>("operatorIndex");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    for (Engine e : testEngines()) {
        const QByteArray n = engineName(e).toLatin1();
        // The engine name is part of the row name, so the same case stays distinguishable when it
        // runs on several engines.
        QTest::addRow("right password/%s", n.constData()) << e << 0 << "1234" << true;
        QTest::addRow("wrong password/%s", n.constData()) << e << 0 << "1235" << false;
        // The typed text is compared untrimmed, unlike the operator number: "1234 " does not open
        // the account whose password is "1234".
        QTest::addRow("case and blanks matter/%s", n.constData()) << e << 0 << "1234 " << false;
        QTest::addRow("no password, empty box/%s", n.constData()) << e << 1 << "" << true;
        QTest::addRow("no password, something typed/%s", n.constData()) << e << 1 << "0" << false;
    }
}

void TestLogin::passwords()
{
    QFETCH(int, operatorIndex);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    TfrmLogin login(t.sys, t.services.login, QStringLiteral("BAR-PC1"));
    QVERIFY(fitsTheBar(login));
    child<QComboBox>(login, "cbOperater")->setCurrentIndex(operatorIndex);
    auto *password = child<QLineEdit>(login, "edtPassWord");
    QTest::keyClicks(password, typed);
    // Emptied after the operator is chosen and before the click, so that an empty operatorNo below
    // proves a refused login wrote nothing.
    t.sys.operatorNo.clear();
    QTest::mouseClick(child<QPushButton>(login, "btnLogin"), Qt::LeftButton);
    // The dialog is not run with exec(). result() starts at 0, which is Rejected, so a refused
    // login simply leaves it there.
    QCOMPARE(login.result() == QDialog::Accepted, accepted);
    QVERIFY(t.prompter.shown().isEmpty()); // refused without a word
    if (!accepted) {
        // A refusal keeps the typed text in the box instead of clearing it.
        QCOMPARE(password->text(), typed);
        QVERIFY(t.sys.operatorNo.isEmpty());
    }
}

void TestLogin::rightsAreCopied()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    TfrmLogin login(t.sys, t.services.login, QStringLiteral("BAR-PC1"));
    // No operator is chosen here: the box starts on its first entry, 001, which is why 1234 fits.
    QTest::keyClicks(child<QLineEdit>(login, "edtPassWord"), QStringLiteral("1234"));
    QTest::mouseClick(child<QPushButton>(login, "btnLogin"), Qt::LeftButton);
    // result() returns a plain int, so the enumerator is cast to give QCOMPARE the same type on
    // both sides.
    QCOMPARE(login.result(), int(QDialog::Accepted));
    QCOMPARE(t.sys.operatorNo, QStringLiteral("001"));
    QCOMPARE(t.sys.operatorName, QStringLiteral("管理员"));
    QVERIFY(t.sys.rights.canStoreRetrieve);
    QVERIFY(t.sys.rights.canRetrieve); // stored as 2
    // The row for 001 names only rights 1 and 2; rights it does not mention must come out as not
    // given.
    QVERIFY(!t.sys.rights.canConfiscate);
    QVERIFY(!t.sys.rights.canQueryBorrowing);
    QCOMPARE(t.sys.barName, QStringLiteral("一楼吧台"));
}

void TestLogin::keypad()
{
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t));
    TfrmLogin login(t.sys, t.services.login, QStringLiteral("BAR-PC1"));
    auto *password = child<QLineEdit>(login, "edtPassWord");
    for (const char *key : {"cxButton1", "cxButton2", "cxButton3"}) {
        auto *b = child<QPushButton>(login, key);
        // A key that took the focus would pull it out of the password box, and the operator could
        // not go on typing after a click.
        QCOMPARE(b->focusPolicy(), Qt::NoFocus);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    QCOMPARE(password->text(), QStringLiteral("123"));
    // This key empties the whole box rather than removing the last digit: "123" becomes "" in one
    // click. An empty string compares equal to the null QString() here.
    QTest::mouseClick(child<QPushButton>(login, "cxButton11"), Qt::LeftButton);
    QCOMPARE(password->text(), QString());
}

// Takes one database through four states: no bars, an unreadable bar table, a bar not tied to this
// PC, and that bar chosen by hand. Operator 002 has no password, so an empty box passes and only
// the bar can stop the login.
void TestLogin::barMessages()
{
    TestSysset t(Engine::Sqlite);
    QVERIFY(t.db.insert(QStringLiteral("StoreWineOperater"),
                        {{{"SWO_No", "002"}, {"SWO_Name", "张伟"}, {"SWO_IfUsed", 1}}}));
    {
        TfrmLogin login(t.sys, t.services.login, QStringLiteral("BAR-PC1"));
        QTest::mouseClick(child<QPushButton>(login, "btnLogin"), Qt::LeftButton);
        QCOMPARE(t.prompter.texts(), QStringList{QStringLiteral("请在系统维护模块设置哪些出品点可存酒!")});
    }
    // A bar table that cannot be read is not taken for one without bars.
    QVERIFY(t.db.db().exec(QStringLiteral("ALTER TABLE PrintFoodSet RENAME TO PrintFoodSetGone")));
    // The prompter collects messages across dialogs; without clearing, the text from the previous
    // state would be counted again.
    t.prompter.clear();
    {
        TfrmLogin login(t.sys, t.services.login, QStringLiteral("BAR-PC1"));
        QTest::mouseClick(child<QPushButton>(login, "btnLogin"), Qt::LeftButton);
        // One message covers both building the dialog and the click. A second would mean the
        // failure was also reported as "no bars".
        QCOMPARE(t.prompter.texts().size(), 1);
        // Only the first line is fixed. What follows the line break is the database's own error,
        // so it is merely searched for the table name.
        QVERIFY2(t.prompter.texts()[0].startsWith(QStringLiteral("出品点读取失败!\n")),
                 qPrintable(t.prompter.texts()[0]));
        QVERIFY(t.prompter.texts()[0].contains(QStringLiteral("PrintFoodSet"), Qt::CaseInsensitive));
    }
    QVERIFY(t.db.db().exec(QStringLiteral("ALTER TABLE PrintFoodSetGone RENAME TO PrintFoodSet")));
    // No PC name is given for this bar, so BAR-PC1 matches nothing and the box starts without a
    // selection.
    QVERIFY(t.db.insert(QStringLiteral("PrintFoodSet"),
                        {{{"PFS_No", "02"}, {"PFS_Name", "二楼吧台"}, {"PFS_CanStoreWine", 1}}}));
    t.prompter.clear();
    TfrmLogin login(t.sys, t.services.login, QStringLiteral("BAR-PC1"));
    QTest::mouseClick(child<QPushButton>(login, "btnLogin"), Qt::LeftButton);
    QCOMPARE(t.prompter.texts(), QStringList{QStringLiteral("请先选择对应的出品点!")});
    // The same dialog goes on after the refusal: choosing the bar is all that was missing.
    child<QComboBox>(login, "cbPrintSet")->setCurrentIndex(0);
    QTest::mouseClick(child<QPushButton>(login, "btnLogin"), Qt::LeftButton);
    QCOMPARE(login.result(), int(QDialog::Accepted));
    QCOMPARE(t.sys.barNo, QStringLiteral("02"));
}

void TestLogin::changePassword_data()
{
    QTest::addColumn<QString>("oldPw");
    QTest::addColumn<QString>("newPw");
    QTest::addColumn<QString>("again");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QVariant>("stored"); // what decodes from SWO_PassWord afterwards; null: NULL
    QTest::newRow("changed") << "1234"
                             << "5678"
                             << "5678"
                             << "更改秘密成功!" << QVariant(QStringLiteral("5678"));
    // A trailing blank is part of the password, whereas the next row, made of blanks alone,
    // removes the password and stores NULL.
    QTest::newRow("trailing blank kept") << "1234"
                                         << "56 "
                                         << "56 "
                                         << "更改秘密成功!" << QVariant(QStringLiteral("56 "));
    QTest::newRow("blank means none") << "1234"
                                      << "  "
                                      << "  "
                                      << "更改秘密成功!" << QVariant();
    // Both refused rows expect 1234 to decode afterwards: a failed change must leave the stored
    // password as it was.
    QTest::newRow("confirmation differs") << "1234"
                                          << "5678"
                                          << "5679"
                                          << "两次输入的新密码不对,请重新输入!" << QVariant(QStringLiteral("1234"));
    QTest::newRow("old password wrong") << "9999"
                                        << "5678"
                                        << "5678"
                                        << "输入的原密码不对!" << QVariant(QStringLiteral("1234"));
}

void TestLogin::changePassword()
{
    QFETCH(QString, oldPw);
    QFETCH(QString, newPw);
    QFETCH(QString, again);
    QFETCH(QString, message);
    QFETCH(QVariant, stored);
    TestSysset t(Engine::Sqlite);
    QVERIFY(t.db.insert(QStringLiteral("StoreWineOperater"),
                        {{{"SWO_No", "001"},
                          {"SWO_Name", "管理员"},
                          {"SWO_IfUsed", 1},
                          {"SWO_PassWord", EncodePassword(QStringLiteral("1234"))}}}));
    TfrmChangePass dialog(t.sys, t.services.login);
    QVERIFY(fitsTheBar(dialog));
    QTest::keyClicks(child<QLineEdit>(dialog, "edtOldPassWord"), oldPw);
    QTest::keyClicks(child<QLineEdit>(dialog, "edtNewPassWord"), newPw);
    QTest::keyClicks(child<QLineEdit>(dialog, "edtRetryNewPassWord"), again);
    // Enter in the last box submits the change; no button is clicked.
    QTest::keyClick(child<QLineEdit>(dialog, "edtRetryNewPassWord"), Qt::Key_Return);
    QCOMPARE(t.prompter.texts(), QStringList{message});
    // The table holds a single operator, so the query needs no condition.
    const QVariant cipher = t.db.db().scalar(QStringLiteral("SELECT SWO_PassWord FROM StoreWineOperater"));
    // NULL is checked apart from the text, because decoding would not tell a missing password from
    // an empty one. Otherwise the decoded text is compared, which keeps the test free of the
    // cipher's form.
    if (stored.isNull())
        QVERIFY(cipher.isNull());
    else
        QCOMPARE(DecodePassword(cipher.toString()), stored.toString());
}

// The old password, the new one, the new one again, with Enter alone.
void TestLogin::enterWalksThePasswordChange()
{
    TestSysset t(Engine::Sqlite);
    TfrmChangePass dialog(t.sys, t.services.login);
    // The starting box is not in the list, so two steps name two boxes. A third Enter would submit
    // the change, as changePassword() does.
    QCOMPARE(walkWithEnter(dialog, dialog.findChild<QWidget *>(QStringLiteral("edtOldPassWord")), 2),
             (QStringList{"edtNewPassWord", "edtRetryNewPassWord"}));
}

// Supplies main() with a QApplication, which the dialogs need. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
