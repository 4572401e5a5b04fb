/*
 * Checks how a deposit waiting in StoredWine_Tmp is confirmed at the bar and becomes rows in
 * StoredWine. The service tests work without a screen: venue() and submit() seed the tables,
 * request() loads the lines into a DepositConfirmation::Request, the test may alter that request
 * as staff would, and confirm() does the writing. The last two tests put the TfrmSaveStoreWineTmp
 * dialog on top, with its photo coming over HTTP from a server process or from a socket that never
 * replies. Results are mostly checked by counting rows, which shows what was written and what was
 * not.
 */
#include "deposit/DepositConfirmation.h"
#include "deposit/SaveStoreWineTmpfrm.h"
#include "reports/DefaultDesigns.h"
#include "session/MemberLookup.h"

#include "support/MainServerProcess.h"
#include "support/PdfText.h"
#include "support/Screenshot.h"
#include "support/TestModalRunner.h"
#include "support/TestSysset.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTcpServer>
#include <QTest>

using namespace sw;
using namespace sw::test;

namespace {

// Card 0000001 of a WeChat guest; staff 3002 杨帆 (card S-2) took the
// deposits in the rooms, 3001 陈静 (card S-1) is another.
bool venue(TestSysset &t)
{
    // The end dates in the tests are written by hand to fit these limits: 2026-12-13 plus 90 days
    // is 2027-03-13 for 10001, and plus 3 days is 2026-12-16 for an opened 10002.
    return t.db.insert(
               QStringLiteral("Food"),
               {{{"FD_No", "10001"}, {"FD_Name", "芝华士12年"}, {"FD_CanStore", 1}, {"FD_StoreLimitDays", 90}},
                {{"FD_No", "10002"}, {"FD_Name", "拉菲传奇"}, {"FD_CanStore", 1}, {"FD_StoreLimitDaysOfOpened", 3}}})
        && t.db.insert(QStringLiteral("StoredWineMain"),
                       {{{"SWM_No", "0000001"},
                         {"SWM_GuestName", "孙先生"},
                         {"SWM_TelNo", "13900000001"},
                         {"SWM_WXUserID", "o-wx-1"}}})
        && t.db.insert(QStringLiteral("Clerk"),
                       {{{"C_No", "3001"}, {"C_Name", "陈静"}, {"C_CardNo", "S-1"}},
                        {{"C_No", "3002"}, {"C_Name", "杨帆"}, {"C_CardNo", "S-2"}}})
        && t.db.insert(QStringLiteral("WX_MsgTemplate"), {{{"WMT_ID", "T1"}, {"WMT_TemplateType", "cunjiu"}}})
        && t.db.insert(QStringLiteral("Sys_SysInfo"), {{{"SI_CS_ID", "CS9"}, {"SI_CS_Name", "星河"}}});
}

// A submitted deposit of n lines; group 0 for a lone line.
bool submit(TestSysset &t, int n, int group, const QString &first = QStringLiteral("0000101"),
            const QString &photo = QStringLiteral("wx_p1"))
{
    // Each line takes the next number, padded to seven digits: with first 0000101 and i = 1, 101 +
    // 1 becomes 0000102. The quantities run 1, 2, 3 in the same order.
    QList<Params> rows;
    for (int i = 0; i < n; ++i)
        rows << Params{{"SW_No", QStringLiteral("%1").arg(first.toInt() + i, 7, 10, QLatin1Char('0'))},
                       {"SWM_No", "0000001"},
                       {"SW_TelNo", "13900000001"},
                       {"FD_No", "10001"},
                       {"SW_FoodName", "芝华士12年"},
                       {"SW_Quantity", 1 + i},
                       {"SW_StoreDate", "2026-12-13"},
                       {"SW_StoreTime", QDateTime(QDate(2026, 12, 13), QTime(20, 30))},
                       {"SW_StoreClerkNo", "3002"},
                       {"SW_StoreClerk", "杨帆"},
                       {"SW_StoreRoomNo", "V08"},
                       {"SW_EndDate", "2027-03-13"},
                       {"SW_FoodImageURL", photo},
                       {"SW_InputGroupID", group}};
    return t.db.insert(QStringLiteral("StoredWine_Tmp"), rows);
}

// Builds the request that is handed to confirm(). A group above 0 brings in all its lines; lone
// lines share group 0, so there rowId picks the one that is meant. In a fresh table the ids follow
// the order of submission, starting at 1. The result of load() goes to *loaded, which must not be
// null.
DepositConfirmation::Request request(TestSysset &t, DepositConfirmation &service, int group, qint64 rowId, bool *loaded)
{
    DepositConfirmation::Request r;
    r.session = t.sys.session();
    r.loadedGroup = group;
    r.spareMonad = QStringLiteral("CM");
    r.logDir = t.db.dir();
    *loaded = service.load(group, rowId, &r.header, &r.lines);
    return r;
}

// Runs a query that gives a single whole number. toInt() turns NULL into 0, so a result of 0 does
// not prove that a row exists; groupRule() therefore counts the rows as well.
int one(TestSysset &t, const QString &sql)
{
    return t.db.db().scalar(sql).toInt();
}

} // namespace

class TestConfirm : public QObject
{
    Q_OBJECT

private slots:
    void groupRule_data();
    void groupRule();
    void deletedLineNeverArrives_data()
    {
        // One row per engine is all these tests need. groupRule_data() builds its rows itself
        // because it has more columns to fill.
        addEngineColumn();
        addEngineRows();
    }
    void deletedLineNeverArrives();
    void confirmedTwiceWritesNothingMore_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void confirmedTwiceWritesNothingMore();
    void billNumbersRestartEachDay_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void billNumbersRestartEachDay();
    void photoName_data();
    void photoName();
    void screenShowsThePhotoAndWantsTheDepositor_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void screenShowsThePhotoAndWantsTheDepositor();
    void slowPhotoServerDoesNotHoldTheScreen_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void slowPhotoServerDoesNotHoldTheScreen();
};

void TestConfirm::groupRule_data()
{
    addEngineColumn();
    QTest::addColumn<int>("submitted");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("added");
    QTest::addColumn<QString>("expected"); // "0", "kept" or "new"
    // Crosses each engine with the three cases; the engine's name in the row name keeps the rows
    // apart. The values follow the columns: engine, lines submitted, group, lines added at the
    // bar, expected group.
    for (Engine e : testEngines()) {
        const QByteArray n = engineName(e).toLatin1();
        QTest::addRow("%s one line", n.constData()) << e << 1 << 0 << 0 << "0";
        QTest::addRow("%s three lines", n.constData()) << e << 3 << 7 << 0 << "kept";
        QTest::addRow("%s one line made two", n.constData()) << e << 1 << 0 << 1 << "new";
    }
}

// One line is group 0; a group keeps its number; a lone line extended at the
// bar draws one. Every line reaches StoredWine with its bill number and is
// marked confirmed.
void TestConfirm::groupRule()
{
    SW_ENGINE_SYS(t);
    QFETCH(int, submitted);
    QFETCH(int, group);
    QFETCH(int, added);
    QFETCH(QString, expected);
    QVERIFY(venue(t));
    QVERIFY(submit(t, submitted, group));
    DepositConfirmation service(t.sys.acZuVor(), t.sys.clock());
    bool loaded = false;
    auto r = request(t, service, group, 1, &loaded);
    QVERIFY(loaded);
    QCOMPARE(r.lines.size(), submitted);
    // The header carries the staff member who took the deposit, here SW_StoreClerkNo of the
    // submitted lines.
    QCOMPARE(r.header.staffNo, QStringLiteral("3002"));
    // Acts as a line keyed in at the bar, an opened bottle that has no row in StoredWine_Tmp yet.
    // Its number is clear of those from submit(), which start at 0000101, but it is fixed, so
    // added cannot go above 1 without a duplicate.
    for (int i = 0; i < added; ++i) {
        SubmittedLine l;
        l.wineNo = QStringLiteral("0000201");
        l.foodNo = QStringLiteral("10002");
        l.foodName = QStringLiteral("拉菲传奇");
        l.opened = true;
        l.remainder = 0.5;
        l.endDate = QStringLiteral("2026-12-16");
        r.lines << l;
    }
    const auto out = service.confirm(r);
    QVERIFY2(out.ok, qPrintable(out.failure.text()));
    const int lines = submitted + added;
    QCOMPARE(t.db.count(QStringLiteral("StoredWine")), lines);
    // The added line counts here too: one submitted and one added must give 2 confirmed rows, so
    // confirm() also writes a StoredWine_Tmp row for a line that was never submitted.
    QCOMPARE(
        t.db.count(QStringLiteral("StoredWine_Tmp"), QStringLiteral("SW_ConfirmFlag=1 AND SW_ConfrmOperater='管理员'")),
        lines);
    // A maximum alone could hide a line with another group, so the next check wants exactly one
    // distinct value over all rows.
    const int stored = one(t, QStringLiteral("SELECT MAX(SW_InputGroupID) FROM StoredWine"));
    QCOMPARE(one(t, QStringLiteral("SELECT COUNT(DISTINCT SW_InputGroupID) FROM StoredWine")), 1);
    // For "new" only a number above 0 is asked for, not a certain value. Whatever was stored,
    // out.group has to report the same number.
    if (expected == QLatin1String("0"))
        QCOMPARE(stored, 0);
    else if (expected == QLatin1String("kept"))
        QCOMPARE(stored, 7);
    else
        QVERIFY(stored > 0);
    QCOMPARE(out.group, stored);
    // The added line named neither clerk nor room, yet it must be stored with 杨帆 and V08 like the
    // rest, so these come from the submission and not from the single line.
    QCOMPARE(t.db.count(QStringLiteral("StoredWine"),
                        QStringLiteral("SW_StorePrintSetNo='01' AND SW_InputClerk='管理员' AND SW_BillNo>0 "
                                       "AND SW_StoreClerk='杨帆' AND SW_StoreRoomNo='V08'")),
             lines);
    // One WeChat notice is written per line, not per group: three lines give three rows.
    QCOMPARE(t.db.count(QStringLiteral("WX_Msg")), lines);
    QCOMPARE(t.db.count(QStringLiteral("MobileMsgs")), 0); // this screen sends no SMS
}

// A line removed at the bar leaves the request and never reaches the stored
// wine; the others do.
void TestConfirm::deletedLineNeverArrives()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    QVERIFY(submit(t, 3, 7));
    DepositConfirmation service(t.sys.acZuVor(), t.sys.clock());
    bool loaded = false;
    auto r = request(t, service, 7, 1, &loaded);
    // takeAt(1) takes the second line, 0000102, out of the request, and its number goes into
    // deleted, which names the waiting row to remove.
    r.deleted << r.lines.takeAt(1).wineNo;
    QVERIFY(service.confirm(r).ok);
    // The waiting row is deleted and not just marked, so 2 of the 3 are left.
    QCOMPARE(t.db.count(QStringLiteral("StoredWine_Tmp")), 2);
    QCOMPARE(t.db.count(QStringLiteral("StoredWine_Tmp"), QStringLiteral("SW_No='0000102'")), 0);
    QCOMPARE(t.db.count(QStringLiteral("StoredWine"), QStringLiteral("SW_No='0000102'")), 0);
    QCOMPARE(t.db.count(QStringLiteral("StoredWine")), 2);
}

// A line already in the stored wine (confirmed before, or by another PC)
// stops the confirmation before anything is written: the other lines stay
// waiting, no notice goes out, no bill number is used.
void TestConfirm::confirmedTwiceWritesNothingMore()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    QVERIFY(submit(t, 2, 7));
    // Only the second line is stored already. The first, 0000101, is still good, so a check made
    // line by line while writing would store it before meeting the conflict, and the counts below
    // would show that.
    QVERIFY(t.db.insert(QStringLiteral("StoredWine"), {{{"SW_No", "0000102"}, {"SWM_No", "0000001"}}}));
    DepositConfirmation service(t.sys.acZuVor(), t.sys.clock());
    bool loaded = false;
    auto r = request(t, service, 7, 1, &loaded);
    auto out = service.confirm(r);
    QVERIFY(!out.ok);
    QCOMPARE(out.failure.text(), QStringLiteral("已执行过存酒操作!"));
    QCOMPARE(t.db.count(QStringLiteral("StoredWine")), 1);
    QCOMPARE(t.db.count(QStringLiteral("StoredWine_Tmp"), QStringLiteral("SW_ConfirmFlag=0")), 2);
    QCOMPARE(t.db.count(QStringLiteral("WX_Msg")), 0);
    QCOMPARE(t.db.count(QStringLiteral("AutoSerialNo_BillNo")), 0);

    // With the conflict gone the same request goes through, so the refusal left nothing that
    // blocks it. Confirming once more is refused, and both counts stay at 2.
    QVERIFY(t.db.db().exec(QStringLiteral("DELETE FROM StoredWine")));
    QVERIFY(service.confirm(r).ok);
    out = service.confirm(r);
    QCOMPARE(out.failure.text(), QStringLiteral("已执行过存酒操作!"));
    QCOMPARE(t.db.count(QStringLiteral("StoredWine")), 2);
    QCOMPARE(t.db.count(QStringLiteral("WX_Msg")), 2);
}

// The bill numbers count per bar and business day from 1.
void TestConfirm::billNumbersRestartEachDay()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    QVERIFY(submit(t, 2, 7));
    // Submitted after the two lines of group 7, this lone line has row id 3, which is how it is
    // loaded further down.
    QVERIFY(submit(t, 1, 0, QStringLiteral("0000301")));
    DepositConfirmation service(t.sys.acZuVor(), t.sys.clock());
    bool loaded = false;
    auto r = request(t, service, 7, 1, &loaded);
    QVERIFY(service.confirm(r).ok);
    // Each line draws a number of its own, so two lines end at 2. The number is also copied to the
    // waiting row, as SW_ConfirmBillNo.
    QCOMPARE(one(t, QStringLiteral("SELECT MAX(SW_BillNo) FROM StoredWine")), 2);
    QCOMPARE(one(t, QStringLiteral("SELECT SW_ConfirmBillNo FROM StoredWine_Tmp WHERE SW_No='0000102'")), 2);
    auto next = request(t, service, 0, 3, &loaded);
    QCOMPARE(next.lines.size(), 1);
    // Moves this confirmation alone to the next business day. On the first day's count the line
    // would have drawn 3.
    next.session.businessDate = QStringLiteral("2026-12-14");
    QVERIFY(service.confirm(next).ok);
    QCOMPARE(one(t, QStringLiteral("SELECT SW_BillNo FROM StoredWine WHERE SW_No='0000301'")), 1);
}

void TestConfirm::photoName_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("query");
    // The file name is the part between the first underscore and the next, and .jpg is added when
    // it has no extension: abc_p1 gives p1.jpg, while abc_p1.png stays p1.png.
    QTest::newRow("no extension") << "abc_p1"
                                  << "p1.jpg"
                                  << "Flag=12&id=StoreWineImage/p1.jpg";
    QTest::newRow("png") << "abc_p1.png"
                         << "p1.png"
                         << "Flag=12&id=StoreWineImage/p1.png";
    // Without an underscore there is no second part, so the name is empty and the test ends before
    // it builds a URL.
    QTest::newRow("no underscore") << "abcp1"
                                   << ""
                                   << "";
    QTest::newRow("second part only") << "a_b_c"
                                      << "b.jpg"
                                      << "Flag=12&id=StoreWineImage/b.jpg";
    // A guest's text stays one value of the query.
    QTest::newRow("hostile") << "x_a&Flag=1#b"
                             << "a&Flag=1#b.jpg"
                             << "Flag=12&id=StoreWineImage/a%26Flag%3D1%23b.jpg";
}

void TestConfirm::photoName()
{
    QFETCH(QString, reference);
    QFETCH(QString, file);
    QFETCH(QString, query);
    QCOMPARE(DepositConfirmation::photoFileName(reference), file);
    if (file.isEmpty())
        return;
    // A server given as "." means this machine and becomes localhost. The last check shows that a
    // numeric address is passed on unchanged.
    const QUrl url = DepositConfirmation::photoUrl(QStringLiteral("."), 8080, file);
    QCOMPARE(url.host(), QStringLiteral("localhost"));
    QCOMPARE(url.port(), 8080);
    QCOMPARE(url.path(), QStringLiteral("/GetPhoto.aspx"));
    // Compared in fully encoded form, where the hostile row matters: &, = and # have to come out
    // as %26, %3D and %23. Left bare, the & would end the value and make Flag=1 a second
    // parameter.
    QCOMPARE(url.query(QUrl::FullyEncoded), query);
    QCOMPARE(DepositConfirmation::photoUrl(QStringLiteral("127.0.0.5"), 80, file).host(), QStringLiteral("127.0.0.5"));
}

// The screen on the main server's photo, with the depositing staff member's
// card wanted: someone else's card is refused, the right one confirms and
// the slip prints.
void TestConfirm::screenShowsThePhotoAndWantsTheDepositor()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    // Slips go to a folder, so that the end of the test can count them and read their text.
    t.printToFolder();
    QString error;
    QVERIFY(installDefaultDesigns(t.db.db(), &error));
    QVERIFY(submit(t, 2, 7));
    QDir photos(t.db.dir());
    QVERIFY(photos.mkpath(QStringLiteral("photos")));
    QImage bottle(120, 90, QImage::Format_RGB32);
    bottle.fill(Qt::darkRed);
    // The file has to be called p1.jpg, because submit() stores the reference wx_p1 and
    // photoFileName() turns that into p1.jpg.
    QVERIFY(bottle.save(photos.filePath(QStringLiteral("photos/p1.jpg")), "JPEG"));
    MainServerProcess server;
    // The server has to be running before its port is read, and the address and port have to be
    // set before Load(), which starts fetching the photo.
    QVERIFY2(server.start({QStringLiteral("--photos"), photos.filePath(QStringLiteral("photos"))}, &error),
             qPrintable(error));
    t.sys.mainServerIp = QStringLiteral("127.0.0.1");
    SysConf conf = t.sys.conf();
    conf.photoPort = server.httpPort();
    t.sys.setConf(conf);
    t.sys.acZuVor().open();
    // Turns on the demand for the depositor's card; both refusals below depend on it.
    t.sys.params.wxConfirmNeedsStaffCard = 1;

    TestModalRunner runner;
    NetworkHttpGetter http;
    TfrmSaveStoreWineTmp screen(t.sys, t.services.pickers, t.services.confirmation, t.services.deposit, runner, http);
    // The spy is connected before Load(), so a photo that comes early is still recorded.
    QSignalSpy arrived(&screen, &TfrmSaveStoreWineTmp::photoArrived);
    QVERIFY(screen.Load(7, 1));
    QCOMPARE(screen.findChild<QAbstractItemView *>(QStringLiteral("dbgrdhDanJuMingXi"))->model()->rowCount(), 2);
    QCOMPARE(screen.findChild<QLineEdit *>(QStringLiteral("edtGuestName"))->text(), QStringLiteral("孙先生"));
    // wait() runs the event loop until a new signal comes, for at most 5 seconds. The lines and
    // the guest's name were checked before it, so they do not depend on the photo.
    QVERIFY(arrived.wait(5000));
    QVERIFY(screen.hasPhoto());

    auto *ok = screen.findChild<QPushButton *>(QStringLiteral("btnOk"));
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(t.prompter.texts().last(), QStringLiteral("请刷存酒员工的卡!"));
    // The swipe of 陈静's card is taken without complaint. Whether it is the depositor's card is
    // decided when btnOk is pressed.
    QVERIFY(screen.acceptCard(QStringLiteral("S-1")));
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(t.prompter.texts().last(), QStringLiteral("必须存酒人自己来刷卡确认!"));
    // Neither refusal may write anything, so the stored wine is still empty after two clicks.
    QCOMPARE(t.db.count(QStringLiteral("StoredWine")), 0);
    // The second swipe replaces the first card, so a wrong card does not force the screen to be
    // reopened.
    QVERIFY(screen.acceptCard(QStringLiteral("S-2")));
    QVERIFY(fitsTheBar(screen));
    saveScreenshot(screen, QStringLiteral("TfrmSaveStoreWineTmp"));
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(screen.result(), int(QDialog::Accepted));
    // The name belonging to the swiped card is recorded on both waiting rows, in a column separate
    // from the operator's.
    QCOMPARE(t.db.count(QStringLiteral("StoredWine_Tmp"), QStringLiteral("SW_ConfirmStoreClerk='杨帆'")), 2);
    // One slip names both bottles of the group.
    QCOMPARE(t.slips->written().size(), 1);
    const QString slip = pdfText(t.slips->written().first());
    QVERIFY2(slip.contains(QStringLiteral("0000101")) && slip.contains(QStringLiteral("0000102")), qPrintable(slip));
}

// A photo server that never answers: the screen is ready at once and works
// without the picture.
void TestConfirm::slowPhotoServerDoesNotHoldTheScreen()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    QVERIFY(submit(t, 1, 0));
    QTcpServer silent; // accepts and never replies
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    t.sys.mainServerIp = QStringLiteral("127.0.0.1");
    SysConf conf = t.sys.conf();
    // The submitted line still has the reference wx_p1, so there is a photo to ask for, and the
    // request goes to the silent server.
    conf.photoPort = silent.serverPort();
    t.sys.setConf(conf);
    t.sys.acZuVor().open();
    TestModalRunner runner;
    NetworkHttpGetter http;
    TfrmSaveStoreWineTmp screen(t.sys, t.services.pickers, t.services.confirmation, t.services.deposit, runner, http);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(screen.Load(0, 1));
    // Load() has to return within a second although no reply will come, so the photo must be
    // fetched in the background and not waited for.
    QVERIFY(clock.elapsed() < 1000);
    // Shows that the screen really aimed at the silent server. Without this check a screen that
    // asked for no photo would pass as well.
    QCOMPARE(screen.photoUrl().port(), int(silent.serverPort()));
    QVERIFY(!screen.hasPhoto());
    // The line can still be corrected and confirmed.
    screen.findChild<QSpinBox *>(QStringLiteral("nedtQuantity"))->setValue(3);
    // btnBaoCunMingxi puts the corrected quantity into the line, and btnOk then confirms it. The
    // line was submitted with quantity 1, so the 3 found in StoredWine can only come from this
    // edit.
    QTest::mouseClick(screen.findChild<QPushButton *>(QStringLiteral("btnBaoCunMingxi")), Qt::LeftButton);
    QTest::mouseClick(screen.findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
    // No card is swiped here, since this test does not turn wxConfirmNeedsStaffCard on.
    QCOMPARE(screen.result(), int(QDialog::Accepted));
    QCOMPARE(t.db.count(QStringLiteral("StoredWine"), QStringLiteral("SW_Quantity=3")), 1);
}

// As the class with Q_OBJECT is declared in this .cpp file, its moc output is included here and
// not compiled on its own.
QTEST_MAIN(TestConfirm)
#include "tst_confirm.moc"
