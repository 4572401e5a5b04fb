/*
 * Drives the desk's main window on a test fixture and checks what the operator sees, what the
 * database holds afterwards and which dialogs were opened. The usual path is to fill the fixture
 * with venue(), build a TfrmMain on it, click its widgets or call its tick methods, then read
 * grids, tables, prompts and printed files. Queue refreshes are triggered by calling the ticks
 * directly, which is what lets tests count statements, slips and messages per tick. Dialogs go to
 * a TestModalRunner, which records their class names and lets a handler play the user, so the
 * handler has to be set before the action that opens the dialog. State lives in the fixture, the
 * runner and the window built inside one test, and the fixture is built first because the window
 * works on it.
 */
#include "base/Codecs.h"
#include "deposit/SaveStoreWineTmpfrm.h"
#include "desk/Mainfrm.h"
#include "queries/StockDashboardfrm.h"
#include "reports/DefaultDesigns.h"
#include "reports/PdfFolderSink.h"
#include "retrieval/ResumeStoreWinefrm.h"
#include "session/Loginfrm.h"
#include "session/SelectAuthorizeClerkfrm.h"
#include "ui/CardSink.h"
#include "ui/Translations.h"

#include "retrieval/ResumePassWordfrm.h"
#include "support/HostTools.h"
#include "support/MainServerProcess.h"
#include "support/PdfText.h"
#include "support/Screenshot.h"
#include "support/TestModalRunner.h"
#include "support/TestSysset.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace sw;
using namespace sw::test;

namespace {

// Operators 001 (every right, password 1) and 002 (no 存取酒, password 2);
// today three retrieval requests for bottle lines and a deposit queue with
// a lone bottle and a group of two.
bool venue(TestSysset &t, bool withSlipDesign = true)
{
    // Puts a folder sink behind printSink(). The slip tests cast that sink to PdfFolderSink
    // without a check, so they depend on this call.
    t.printToFolder();
    QString error;
    if (!installDefaultDesigns(t.db.db(), &error))
        return false;
    // RD_No 00023 is the design the request slip is printed from: with its row gone,
    // noSlipWithoutTheDesign gets no file at all.
    if (!withSlipDesign && !t.db.db().exec(QStringLiteral("DELETE FROM Sys_ReportDesign WHERE RD_No='00023'")))
        return false;
    Params op1{{"SWO_No", "001"},
               {"SWO_Name", "管理员"},
               {"SWO_PassWord", EncodePassword(QStringLiteral("1"))},
               {"SWO_IfUsed", 1}};
    // Grants SWO_Right01 to SWO_Right12; the number is padded to two digits, so 3 becomes
    // SWO_Right03, the one right operator 002 gets below.
    for (int i = 1; i <= 12; ++i)
        op1.insert(QStringLiteral("SWO_Right%1").arg(i, 2, 10, QLatin1Char('0')), 1);
    Params op2{{"SWO_No", "002"},
               {"SWO_Name", "张伟"},
               {"SWO_PassWord", EncodePassword(QStringLiteral("2"))},
               {"SWO_IfUsed", 1},
               {"SWO_Right03", 1}};
    // Has to be the fixture's business date, the one statusBar reads back as 系统日期. With another
    // day here the queues would treat these requests as not today's and stay empty.
    const QString today = QStringLiteral("2026-12-13");
    QList<Params> lines, calls;
    for (int i = 1; i <= 3; ++i) {
        lines << Params{{"SW_No", QStringLiteral("000001%1").arg(i)},
                        {"SWM_No", "0000001"},
                        {"FD_No", "10001"},
                        {"SW_FoodName", "芝华士12年"},
                        {"SW_Quantity", 1},
                        {"SW_StoreDate", today}};
        calls << Params{{"SWM_No", QString::number(i)},
                        {"SWCFR_RoomNo", QStringLiteral("V0%1").arg(i)},
                        {"SWCFR_CallClerk", "陈静"},
                        {"SWCFR_SysDate", today},
                        {"SWCFR_CallTime", QDateTime(QDate(2026, 12, 13), QTime(21, i))}};
    }
    // Never shown and never printed, but it is still unexecuted, so a plain count of waiting
    // requests gives 4 where the grid shows 3.
    calls << Params{{"SWM_No", "1"}, {"SWCFR_RoomNo", "A01"}, {"SWCFR_SysDate", "2026-12-12"}}; // yesterday
    // The chain stops at the first insert that fails and hands false to the caller's QVERIFY. In
    // the deposit rows group 0 stands alone, while W2 and W3 share group 7 and make one row of the
    // queue.
    return t.db.insert(QStringLiteral("StoreWineOperater"), {op1, op2})
        && t.db.insert(QStringLiteral("PrintFoodSet"),
                       {{{"PFS_No", "01"}, {"PFS_Name", "一楼吧台"}, {"PFS_CanStoreWine", 1}}})
        && t.db.insert(QStringLiteral("Food"), {{{"FD_No", "10001"}, {"FD_Name", "芝华士12年"}}})
        && t.db.insert(QStringLiteral("StoredWineMain"), {{{"SWM_No", "0000001"}, {"SWM_GuestName", "孙先生"}}})
        && t.db.insert(QStringLiteral("StoredWine"), lines)
        && t.db.insert(QStringLiteral("StoredWineCallFromRoom"), calls)
        && t.db.insert(QStringLiteral("StoredWine_Tmp"),
                       {{{"SW_No", "W1"},
                         {"SW_FoodName", "百威啤酒"},
                         {"SW_StoreDate", today},
                         {"SW_InputGroupID", 0},
                         {"SW_StoreTime", QDateTime(QDate(2026, 12, 13), QTime(20, 1))}},
                        {{"SW_No", "W2"},
                         {"SW_FoodName", "科罗娜"},
                         {"SW_StoreDate", today},
                         {"SW_InputGroupID", 7},
                         {"SW_StoreTime", QDateTime(QDate(2026, 12, 13), QTime(20, 2))}},
                        {{"SW_No", "W3"},
                         {"SW_FoodName", "青岛纯生"},
                         {"SW_StoreDate", today},
                         {"SW_InputGroupID", 7},
                         {"SW_StoreTime", QDateTime(QDate(2026, 12, 13), QTime(20, 2))}}});
}

// The site record's texts, as the demo's main server sends them.
void siteTexts(TestSysset &t)
{
    // The user name is stored encoded and the window decodes it for its panel; the other three
    // texts are kept plain.
    t.sys.clientInfo.setText(SiteRecord::UserName, EncodePassword(QStringLiteral("星河娱乐")));
    t.sys.clientInfo.setText(SiteRecord::Title, QStringLiteral("星河KTV滨江店"));
    t.sys.clientInfo.setText(SiteRecord::Field3, QStringLiteral("存酒管理系统"));
    t.sys.clientInfo.setText(SiteRecord::Field4, QStringLiteral("演示版"));
}

// Logs in through the real login dialog.
TestModalRunner::Handler loginAs(int operatorIndex, const QString &password)
{
    // Captured by value because the handler runs long after loginAs has returned; a reference to
    // the password could be dangling by then.
    return [=](QDialog &d) {
        // Turns down whatever is not the login, so the handler may stay set while other screens
        // open: they are recorded by the runner and close at once.
        if (!qobject_cast<TfrmLogin *>(&d))
            return int(QDialog::Rejected);
        // Index 0 is the only print set venue() enters. The operator index follows the operators'
        // numbers: 0 is 001, 1 is 002.
        d.findChild<QComboBox *>(QStringLiteral("cbPrintSet"))->setCurrentIndex(0);
        d.findChild<QComboBox *>(QStringLiteral("cbOperater"))->setCurrentIndex(operatorIndex);
        d.findChild<QLineEdit *>(QStringLiteral("edtPassWord"))->setText(password);
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("btnLogin")), Qt::LeftButton);
        // Passes on what the dialog made of the click instead of assuming success, so a refused
        // password reaches the window as a login that did not happen.
        return d.result();
    };
}

// Reads one column from top to bottom as the display text, through the model rather than the
// widget, so rows scrolled out of sight count too. An empty grid gives an empty list.
QStringList column(QAbstractItemView *grid, int col)
{
    QStringList values;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        values << grid->model()->index(r, col).data().toString();
    return values;
}

// A screen that takes cards, for the dispatch rules.
class CardScreen : public QDialog, public CardSink
{
public:
    // With yields set, the screen asks to be passed over while an authorization is open; the
    // default takes a card whenever one is offered.
    explicit CardScreen(bool yields = false)
        : m_yields(yields)
    {
    }
    bool acceptCard(const QString &card) override
    {
        // Keeps each card in order of arrival and accepts it without looking at it, so the list
        // shows exactly which deliveries reached this screen, repeats included.
        cards << card;
        return true;
    }
    bool yieldsToAuthorization() const override { return m_yields; }
    QStringList cards;

private:
    bool m_yields;
};

} // namespace

// Qt Test runs the private slots as tests in the order declared, and calls the slot with the
// suffix _data first to build the rows. There is no init or cleanup slot: a test builds its own
// fixture, runner and window as locals, and with data rows it does so again for each row. Declare
// the fixture and the runner before the window, since locals are destroyed in reverse order and
// the window refers to both.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void cancellingTheFirstLoginEnds();
    void reloginChangesTheButtons();
    void reloginReadsTheParameters();
    void statusBar();
    void mainServerDownIsSaid();
    void retrievalQueue_data()
    {
        // Runs the test once per database engine. The rows fill the column "engine", from which
        // the test body creates its fixture, so the same steps are checked against each engine's
        // SQL.
        addEngineColumn();
        addEngineRows();
    }
    void retrievalQueue();
    void roomRequestRetrievesItsLine_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void roomRequestRetrievesItsLine();
    void roomRequestSaysWhyItCannotOpen_data();
    void roomRequestSaysWhyItCannotOpen();
    void roomRequestAsksTheRetrievalPassword_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void roomRequestAsksTheRetrievalPassword();
    void confirmingADepositEmptiesItsRow_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void confirmingADepositEmptiesItsRow();
    void depositQueueGroups_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void depositQueueGroups();
    void requestSlipPrintsOnce();
    void requestSlipSaysWhatToBring_data();
    void requestSlipSaysWhatToBring();
    void noSlipWithoutTheDesign();
    void failedPrintIsRetriedAndSaidOnce_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void failedPrintIsRetriedAndSaidOnce();
    void failedMarkDoesNotReprint_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void failedMarkDoesNotReprint();
    void unreadableQueueIsSaidOnce();
    void altKeysActOnTheFocusedPanel();
    void quietTickAsksOneQuestion();
    void dashboardReadsOnlyWhenStockMoves();
    void failedRemindersAreSaidOnceADay();
    void unreadableStockWaitsBeforeAskingAgain();
    void qtButtonsSpeakChinese();
    void cardsGoToTheScreenInFront();
    void oneSwipeGoesToOneScreen();
    void aCardLyingThereIsNoSwipeForTheNextScreen();
    void screenshot();
    void everyRibbonButtonOpens_data();
    void everyRibbonButtonOpens();
};

// No handler is set, so nobody completes the login. StartSession must then return false with the
// window still hidden, and the list of opened dialogs must hold a single login, which shows the
// window does not ask again.
void TestMainWindow::cancellingTheFirstLoginEnds()
{
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t));
    TestModalRunner runner;
    TfrmMain main(t.sys, t.services, runner, nullptr, QStringLiteral("BAR-PC1"));
    QVERIFY(!main.StartSession());
    QVERIFY(!main.isVisible());
    QCOMPARE(runner.opened(), QStringList{QStringLiteral("sw::TfrmLogin")});
}

// Operator 001 has every right, 002 only right 03. The same button pointer is checked across three
// logins, so the window has to switch its existing buttons both off and on again, not just grey
// them out once.
void TestMainWindow::reloginChangesTheButtons()
{
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t));
    TestModalRunner runner;
    TfrmMain main(t.sys, t.services, runner, nullptr, QStringLiteral("BAR-PC1"));
    // Set before StartSession because the login dialog opens and closes inside that call.
    runner.setHandler(loginAs(0, QStringLiteral("1")));
    QVERIFY(main.StartSession());
    auto *storeRetrieve = main.findChild<QToolButton *>(QStringLiteral("btnCunQuJiu"));
    QVERIFY(storeRetrieve->isEnabled());
    runner.setHandler(loginAs(1, QStringLiteral("2")));
    QVERIFY(main.ReLogin());
    QVERIFY(!storeRetrieve->isEnabled());
    // This button goes with right 03, so it stays usable for operator 002 and proves that the
    // buttons are judged one by one.
    QVERIFY(main.findChild<QToolButton *>(QStringLiteral("btnCunJiuChongGong"))->isEnabled());
    QVERIFY(main.findChild<QToolButton *>(QStringLiteral("btnPrintReport"))->isEnabled()); // no right needed
    runner.setHandler(loginAs(0, QStringLiteral("1")));
    QVERIFY(main.ReLogin());
    QVERIFY(storeRetrieve->isEnabled());

    // A room's request made while the desk waited at the login shows as soon
    // as the operator is back.
    auto *calls = main.findChild<QAbstractItemView *>(QStringLiteral("grddbvCallFromRoom"));
    // Compared with before + 1 rather than a fixed number. No tick is called between the insert
    // and the check, so the new row can only come from the reload that is part of ReLogin.
    const int before = calls->model()->rowCount();
    QVERIFY(t.db.insert(QStringLiteral("StoredWineCallFromRoom"),
                        {{{"SWM_No", "3"},
                          {"SWCFR_RoomNo", "V09"},
                          {"SWCFR_CallClerk", "陈静"},
                          {"SWCFR_SysDate", "2026-12-13"},
                          {"SWCFR_CallTime", QDateTime(QDate(2026, 12, 13), QTime(21, 30))}}}));
    QVERIFY(main.ReLogin());
    QCOMPARE(calls->model()->rowCount(), before + 1);
}

// A parameter changed while the desk runs ("重新登录后生效") holds after
// the next login: the mode picks the screen behind "存取酒", and the
// retrieval password is asked from then on.
void TestMainWindow::reloginReadsTheParameters()
{
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t));
    TestModalRunner runner;
    TfrmMain main(t.sys, t.services, runner, nullptr, QStringLiteral("BAR-PC1"));
    runner.setHandler(loginAs(0, QStringLiteral("1")));
    QVERIFY(main.StartSession());
    QVERIFY(!t.sys.params.retrieveNeedsDynamicPassword);
    auto *storeRetrieve = main.findChild<QToolButton *>(QStringLiteral("btnCunQuJiu"));
    // Clicks 存取酒 and names the screen it opened. The handler is swapped for one that rejects,
    // since the screen itself is of no interest, and the login handler is put back for the next
    // ReLogin. If nothing had opened, the index would be -1 and value() would give an empty
    // string, which fails the comparison instead of crashing.
    auto openedBehind = [&] {
        const TestModalRunner::Handler login = loginAs(0, QStringLiteral("1"));
        runner.setHandler([](QDialog &) { return int(QDialog::Rejected); });
        storeRetrieve->click();
        runner.setHandler(login);
        return runner.opened().value(runner.opened().size() - 1);
    };
    QCOMPARE(openedBehind(), QStringLiteral("sw::TfrmStoreWineIn"));
    // Written while the session runs. The window works from the parameters read at login, so the
    // next click must still open the old screen.
    QVERIFY(t.db.insert(
        QStringLiteral("OK_SYSPARA"),
        {{{"SP_Name", "存酒管理模式"}, {"SP_Value", "1"}}, {{"SP_Name", "取酒时需要动态密码"}, {"SP_Value", "1"}}}));
    QCOMPARE(openedBehind(), QStringLiteral("sw::TfrmStoreWineIn")); // until the next login
    QVERIFY(main.ReLogin());
    QCOMPARE(openedBehind(), QStringLiteral("sw::TfrmSmallStoreWineList"));
    QVERIFY(t.sys.params.retrieveNeedsDynamicPassword);
    // With the row gone the mode must fall back to its default at the next login, not keep the
    // value 1 from the last one.
    QVERIFY(execOwn(t.db.db(), QStringLiteral("DELETE FROM OK_SYSPARA WHERE SP_Name='存酒管理模式'")));
    QVERIFY(main.ReLogin());
    QCOMPARE(openedBehind(), QStringLiteral("sw::TfrmStoreWineIn"));
}

// Each panel is fed from a different place: the login, the business date and the site record.
// Panel 5 joins two fields of the record with a space, "存酒管理系统" and "演示版", and panel 7 shows the
// user name decoded.
void TestMainWindow::statusBar()
{
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t));
    siteTexts(t);
    TestModalRunner runner;
    // Panel 3 names the operator who logs in here; the site texts are already in the fixture when
    // the window is built.
    runner.setHandler(loginAs(0, QStringLiteral("1")));
    TfrmMain main(t.sys, t.services, runner, nullptr, QStringLiteral("BAR-PC1"));
    QVERIFY(main.StartSession());
    QVERIFY(fitsTheBar(main));
    auto panel = [&](int i) { return main.findChild<QLabel *>(QStringLiteral("statPanel%1").arg(i))->text(); };
    QCOMPARE(panel(2), QStringLiteral("读卡器:异常")); // no reader here
    QCOMPARE(panel(3), QStringLiteral("操作员:管理员"));
    QCOMPARE(panel(4), QStringLiteral("系统日期:2026-12-13"));
    QCOMPARE(panel(5), QStringLiteral("存酒管理系统 演示版"));
    QCOMPARE(panel(6), QStringLiteral("星河KTV滨江店"));
    QCOMPARE(panel(7), QStringLiteral("星河娱乐"));
}

// A main server that stops is said in the status bar, with what goes with
// it; once one answers again the notice goes.
void TestMainWindow::mainServerDownIsSaid()
{
#ifdef Q_OS_WIN
    QSKIP("the reference main server is a program of the Linux host");
#endif
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t));
    MainServerProcess server;
    QString error;
    QVERIFY2(server.start({}, &error), qPrintable(error));
    // The port is known only once the server has started, so it is copied into the configuration
    // before the window first looks for it.
    t.sys.conf().tcpPort = server.tcpPort();
    t.sys.mainServerIp = QStringLiteral("127.0.0.1");
    TestModalRunner runner;
    TfrmMain main(t.sys, t.services, runner, nullptr, QStringLiteral("BAR-PC1"));
    // Needed for the isVisible() check further down: a child widget never counts as visible inside
    // a hidden window. isHidden() reads the label's own flag and would work without it.
    main.show();
    auto *state = main.findChild<QLabel *>(QStringLiteral("statServer"));
    QVERIFY(state);
    main.watchServer();
    // A fixed wait, because QTRY_VERIFY would pass at once on a label that starts out hidden. The
    // pause gives a wrong notice time to appear.
    QTest::qWait(300);
    QVERIFY(state->isHidden());
    server.stop();
    main.watchServer();
    // The loss is noticed while events are processed and not inside watchServer(), so the check is
    // repeated until the label shows.
    QTRY_VERIFY(state->isVisible());
    QCOMPARE(state->text(), QStringLiteral("主服务器断开,扫码页暂停"));
    QVERIFY(fitsTheBar(main));
    // Whole, inside the window's 1024 px beside the other panels.
    QVERIFY2(state->width() >= state->fontMetrics().horizontalAdvance(state->text())
                 && state->geometry().right() < main.statusBar()->width(),
             qPrintable(QStringLiteral("the notice at %1..%2 of %3 px")
                            .arg(state->x())
                            .arg(state->geometry().right())
                            .arg(main.statusBar()->width())));
    saveScreenshot(main, QStringLiteral("TfrmMain-serverdown"));
    // A new process may listen on another port. The configuration is changed under the same
    // window, which must take the new port at its next watchServer() and withdraw the notice by
    // itself.
    MainServerProcess again;
    QVERIFY2(again.start({}, &error), qPrintable(error));
    t.sys.conf().tcpPort = again.tcpPort();
    main.watchServer();
    QTRY_VERIFY(state->isHidden());
}

// Follows one queue through selection, a change made elsewhere, cancelling and the filter for
// executed requests. The steps build on each other, so the rows expected later depend on the
// earlier ones: V02 is executed first, then V01 is cancelled, which leaves V03.
void TestMainWindow::retrievalQueue()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    TestModalRunner runner;
    TfrmMain main(t.sys, t.services, runner, nullptr, QStringLiteral("BAR-PC1"));
    auto *grid = main.findChild<QAbstractItemView *>(QStringLiteral("grddbvCallFromRoom"));
    auto *cancel = main.findChild<QPushButton *>(QStringLiteral("btnCancelCall"));
    auto *execute = main.findChild<QPushButton *>(QStringLiteral("btnResumeStoreWine"));
    // No tick has run yet: the constructor itself loads the list. Three rows and not four, as
    // yesterday's A01 is left out.
    QCOMPARE(column(grid, 0), (QStringList{"V01", "V02", "V03"}));
    QCOMPARE(column(grid, 1), (QStringList{"0000011", "0000012", "0000013"}));
    QCOMPARE(column(grid, 3).first(), QStringLiteral("芝华士12年"));
    QVERIFY(cancel->isEnabled() && execute->isEnabled());

    // The operator clicks the second request; it stays current across refreshes.
    const QRect second = grid->visualRect(grid->model()->index(1, 0));
    // Press and release are sent apart to look in between: Timer1 must stand still while the
    // button is held, and start again some time after it is let go, hence the QTRY_VERIFY.
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, second.center());
    QVERIFY(!main.findChild<QTimer *>(QStringLiteral("Timer1"))->isActive());
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, second.center());
    QTRY_VERIFY(main.findChild<QTimer *>(QStringLiteral("Timer1"))->isActive());
    // A refresh must find the current request again and not jump to the top, or the operator's
    // next click would act on another room.
    main.tickRetrievals();
    QCOMPARE(grid->currentIndex().row(), 1);

    // Executed at another PC: it drops out and the first row becomes current.
    QVERIFY(
        execOwn(t.db.db(), QStringLiteral("UPDATE StoredWineCallFromRoom SET SWCFR_ExecutFlag=1 WHERE SWM_No='2'")));
    main.tickRetrievals();
    QCOMPARE(column(grid, 0), (QStringList{"V01", "V03"}));
    QCOMPARE(grid->currentIndex().row(), 0);

    // Cancelling asks first; No leaves it.
    t.prompter.answer(AnswerNo);
    // The No serves this one question only. The second click has no answer prepared and gets Yes.
    QTest::mouseClick(cancel, Qt::LeftButton);
    QCOMPARE(column(grid, 0).size(), 2);
    QTest::mouseClick(cancel, Qt::LeftButton); // Yes
    // The current row was the first one after V02 dropped out, so it is V01 that is cancelled.
    QCOMPARE(column(grid, 0), QStringList{"V03"});
    QCOMPARE(t.prompter.texts(), (QStringList{"是否确认取消取酒?", "是否确认取消取酒?"}));

    // Executed requests cannot be acted on.
    QTest::mouseClick(main.findChild<QRadioButton *>(QStringLiteral("rbExecuteFlag1")), Qt::LeftButton);
    // Shows V02 alone: the cancelled V01 is not listed as executed.
    QCOMPARE(column(grid, 0), QStringList{"V02"});
    QCOMPARE(column(grid, 6), QStringList{"已执行"});
    QVERIFY(!cancel->isEnabled() && !execute->isEnabled());
}

// "&O.确定取酒" on a room's request: the retrieval screen opens on the line
// the request names, with the room and the caller filled in; once the wine
// is out the request is executed. Cancelling leaves it waiting.
void TestMainWindow::roomRequestRetrievesItsLine()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    QVERIFY(t.db.insert(QStringLiteral("Ok_Room"), {{{"R_No", "V01"}}, {{"R_No", "V02"}}}));
    // The handler captures this by reference, so one handler plays both users: first the one who
    // closes the screen, then, once the flag is set, the one who presses OK.
    bool confirm = false;
    QString room, clerk;
    TestModalRunner runner;
    runner.setHandler([&](QDialog &d) {
        if (qobject_cast<TfrmResumeStoreWine *>(&d)) {
            room = d.findChild<QComboBox *>(QStringLiteral("cbResumeRoomNo"))->currentText();
            clerk = d.findChild<QLineEdit *>(QStringLiteral("edtResumeClerk"))->text();
            if (confirm)
                QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
        }
        // When nothing was clicked the result is still 0, which is QDialog::Rejected, so leaving
        // the screen alone counts as cancelling it.
        return d.result();
    });
    TfrmMain main(t.sys, t.services, runner, nullptr, QStringLiteral("BAR-PC1"));
    auto *execute = main.findChild<QPushButton *>(QStringLiteral("btnResumeStoreWine"));
    QTest::mouseClick(execute, Qt::LeftButton);
    QCOMPARE(room, QStringLiteral("V01"));
    QCOMPARE(clerk, QStringLiteral("陈静"));
    // All four are still waiting: today's three and yesterday's.
    QCOMPARE(t.db.count(QStringLiteral("StoredWineCallFromRoom"), QStringLiteral("SWCFR_ExecutFlag=0")), 4);
    confirm = true;
    QTest::mouseClick(execute, Qt::LeftButton);
    // No login runs in this test, so the executing clerk is the operator the fixture starts with.
    // The clerk of the wine line, in contrast, is the caller named in the request.
    QCOMPARE(t.db.count(QStringLiteral("StoredWineCallFromRoom"),
                        QStringLiteral("SWCFR_ExecutFlag=1 AND SWCFR_RoomNo='V01' AND SWCFR_ExecuteClerk='管理员'")),
             1);
    QCOMPARE(t.db.count(QStringLiteral("StoredWine"),
                        QStringLiteral("SW_No='0000011' AND SW_Resumed=1 AND SW_ResumeRoomNo='V01' "
                                       "AND SW_ResumeClerk='陈静'")),
             1);
    // Counts over the whole table, so that a retrieval taking the other lines of the same card
    // would be caught.
    QCOMPARE(t.db.count(QStringLiteral("StoredWine"), QStringLiteral("SW_Resumed=1")), 1);
}

// Two ways to fail for each engine: emptying StoredWine leaves a table that can be read but has no
// such line, while renaming StoredWineMain makes the read itself fail. The two have to be told
// apart in the message.
void TestMainWindow::roomRequestSaysWhyItCannotOpen_data()
{
    addEngineColumn();
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("said");
    for (Engine e : testEngines()) {
        QTest::addRow("%s, the line is gone", qPrintable(engineName(e)))
            << e << QStringLiteral("DELETE FROM StoredWine") << QStringLiteral("申请的存酒记录不存在!");
        QTest::addRow("%s, the card cannot be read", qPrintable(engineName(e)))
            << e << QStringLiteral("ALTER TABLE StoredWineMain RENAME TO StoredWineMainAway")
            << QStringLiteral("存酒明细读取失败!");
    }
}

// A request whose line is not there says so; one whose card could not be
// read says that, not that the line does not exist.
void TestMainWindow::roomRequestSaysWhyItCannotOpen()
{
    SW_ENGINE_SYS(t);
    QFETCH(QString, sql);
    QFETCH(QString, said);
    QVERIFY(venue(t));
    QVERIFY(t.db.insert(QStringLiteral("Ok_Room"), {{{"R_No", "V01"}}}));
    TestModalRunner runner;
    runner.setHandler([&](QDialog &d) { return d.result(); });
    TfrmMain main(t.sys, t.services, runner, nullptr, QStringLiteral("BAR-PC1"));
    // Runs after the window is built, so the request is already in the list and can be clicked.
    // The prompts are cleared next, which leaves only what the click itself says.
    QVERIFY(execOwn(t.db.db(), sql));
    t.prompter.clear();
    QTest::mouseClick(main.findChild<QPushButton *>(QStringLiteral("btnResumeStoreWine")), Qt::LeftButton);
    const QStringList texts = t.prompter.texts();
    // Only the beginning is compared, as a failed read may add the database's own reason behind
    // it.
    QVERIFY2(!texts.isEmpty() && texts.first().startsWith(said), qPrintable(texts.join(QStringLiteral(" | "))));
    // The retrieval screen must not open at all, and the request stays in the queue so that it can
    // be tried again.
    QVERIFY(runner.opened().isEmpty());
    QCOMPARE(t.db.count(QStringLiteral("StoredWineCallFromRoom"), QStringLiteral("SWCFR_ExecutFlag=0")), 4);
}

// With the retrieval password on, a room's request asks it before the
// retrieval opens, as the register does: refused, nothing is handed over.
void TestMainWindow::roomRequestAsksTheRetrievalPassword()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    QVERIFY(t.db.insert(QStringLiteral("Ok_Room"), {{{"R_No", "V01"}}}));
    QVERIFY(execOwn(t.db.db(), QStringLiteral("UPDATE StoredWineMain SET SWM_TelNo='13900000001'")));
    // Set directly on the parameters because this test never logs in; a login would read them from
    // the database again and overwrite the value.
    t.sys.params.retrieveNeedsDynamicPassword = true;
    // Changed between the two clicks to play first a refused and then an accepted password; the
    // handler sees the change because it captures by reference.
    int passwordAnswer = QDialog::Rejected;
    TestModalRunner runner;
    runner.setHandler([&](QDialog &d) {
        // The return value alone decides for the window how the dialog ended, so the password
        // fields need no filling in.
        if (qobject_cast<TfrmResumePassWord *>(&d))
            return passwordAnswer;
        if (qobject_cast<TfrmResumeStoreWine *>(&d))
            QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
        return d.result();
    });
    TfrmMain main(t.sys, t.services, runner, nullptr, QStringLiteral("BAR-PC1"));
    auto *execute = main.findChild<QPushButton *>(QStringLiteral("btnResumeStoreWine"));
    QTest::mouseClick(execute, Qt::LeftButton);
    // After the refusal the list must stop at the password dialog, with no line taken out and no
    // request executed.
    QCOMPARE(runner.opened(), QStringList{QStringLiteral("sw::TfrmResumePassWord")});
    QCOMPARE(t.db.count(QStringLiteral("StoredWine"), QStringLiteral("SW_Resumed=1")), 0);
    QCOMPARE(t.db.count(QStringLiteral("StoredWineCallFromRoom"), QStringLiteral("SWCFR_ExecutFlag=0")), 4);
    passwordAnswer = QDialog::Accepted;
    QTest::mouseClick(execute, Qt::LeftButton);
    // Skips the refused dialog of the first click. The order matters: the password comes before
    // the retrieval screen.
    QCOMPARE(runner.opened().mid(1),
             (QStringList{QStringLiteral("sw::TfrmResumePassWord"), QStringLiteral("sw::TfrmResumeStoreWine")}));
    QCOMPARE(t.db.count(QStringLiteral("StoredWine"), QStringLiteral("SW_No='0000011' AND SW_Resumed=1")), 1);

    // A guest's own request from the phone: the page took today's password
    // from the guest, so the bar does not ask it again.
    QVERIFY(execOwn(t.db.db(),
                    QStringLiteral("UPDATE StoredWineCallFromRoom SET SWCFR_CallClerk='自助取酒' "
                                   "WHERE SWCFR_ExecutFlag=0")));
    runner.clearOpened();
    // A second window reads the queue afresh when it is built and so sees the changed clerk. The
    // runner's list was cleared first, which makes a password dialog visible as an extra entry.
    TfrmMain again(t.sys, t.services, runner, nullptr, QStringLiteral("BAR-PC1"));
    QTest::mouseClick(again.findChild<QPushButton *>(QStringLiteral("btnResumeStoreWine")), Qt::LeftButton);
    QCOMPARE(runner.opened(), QStringList{QStringLiteral("sw::TfrmResumeStoreWine")});
}

// "&O.确定存酒" opens the confirmation on the group of the row; once
// confirmed the group leaves the waiting list.
void TestMainWindow::confirmingADepositEmptiesItsRow()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    QStringList opened;
    TestModalRunner runner;
    runner.setHandler([&](QDialog &d) {
        if (qobject_cast<TfrmSaveStoreWineTmp *>(&d)) {
            // Notes the first wine of the opened detail grid. That is how the test knows which
            // group the screen was given: 科罗娜 belongs to group 7, 百威啤酒 would be the lone bottle.
            opened << d.findChild<QAbstractItemView *>(QStringLiteral("dbgrdhDanJuMingXi"))
                          ->model()
                          ->index(0, 0)
                          .data()
                          .toString();
            QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
        }
        return d.result();
    });
    TfrmMain main(t.sys, t.services, runner, nullptr, QStringLiteral("BAR-PC1"));
    // Fills the deposit queue; the grid is read right after this tick.
    main.tickDeposits();
    auto *grid = main.findChild<QAbstractItemView *>(QStringLiteral("grddbvStoredWineTmp"));
    // Three waiting bottles give two rows: W1 alone, W2 and W3 together.
    QCOMPARE(grid->model()->rowCount(), 2);
    grid->setCurrentIndex(grid->model()->index(1, 0)); // the group of two
    QTest::mouseClick(main.findChild<QPushButton *>(QStringLiteral("btnConfirmStoredWine")), Qt::LeftButton);
    QCOMPARE(opened, QStringList{QStringLiteral("科罗娜")});
    // Both bottles of the group move to the stock and keep their group number. The grid then loses
    // the row without another tick, so the confirmation refreshes the list itself.
    QCOMPARE(t.db.count(QStringLiteral("StoredWine"), QStringLiteral("SW_InputGroupID=7")), 2);
    QCOMPARE(grid->model()->rowCount(), 1);
}

// A group shows as one row with "<多项存酒>" for the wine and no number, since no single bottle's
// number would fit. A lone bottle shows its own name and number.
void TestMainWindow::depositQueueGroups()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    TestModalRunner runner;
    TfrmMain main(t.sys, t.services, runner, nullptr, QStringLiteral("BAR-PC1"));
    main.tickDeposits();
    auto *grid = main.findChild<QAbstractItemView *>(QStringLiteral("grddbvStoredWineTmp"));
    QCOMPARE(column(grid, 2), (QStringList{"百威啤酒", "<多项存酒>"}));
    QCOMPARE(column(grid, 1), (QStringList{"W1", ""}));
    grid->setCurrentIndex(grid->model()->index(1, 0));
    QTest::mouseClick(main.findChild<QPushButton *>(QStringLiteral("btnCancelStoredWine")), Qt::LeftButton);
    // One click on the group's row marks both of its bottles as cancelled (flag 2) and records the
    // operator on each. Marking only one would leave half a group waiting.
    QCOMPARE(t.db.count(QStringLiteral("StoredWine_Tmp"), QStringLiteral("SW_ConfirmFlag=2")), 2);
    QCOMPARE(t.db.count(QStringLiteral("StoredWine_Tmp"), QStringLiteral("SW_ConfirmFlag=2 AND SW_ConfrmOperater=:op"),
                        {{"op", "管理员"}}),
             2);
    QCOMPARE(column(grid, 2), QStringList{"百威啤酒"});
    // A confirmed deposit cannot be cancelled.
    QVERIFY(t.db.db().exec(QStringLiteral("UPDATE StoredWine_Tmp SET SW_ConfirmFlag=1 WHERE SW_No='W1'")));
    // The change was made behind the window's back; switching the filter reads the list again, and
    // W1 now appears under the confirmed deposits.
    QTest::mouseClick(main.findChild<QRadioButton *>(QStringLiteral("rbExecuteStoredTmpFlag1")), Qt::LeftButton);
    QCOMPARE(column(grid, 2), QStringList{"百威啤酒"});
    QVERIFY(!main.findChild<QPushButton *>(QStringLiteral("btnCancelStoredWine"))->isEnabled());
}

// Slips are printed by tickDeposits(). The mark SWCFR_IfPrinted is what keeps the second tick from
// printing the same requests again.
void TestMainWindow::requestSlipPrintsOnce()
{
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t));
    TestModalRunner runner;
    TfrmMain main(t.sys, t.services, runner, nullptr, QStringLiteral("BAR-PC1"));
    main.tickDeposits();
    main.tickDeposits();
    // A reference to the sink's own list, not a copy: it grows with later ticks, so the last check
    // can use it without fetching it again.
    const auto &written = static_cast<PdfFolderSink *>(t.sys.printSink())->written();
    QCOMPARE(written.size(), 3); // today's three, once each; not yesterday's
    QCOMPARE(t.db.count(QStringLiteral("StoredWineCallFromRoom"), QStringLiteral("SWCFR_IfPrinted=1")), 3);
    // A new request is printed at the next tick.
    QVERIFY(t.db.insert(QStringLiteral("StoredWineCallFromRoom"),
                        {{{"SWM_No", "1"}, {"SWCFR_RoomNo", "VIP8"}, {"SWCFR_SysDate", "2026-12-13"}}}));
    main.tickDeposits();
    QCOMPARE(written.size(), 4);
}

// In register mode (0) a request names one line, so the slip carries one wine. In mode 1 it names
// the card, and card 0000001 has three lines, so the slip carries three.
void TestMainWindow::requestSlipSaysWhatToBring_data()
{
    QTest::addColumn<sw::Engine>("engine");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("bottles"); // lines on the slip
    for (Engine e : testEngines()) {
        const QByteArray n = engineName(e).toLatin1();
        QTest::addRow("register mode, one line/%s", n.constData()) << e << 0 << 1;
        QTest::addRow("visible cards, the card's lines/%s", n.constData()) << e << 1 << 3;
    }
}

// Room, card, guest, each wine and how much, who asked and when, and the
// request's number as a bar code.
void TestMainWindow::requestSlipSaysWhatToBring()
{
    QFETCH(sw::Engine, engine);
    QFETCH(int, mode);
    QFETCH(int, bottles);
    TestSysset t(engine);
    QVERIFY2(t.isValid(), qPrintable(t.db.error()));
    QVERIFY(venue(t));
    // Has to be set before the window is built and the first tick prints; the slip's contents
    // depend on it.
    t.sys.params.storeWineMode = mode;
    // Points all requests at the card itself. The numbers 1 to 3 from venue() name lines and would
    // match no card.
    if (mode != 0)
        QVERIFY(t.db.db().exec(QStringLiteral("UPDATE StoredWineCallFromRoom SET SWM_No='0000001'")));
    TestModalRunner runner;
    TfrmMain main(t.sys, t.services, runner, nullptr, QStringLiteral("BAR-PC1"));
    main.tickDeposits();
    const auto &written = static_cast<PdfFolderSink *>(t.sys.printSink())->written();
    QCOMPARE(written.size(), 3);
    // The number of slips is checked above on every machine; what follows reads the PDF's text and
    // bar codes and needs the host's tools.
    SW_SKIP_WITHOUT_HOST_TOOLS();
    const QString text = pdfText(written[0]);
    for (const char *expected : {"V01", "酒卡号: 0000001", "存酒人: 孙先生", "申请人: 陈静", "2026-12-13 21:01"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(text));
    QCOMPARE(text.count(QStringLiteral("芝华士12年")), bottles);
    // Text taken from a PDF may have a space between the figure and its unit, so spaces are
    // removed first, from a copy because text is const. Each line holds one bottle, so "1瓶"
    // appears as often as there are lines.
    QVERIFY2(QString(text).remove(u' ').count(QStringLiteral("1瓶")) == bottles, qPrintable(text));
    // The first slip belongs to the first of today's requests, V01, which has the lowest number of
    // the day. The bar code must hold that number, for example CODE-128:1 for request 1.
    const int id
        = t.db.db()
              .scalar(QStringLiteral("SELECT MIN(SWCFR_ID) FROM StoredWineCallFromRoom WHERE SWCFR_SysDate=:d"),
                      {{QStringLiteral("d"), Day(QStringLiteral("2026-12-13"))}})
              .toInt();
    QVERIFY(pdfBarcodes(written[0]).contains(QStringLiteral("CODE-128:%1").arg(id)));
}

// Without a design there is nothing to print, and the requests must not be marked either: a marked
// request would never get its slip once a design is there.
void TestMainWindow::noSlipWithoutTheDesign()
{
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t, false));
    TestModalRunner runner;
    TfrmMain main(t.sys, t.services, runner, nullptr, QStringLiteral("BAR-PC1"));
    main.tickDeposits();
    QVERIFY(static_cast<PdfFolderSink *>(t.sys.printSink())->written().isEmpty());
    QCOMPARE(t.db.count(QStringLiteral("StoredWineCallFromRoom"), QStringLiteral("SWCFR_IfPrinted=1")), 0);
}

// The printer fails (the slip folder cannot be made: a file stands there):
// nothing is marked printed, the operator hears it once, and the next tick
// after the printer is back prints every request.
void TestMainWindow::failedPrintIsRetriedAndSaidOnce()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    const QString folder = t.sys.conf().pdfFolder;
    {
        // The inner block closes the file before the ticks run, but leaves it on disk at the
        // folder's path. Removing it later is what brings the printer back.
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    TestModalRunner runner;
    TfrmMain main(t.sys, t.services, runner, nullptr, QStringLiteral("BAR-PC1"));
    // Three failing ticks, one message: the window remembers that it has already told the
    // operator.
    for (int tick = 0; tick < 3; ++tick)
        main.tickDeposits();
    QCOMPARE(t.db.count(QStringLiteral("StoredWineCallFromRoom"), QStringLiteral("SWCFR_IfPrinted=1")), 0);
    QCOMPARE(t.prompter.texts().size(), 1);
    QVERIFY(t.prompter.texts()[0].startsWith(QStringLiteral("取酒申请单打印失败")));
    QVERIFY(QFile::remove(folder));
    main.tickDeposits();
    // The three slips come from one tick, because nothing was marked while printing failed.
    // Recovery itself adds no message.
    QCOMPARE(static_cast<PdfFolderSink *>(t.sys.printSink())->written().size(), 3);
    QCOMPARE(t.db.count(QStringLiteral("StoredWineCallFromRoom"), QStringLiteral("SWCFR_IfPrinted=1")), 3);
    QCOMPARE(t.prompter.texts().size(), 1);
}

// The slips print but the mark cannot be written: each slip is printed once
// however many ticks pass, the operator hears it once, and the marks are
// written as soon as the database takes them.
void TestMainWindow::failedMarkDoesNotReprint()
{
    QFETCH(sw::Engine, engine);
    TestSysset t(engine);
    QVERIFY2(t.isValid(), qPrintable(t.db.error()));
    QVERIFY(venue(t));
    Db &db = t.db.db();
    // Makes the database refuse the mark and nothing else, in the way each engine allows. The
    // SQLite trigger fires only for updates that set SWCFR_IfPrinted; elsewhere a check constraint
    // allows only 0 there. It is added before the first tick because a row already marked would
    // break the constraint.
    if (engine == Engine::Sqlite)
        QVERIFY(execOwn(db,
                        QStringLiteral("CREATE TRIGGER refuse_mark BEFORE UPDATE OF SWCFR_IfPrinted ON "
                                       "StoredWineCallFromRoom BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    else
        QVERIFY(execOwn(db,
                        QStringLiteral("ALTER TABLE StoredWineCallFromRoom ADD CONSTRAINT refuse_mark "
                                       "CHECK (SWCFR_IfPrinted = 0)")));
    TestModalRunner runner;
    TfrmMain main(t.sys, t.services, runner, nullptr, QStringLiteral("BAR-PC1"));
    // The database cannot say which requests were printed, so the window has to remember them
    // itself. Without that memory four ticks would give twelve slips instead of three.
    for (int tick = 0; tick < 4; ++tick)
        main.tickDeposits();
    const auto &written = static_cast<PdfFolderSink *>(t.sys.printSink())->written();
    QCOMPARE(written.size(), 3);
    QCOMPARE(t.prompter.texts().size(), 1);
    QVERIFY(t.prompter.texts()[0].startsWith(QStringLiteral("取酒申请单已打印,但未能记录打印状态")));
    QVERIFY(execOwn(db,
                    engine == Engine::Sqlite
                        ? QStringLiteral("DROP TRIGGER refuse_mark")
                        : QStringLiteral("ALTER TABLE StoredWineCallFromRoom DROP CONSTRAINT refuse_mark")));
    // This tick writes the marks still owed but prints nothing: the list stays at three files
    // while three rows become marked.
    main.tickDeposits();
    QCOMPARE(written.size(), 3);
    QCOMPARE(t.db.count(QStringLiteral("StoredWineCallFromRoom"), QStringLiteral("SWCFR_IfPrinted=1")), 3);
}

// Renaming the table makes each read fail, and renaming it back heals it. The message is given at
// the first failure and held back while the failure lasts; one good read makes the window ready to
// speak again.
void TestMainWindow::unreadableQueueIsSaidOnce()
{
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t));
    TestModalRunner runner;
    TfrmMain main(t.sys, t.services, runner, nullptr, QStringLiteral("BAR-PC1"));
    QVERIFY(t.prompter.shown().isEmpty());
    QVERIFY(t.db.db().exec(QStringLiteral("ALTER TABLE StoredWineCallFromRoom RENAME TO Gone")));
    for (int tick = 0; tick < 3; ++tick)
        main.tickRetrievals();
    // Refused, not lost: said once, with the database's reason.
    QCOMPARE(t.prompter.texts().size(), 1);
    QVERIFY2(t.prompter.texts()[0].startsWith(QStringLiteral("取酒申请列表读取失败!\n"))
                 && t.prompter.texts()[0].contains(QStringLiteral("StoredWineCallFromRoom")),
             qPrintable(t.prompter.texts()[0]));
    QVERIFY(t.db.db().exec(QStringLiteral("ALTER TABLE Gone RENAME TO StoredWineCallFromRoom")));
    main.tickRetrievals();
    // The list comes back by itself with the next tick, without a new login or a restart.
    QCOMPARE(main.findChild<QAbstractItemView *>(QStringLiteral("grddbvCallFromRoom"))->model()->rowCount(), 3);
    QVERIFY(t.db.db().exec(QStringLiteral("ALTER TABLE StoredWineCallFromRoom RENAME TO Gone")));
    main.tickRetrievals();
    QCOMPARE(t.prompter.texts().size(), 2); // a new failure is said again
}

// With nothing new in the queues, a pair of ticks reads the business date
// and the queues' signature and nothing else, and no grid is reset; a new
// request reloads that one list.
void TestMainWindow::quietTickAsksOneQuestion()
{
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t));
    TestModalRunner runner;
    TfrmMain main(t.sys, t.services, runner, nullptr, QStringLiteral("BAR-PC1"));
    // One pair of ticks up front gets the loading and printing out of the way, so that the count
    // below starts from a quiet desk.
    main.tickRetrievals();
    main.tickDeposits(); // prints the three slips
    auto *calls = main.findChild<QAbstractItemView *>(QStringLiteral("grddbvCallFromRoom"))->model();
    auto *deposits = main.findChild<QAbstractItemView *>(QStringLiteral("grddbvStoredWineTmp"))->model();
    // A reset would drop the view's selection and scroll position, so the spies check that quiet
    // ticks leave the models alone.
    QSignalSpy callResets(calls, &QAbstractItemModel::modelReset);
    QSignalSpy depositResets(deposits, &QAbstractItemModel::modelReset);
    QStringList sent;
    // The observer writes into the local list by reference. It is taken off again at the end of
    // the test, before that list goes out of scope while the fixture still lives.
    t.sys.acZuVor().setStatementObserver([&](const QString &sql, const Params &) { sent << sql; });
    for (int tick = 0; tick < 5; ++tick) {
        main.tickRetrievals();
        main.tickDeposits();
    }
    // Five pairs of ticks with two statements each give ten. The set has only two different texts,
    // so the same two questions are repeated and no other statement slips in.
    QCOMPARE(sent.size(), 10);
    QCOMPARE(QSet<QString>(sent.cbegin(), sent.cend()).size(), 2);
    QCOMPARE(callResets.size(), 0);
    QCOMPARE(depositResets.size(), 0);
    QVERIFY(t.db.insert(QStringLiteral("StoredWineCallFromRoom"),
                        {{{"SWM_No", "2"}, {"SWCFR_RoomNo", "VIP8"}, {"SWCFR_SysDate", "2026-12-13"}}}));
    main.tickRetrievals();
    main.tickDeposits();
    // Only the requests changed, so their list is reset once and the deposits not at all. The new
    // room makes four rows.
    QCOMPARE(callResets.size(), 1);
    QCOMPARE(depositResets.size(), 0);
    QCOMPARE(calls->rowCount(), 4);
    t.sys.acZuVor().setStatementObserver({});
}

// Shown, the stock dashboard adds one cheap question to each pair of ticks
// and reads its figures again only when a line moved; hidden, it asks
// nothing at all.
void TestMainWindow::dashboardReadsOnlyWhenStockMoves()
{
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t));
    TestModalRunner runner;
    runner.setHandler(loginAs(0, QStringLiteral("1")));
    TfrmMain main(t.sys, t.services, runner, nullptr, QStringLiteral("BAR-PC1"));
    // Also shows the window. Without that dock->isVisible() would stay false even after the button
    // opened the dashboard.
    QVERIFY(main.StartSession());
    main.tickRetrievals();
    main.tickDeposits(); // prints the three slips
    auto *dock = main.findChild<QWidget *>(QStringLiteral("dockDashboard"));
    auto *panel = main.findChild<TfrmStockDashboard *>();
    QVERIFY(dock && panel);
    QVERIFY(!dock->isVisible());
    QStringList sent;
    t.sys.acZuVor().setStatementObserver([&](const QString &sql, const Params &) { sent << sql; });
    // Empties the list first, so a count taken afterwards covers just these ticks and not the
    // statements of a click or insert before them.
    auto ticks = [&](int pairs) {
        sent.clear();
        for (int i = 0; i < pairs; ++i) {
            main.tickRetrievals();
            main.tickDeposits();
        }
    };
    ticks(3);
    // Three pairs with two questions each; the hidden dashboard adds none.
    QCOMPARE(sent.size(), 6); // the queues' questions only

    main.findChild<QToolButton *>(QStringLiteral("btnDashboard"))->click();
    QVERIFY(dock->isVisible());
    // Index 29 is today's place in the figures: three lines come from venue(), and the line
    // inserted below with today's date raises it to 4.
    QCOMPARE(panel->figures().deposits.value(29), 3);
    saveScreenshot(main, QStringLiteral("TfrmMain-dashboard"));
    ticks(5);
    // Now three questions a pair, 5 times 3, and still only three different texts: the figures
    // themselves were not read again.
    QCOMPARE(sent.size(), 15);
    QCOMPARE(QSet<QString>(sent.cbegin(), sent.cend()).size(), 3);

    QVERIFY(t.db.insert(QStringLiteral("StoredWine"),
                        {{{"SW_No", "0000014"},
                          {"SWM_No", "0000001"},
                          {"FD_No", "10001"},
                          {"SW_FoodName", "芝华士12年"},
                          {"SW_Quantity", 2},
                          {"SW_StoreDate", "2026-12-13"}}}));
    // The first pair after the insert notices the moved line and reads the figures; the two pairs
    // after it must be back at three questions each, 6 in all.
    ticks(1);
    QCOMPARE(panel->figures().deposits.value(29), 4);
    ticks(2);
    QCOMPARE(sent.size(), 6);

    main.findChild<QToolButton *>(QStringLiteral("btnDashboard"))->click();
    QVERIFY(!dock->isVisible());
    ticks(2);
    // Hidden again, two pairs cost 2 times 2 statements, as before the dashboard was opened.
    QCOMPARE(sent.size(), 4);
    t.sys.acZuVor().setStatementObserver({});
}

// The day's reminder run failing is said to the bar once, not on every
// tick (it runs once a business day; tomorrow's still sends what is due).
void TestMainWindow::failedRemindersAreSaidOnceADay()
{
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t));
    // The reminder run needs this table. It is renamed before the window exists, so the very first
    // attempt fails.
    QVERIFY(t.db.db().exec(QStringLiteral("ALTER TABLE MobileMsgSet RENAME TO Gone")));
    TestModalRunner runner;
    TfrmMain main(t.sys, t.services, runner, nullptr, QStringLiteral("BAR-PC1"));
    // Both ticks are called in each round, so the test does not depend on which of them starts the
    // reminders.
    for (int tick = 0; tick < 3; ++tick) {
        main.tickRetrievals();
        main.tickDeposits();
    }
    const QStringList said = t.prompter.texts();
    QCOMPARE(said.size(), 1);
    QVERIFY2(said[0].startsWith(QStringLiteral("今天的存酒到期提醒短信未能排队")), qPrintable(said[0]));
}

// A stock that cannot be read is said in the panel, and the desk waits
// about half a minute of ticks before asking again; 刷新 asks at once.
void TestMainWindow::unreadableStockWaitsBeforeAskingAgain()
{
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t));
    t.sys.params.lineHistory = true;
    QVERIFY(t.db.db().exec(QStringLiteral("ALTER TABLE StoredWineHistoryHead RENAME TO Gone")));
    TestModalRunner runner;
    runner.setHandler(loginAs(0, QStringLiteral("1")));
    TfrmMain main(t.sys, t.services, runner, nullptr, QStringLiteral("BAR-PC1"));
    QVERIFY(main.StartSession());
    t.sys.params.lineHistory = true; // the login read the venue's parameter
    auto *panel = main.findChild<TfrmStockDashboard *>();
    int asked = 0;
    // Counts only the statements that name the missing table, which is one for each attempt to
    // read the stock; the queues' own questions do not disturb the count.
    t.sys.acZuVor().setStatementObserver([&](const QString &sql, const Params &) {
        if (sql.contains(QLatin1String("StoredWineHistoryHead")))
            ++asked;
    });
    // Opening the panel reads the figures at once. The failure goes to the panel's status line.
    main.findChild<QToolButton *>(QStringLiteral("btnDashboard"))->click();
    QCOMPARE(asked, 1);
    QVERIFY2(panel->lblStatus->text().startsWith(QStringLiteral("存酒统计读取失败")),
             qPrintable(panel->lblStatus->text()));
    // Forty ticks pass without a new attempt and the 41st makes it. The wait is counted in calls
    // of tickRetrievals(), not in time, so the test need not sleep; changing the length of the
    // wait means changing this number.
    for (int tick = 0; tick < 40; ++tick)
        main.tickRetrievals();
    QCOMPARE(asked, 1);
    main.tickRetrievals();
    QCOMPARE(asked, 2);
    QVERIFY(t.db.db().exec(QStringLiteral("ALTER TABLE Gone RENAME TO StoredWineHistoryHead")));
    // The button does not wait for the ticks to run out: the second failure was just now, yet the
    // third question goes out immediately and succeeds.
    panel->btnRefresh->click();
    QCOMPARE(asked, 3);
    QVERIFY2(panel->lblStatus->text().startsWith(QStringLiteral("营业日期")), qPrintable(panel->lblStatus->text()));
    QCOMPARE(panel->figures().deposits.value(29), 3);
    t.sys.acZuVor().setStatementObserver({});
}

void TestMainWindow::altKeysActOnTheFocusedPanel()
{
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t));
    TestModalRunner runner;
    TfrmMain main(t.sys, t.services, runner, nullptr, QStringLiteral("BAR-PC1"));
    QStringList done;
    // Stand in for the two screens and only note which one was asked for. Returning false tells
    // the window that nothing was retrieved or stored, so the queues stay as they are.
    main.setRetrieveHandler([&](int, const QString &, const QString &, const QString &) {
        done << QStringLiteral("取酒");
        return false;
    });
    main.setConfirmHandler([&](int, int) {
        done << QStringLiteral("存酒");
        return false;
    });
    main.refreshDeposits();
    main.show();
    main.activateWindow();
    // Focus and shortcuts work only in the active window, and activation comes from the window
    // system some time after the request.
    QVERIFY(QTest::qWaitForWindowActive(&main));
    auto *deposits = main.findChild<QWidget *>(QStringLiteral("grddbvStoredWineTmp"));
    auto *calls = main.findChild<QWidget *>(QStringLiteral("grddbvCallFromRoom"));
    deposits->setFocus();
    // Both panels answer to Alt+O, so the key alone does not decide; the panel that has the focus
    // does. The same key is sent to each grid in turn.
    QTest::keyClick(deposits, Qt::Key_O, Qt::AltModifier);
    QCOMPARE(done, QStringList{QStringLiteral("存酒")});
    calls->setFocus();
    QTest::keyClick(calls, Qt::Key_O, Qt::AltModifier);
    QCOMPARE(done, (QStringList{QStringLiteral("存酒"), QStringLiteral("取酒")}));
    // Alt+X on the deposit panel asks about cancelling a deposit, not a request.
    t.prompter.answer(AnswerNo);
    deposits->setFocus();
    QTest::keyClick(deposits, Qt::Key_X, Qt::AltModifier);
    // Exactly one question, and the one about deposits, although the request queue has rows that
    // could be cancelled too.
    QCOMPARE(t.prompter.texts(), QStringList{QStringLiteral("是否确认取消存酒?")});
}

void TestMainWindow::qtButtonsSpeakChinese()
{
    // The translations go to the application object, since the standard buttons take their texts
    // from there and not from the dialog they sit in.
    QVERIFY(InstallChineseTranslations(*qApp));
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes | QDialogButtonBox::No
                         | QDialogButtonBox::Save);
    // Some carry their key after the word: "是(&Y)".
    auto word = [&](QDialogButtonBox::StandardButton b) { return box.button(b)->text().section(u'(', 0, 0); };
    QCOMPARE(word(QDialogButtonBox::Ok), QStringLiteral("确定"));
    QCOMPARE(word(QDialogButtonBox::Cancel), QStringLiteral("取消"));
    QCOMPARE(word(QDialogButtonBox::Yes), QStringLiteral("是"));
    QCOMPARE(word(QDialogButtonBox::No), QStringLiteral("否"));
    QCOMPARE(word(QDialogButtonBox::Save), QStringLiteral("保存"));
}

void TestMainWindow::cardsGoToTheScreenInFront()
{
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t));
    TestModalRunner runner;
    TfrmMain main(t.sys, t.services, runner, nullptr, QStringLiteral("BAR-PC1"));
    main.show();
    QVERIFY(!main.deliverCard(QStringLiteral("0001234567"))); // nothing in front takes cards

    // Both screens are open and both take cards; only the active one may get it. The other must
    // stay empty, or a card would act twice.
    CardScreen back, front;
    back.show();
    front.show();
    front.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&front));
    QVERIFY(main.deliverCard(QStringLiteral("0001234567")));
    QCOMPARE(front.cards, QStringList{"0001234567"});
    QVERIFY(back.cards.isEmpty());

    // A borrowing screen takes nothing while an authorization is open.
    CardScreen borrowing(true);
    borrowing.show();
    borrowing.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&borrowing));
    TfrmSelectAuthorizeClerk authorization(t.sys, t.services.pickers, runner, {25, {}, {}, {}, 0},
                                           QStringLiteral("BAR-PC1"));
    // The authorization is open but the borrowing screen is brought to the front again. Being in
    // front is then not enough: the screen yields, and the card goes to neither of the two. Hiding
    // the authorization frees it for the same card.
    authorization.show();
    borrowing.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&borrowing));
    QVERIFY(!main.deliverCard(QStringLiteral("0003101001")));
    QVERIFY(borrowing.cards.isEmpty());
    authorization.hide();
    QVERIFY(main.deliverCard(QStringLiteral("0003101001")));
    QCOMPARE(borrowing.cards, QStringList{"0003101001"});
}

// A manager's card swiped for an authorization or a waiver stays on the
// reader while the dialog closes: the screen behind it, now in front, does
// not take it too (the ledger would switch to the manager, the retrieval
// name the manager as its clerk). Taken off and swiped again, it is a new
// swipe.
void TestMainWindow::oneSwipeGoesToOneScreen()
{
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t));
    TestModalRunner runner;
    TfrmMain main(t.sys, t.services, runner, nullptr, QStringLiteral("BAR-PC1"));
    main.show();
    CardScreen behind;
    behind.show();
    {
        // The inner block ends the dialog's life, as closing it would, while no empty reading has
        // come from the reader yet.
        CardScreen dialog;
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // cardRead() takes what the reader reports at each poll, an empty string when no card lies
        // there, and remembers the last card. It returns true only when a screen took the card.
        QVERIFY(main.cardRead(QStringLiteral("0003101001")));
        QCOMPARE(dialog.cards, QStringList{"0003101001"});
    }
    behind.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&behind));
    // The reader goes on reporting the same card. These readings belong to the swipe the dialog
    // already took, so the screen behind gets nothing.
    for (int tick = 0; tick < 3; ++tick)
        QVERIFY(!main.cardRead(QStringLiteral("0003101001")));
    QVERIFY(behind.cards.isEmpty());
    QVERIFY(!main.cardRead(QString())); // taken off the reader
    QVERIFY(main.cardRead(QStringLiteral("0003101001")));
    QCOMPARE(behind.cards, QStringList{"0003101001"});
    // Another card is a new swipe at once.
    QVERIFY(main.cardRead(QStringLiteral("0009000001")));
    QCOMPARE(behind.cards.last(), QStringLiteral("0009000001"));
}

// A card laid on the reader while the main window is in front (the guest's,
// left there) is no swipe for the retrieval a room's request opens next:
// that screen would call it a clerk's card "你的卡未经授权!".
void TestMainWindow::aCardLyingThereIsNoSwipeForTheNextScreen()
{
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t));
    TestModalRunner runner;
    TfrmMain main(t.sys, t.services, runner, nullptr, QStringLiteral("BAR-PC1"));
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    // Nobody takes this card, yet the reading has to be remembered: it makes the later readings of
    // the same card count as old ones and not as a swipe.
    QVERIFY(!main.cardRead(QStringLiteral("0000000013")));
    CardScreen opened;
    opened.show();
    opened.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&opened));
    for (int tick = 0; tick < 3; ++tick)
        QVERIFY(!main.cardRead(QStringLiteral("0000000013")));
    QVERIFY(opened.cards.isEmpty());
    // The empty reading ends the old swipe. Only then does the same number count as new and reach
    // the screen in front.
    QVERIFY(!main.cardRead(QString()));
    QVERIFY(main.cardRead(QStringLiteral("0000000013")));
    QCOMPARE(opened.cards, QStringList{"0000000013"});
}

// Not a check: with STOREWINE_SCREENSHOT set, the test fixture's
// window after login is saved there as a picture.
void TestMainWindow::screenshot()
{
    const QString path = qEnvironmentVariable("STOREWINE_SCREENSHOT");
    if (path.isEmpty())
        QSKIP("STOREWINE_SCREENSHOT is not set");
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t));
    siteTexts(t);
    TestModalRunner runner;
    runner.setHandler(loginAs(0, QStringLiteral("1")));
    TfrmMain main(t.sys, t.services, runner, nullptr, QStringLiteral("BAR-PC1"));
    QVERIFY(main.StartSession());
    main.tickDeposits();
    // Waits until the window is really on the screen, then a little longer so that painting and
    // pending events are done before it is grabbed.
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QTest::qWait(300);
    QVERIFY(main.grab().save(path));
}

// What each button of the ribbon opens: a screen's class, or what the
// window does.
const char *const kRibbonRows[][2] = {
    {"btnCunQuJiu", "sw::TfrmStoreWineIn"},
    {"btnCunJiuChongGong", "sw::TfrmTurnedStoreWine"},
    {"btnChainTransfer", "sw::TfrmStoreWineTransfer"},
    {"btnCunJiuHuiZong", "sw::TfrmQueryStoreWineTotal"},
    {"btnCunJiuMingXi", "sw::TfrmQueryStoreWineDetail"},
    {"btnPrintReport", "sw::TfrmNPrintReport"},
    {"btnQueryTurnedStoreWine", "sw::TfrmQueryTurnedStoreWine"},
    {"btnDashboard", "the dashboard"},
    {"btnModifyPassWord", "sw::TfrmChangePass"},
    {"dxbtnReLogin", "sw::TfrmLogin"},
    {"dxbtnExit", "closed"},
    {"btnJieJiuSet", "sw::TfrmJieJiuDetailSet"},
    {"btnJieJiuRights", "sw::TfrmJieJiuRights"},
    {"btnJieJiuGuanLi", "sw::TfrmJieJiuDetail"},
    {"btnQueryJieJiu", "sw::TfrmJieJiuQueryDetail"},
};

// One row per button, named after it so that a failure says which button it was. The extra row
// with two empty strings makes the test compare the whole list instead of clicking.
void TestMainWindow::everyRibbonButtonOpens_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("opens");
    for (const auto &[button, opens] : kRibbonRows)
        QTest::newRow(button) << QString::fromLatin1(button) << QString::fromLatin1(opens);
    // A button the rows do not name fails here, so a new button comes with
    // its row.
    QTest::newRow("every button named") << QString() << QString();
}

void TestMainWindow::everyRibbonButtonOpens()
{
    QFETCH(QString, button);
    QFETCH(QString, opens);
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t));
    TestModalRunner runner;
    TfrmMain main(t.sys, t.services, runner, nullptr, QStringLiteral("BAR-PC1"));
    // Operator 001 has every right, so each button is enabled. The handler stays set during the
    // click: it rejects the screens that open, and for dxbtnReLogin it logs in again.
    runner.setHandler(loginAs(0, QStringLiteral("1")));
    QVERIFY(main.StartSession());
    main.show();
    if (button.isEmpty()) {
        QStringList shown, named;
        for (const QToolButton *b :
             main.findChild<QTabWidget *>(QStringLiteral("ribbon"))->findChildren<QToolButton *>())
            if (qobject_cast<QGroupBox *>(b->parentWidget())) // not the tabs' own scroll buttons
                shown << b->objectName();
        for (const auto &row : kRibbonRows)
            named << QString::fromLatin1(row[0]);
        shown.sort();
        named.sort();
        // Compared as sorted lists, so the order in the ribbon does not matter, but a button
        // without a row, a row without a button and a name given twice all fail.
        QCOMPARE(shown, named);
        return;
    }
    auto *b = main.findChild<QToolButton *>(button);
    QVERIFY(b && b->isEnabled());
    // Forgets the login from StartSession, so the list holds only what the click opens.
    runner.clearOpened();
    b->click();
    if (opens == QLatin1String("the dashboard")) {
        // The dashboard is a dock inside the window and not a dialog, so it has to become visible
        // while the runner records nothing.
        QVERIFY(main.findChild<QDockWidget *>(QStringLiteral("dockDashboard"))->isVisible());
        QVERIFY(runner.opened().isEmpty());
    } else if (opens == QLatin1String("closed")) {
        QVERIFY(!main.isVisible());
    } else {
        // The whole list is compared: the button must open this one screen and no second dialog
        // before or after it.
        QCOMPARE(runner.opened(), QStringList{opens});
    }
}

// Creates the QApplication that the widgets and qApp need, then runs the test class. The moc
// include belongs after it because the class with Q_OBJECT is defined in this source and not in a
// header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
