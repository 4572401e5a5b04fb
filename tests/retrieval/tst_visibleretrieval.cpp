/*
 * Gives back a whole card at a room, where each whole bottle is taken, kept for a new card, or
 * exchanged for drinks billed to the room. The tests work on two levels. Some drive
 * VisibleRetrieval directly: load() fills a Setup, the test sets counts and chosen drinks on it,
 * and confirmProblem() or write() receives the lists. Others go through the real screen with
 * retrieveOnScreen(), where a scripted runner answers the dialogs. retrievalVenue() has to seed
 * the database before either, and the printer tests compare the card's face with the rows to show
 * which changed first.
 */
#include "retrieval/SmallResumeStoreWinefrm.h"
#include "retrieval/SmallStoreWineXuCunfrm.h"
#include "retrieval/VisibleRetrieval.h"
#include "session/MemberLookup.h"
#include "storedwine/CardHandOut.h"
#include "ui/Failures.h"

#include "support/CountingCardPrinter.h"
#include "support/EnterKeys.h"
#include "support/RetrievalVenue.h"
#include "support/Screenshot.h"
#include "support/TestModalRunner.h"
#include "support/TestSysset.h"

#include <QTest>

using namespace sw;
using namespace sw::test;

namespace {

// Carries the state handed from step to step: the card's lines with their counts, the drinks
// chosen for billing, and the drinks on offer. Pointers from offeredDrink() lead into the offered
// list, so they hold only while that list is unchanged.
struct Setup
{
    QList<CardRetrievalLine> lines;
    QList<ExchangeDrink> chosen, offered;
};

// Lines are loaded before the scheme is applied, because the scheme sets prices on them. Requiring
// exactly two lines lets the tests index lines[0], the whole bottles of A1, without a further
// check.
bool load(VisibleRetrieval &r, const QString &scheme, Setup *s)
{
    return r.loadLines(QStringLiteral("0000501"), QStringLiteral("2026-12-13"), &s->lines) && s->lines.size() == 2
        && r.applyScheme(scheme, &s->lines, &s->chosen, &s->offered);
}

// Nobody answers: no member extension from the WeChat service.
class NoHttp : public HttpGetter
{
public:
    bool get(const QUrl &, int, QByteArray *) override { return false; }
};

// Card 0000501 at room V01 through the retrieval screen: one bottle
// exchanged, kept ones onto a new card (whose screen saves or is cancelled),
// colas billed to the room. The screen's result.
int retrieveOnScreen(TestSysset &t, int kept, int colas, bool continuedSaves, const QString &screenshot = {})
{
    TestModalRunner runner;
    // Stands in for the user at each dialog the screen opens. The continued storage screen is
    // saved or rejected as the test asks; any other dialog is left alone and hands back its
    // current result, which for an unfinished QDialog is Rejected.
    runner.setHandler([&](QDialog &d) {
        if (auto *next = qobject_cast<TfrmSmallStoreWineXuCun *>(&d)) {
            if (continuedSaves)
                next->save();
            else
                next->reject();
        }
        return d.result();
    });
    NoHttp http;
    TfrmSmallResumeStoreWine screen(t.sys, t.services.pickers, t.services.visibleRetrieval, t.services.visibleDeposit,
                                    runner, http);
    // The card is loaded before the room is chosen. A failure in either gives -1, which is neither
    // Accepted nor Rejected and so can be told from a cancelled screen.
    if (screen.Load(QStringLiteral("0000501")) != Lookup::Found || !screen.chooseRoom(QStringLiteral("V01")))
        return -1;
    screen.setCounts(0, kept, 1);
    screen.addDrink(QStringLiteral("30001"), colas);
    if (!screenshot.isEmpty()) {
        SW_CHECK_FITS(screen);
        saveScreenshot(screen, screenshot);
    }
    // No dialog loop is running for the screen itself. confirm() is called directly and the
    // outcome is read from result() afterwards.
    screen.confirm();
    return screen.result();
}

// Returns a pointer into s.offered, or nullptr when the number is not on offer. addDrink() accepts
// that null and answers with a message, so callers can pass the result straight on.
const ExchangeDrink *offeredDrink(const Setup &s, const char *no)
{
    for (const ExchangeDrink &d : s.offered)
        if (d.no == QLatin1String(no))
            return &d;
    return nullptr;
}

} // namespace

// The slots with a _data() partner run once per row; the others run once. The erase and Enter-key
// tests name SQLite themselves, since they are about the screen and the printer.
class TestVisibleRetrieval : public QObject
{
    Q_OBJECT

private slots:
    void eraseFailureSaysWhatToDo();
    void enterWalksTheRetrieval();
    void loadTellsNotThereFromUnread_data();
    void loadTellsNotThereFromUnread();
    void wholePrice_data();
    void wholePrice();
    void schemes_data();
    void schemes();
    void exchange_data();
    void exchange();
    void counts_data();
    void counts();
    void writes_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void writes();
    void screen_data();
    void screen();
    void cardChangedAfterCommit_data();
    void cardChangedAfterCommit();
};

void TestVisibleRetrieval::wholePrice_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<qint64>("whole");
    // Halves go to the even neighbour, so 2.5 becomes 2 while 3.5 becomes 4. Rounding halves up
    // would give 3 for the first, which is why both are tested. The two values are exact in
    // binary, so they are true ties.
    QTest::newRow("half down to even") << 2.5 << qint64(2);
    QTest::newRow("half up to even") << 3.5 << qint64(4);
    QTest::newRow("below half") << 120.4 << qint64(120);
}

void TestVisibleRetrieval::wholePrice()
{
    QFETCH(double, price);
    QFETCH(qint64, whole);
    QCOMPARE(VisibleRetrieval::wholePrice(price), whole);
}

void TestVisibleRetrieval::schemes_data()
{
    addEngineColumn();
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<qint64>("price");
    for (Engine e : testEngines()) {
        const QByteArray n = engineName(e).toLatin1();
        // Scheme 2 has its own price column and raises the bottle from 100 to 120. In the two
        // refused cases the price stays at 100, as set by scheme 1.
        QTest::addRow("%s scheme 2", n.constData()) << e << "2" << true << qint64(120);
        QTest::addRow("%s no such column", n.constData()) << e << "3" << false << qint64(100);
        // A column name cannot be bound as a query value the way ordinary data can, so text that
        // is not a plain number is expected to be turned down like a scheme without a column.
        QTest::addRow("%s not a number", n.constData()) << e << "1 From Food;--" << false << qint64(100);
    }
}

// The room's scheme names a price column: only an existing one is used.
void TestVisibleRetrieval::schemes()
{
    SW_ENGINE_SYS(t);
    QFETCH(QString, scheme);
    QFETCH(bool, taken);
    QFETCH(qint64, price);
    QVERIFY(retrievalVenue(t.db));
    VisibleRetrieval r(t.sys.acZuVor(), t.sys.clock());
    Setup s;
    // Scheme 1 is applied first to give the lines a known price of 100. A refused scheme
    // afterwards must leave that price standing instead of clearing it.
    QVERIFY(load(r, QStringLiteral("1"), &s));
    QCOMPARE(r.applyScheme(scheme, &s.lines, &s.chosen, &s.offered), taken);
    QCOMPARE(s.lines[0].price, price);
}

void TestVisibleRetrieval::exchange_data()
{
    addEngineColumn();
    QTest::addColumn<QString>("master");
    QTest::addColumn<int>("bottles"); // exchanged
    QTest::addColumn<QString>("drink");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("problem"); // how it begins where the rooms cannot be read
    for (Engine e : testEngines()) {
        const QByteArray n = engineName(e).toLatin1();
        // Two colas at 60 make 120, exactly the worth of the one bottle exchanged, so equality is
        // still allowed.
        QTest::addRow("%s 120 for 120", n.constData()) << e << "M1" << 1 << "30001" << 2 << "";
        QTest::addRow("%s rooms unread", n.constData()) << e << "M1" << 1 << "30001" << 1 << "房台读取失败";
        QTest::addRow("%s 121 for 120", n.constData())
            << e << "M1" << 1 << "30002" << 1 << "用来兑换的饮品的累计金额不应大于兑换存酒的累计金额!";
        // No bottle is exchanged, so the wine is worth 0 and a single cola at 60 already exceeds
        // it. The same message as for 121 against 120 covers this case.
        QTest::addRow("%s drinks without wine", n.constData())
            << e << "M1" << 0 << "30001" << 1 << "用来兑换的饮品的累计金额不应大于兑换存酒的累计金额!";
        QTest::addRow("%s settled room", n.constData())
            << e << "M2" << 1 << "30001" << 1 << "必须是消费中的房台才能兑换存酒,你选的房台无效!";
        QTest::addRow("%s no room", n.constData())
            << e << "" << 1 << "30001" << 1 << "存酒兑换饮品,必须选择有消费的房台!";
        QTest::addRow("%s wine without drinks", n.constData())
            << e << "M1" << 1 << "" << 0 << "存酒:芝华士12年,选择了兑换饮品的方式,但没有选择被兑换的饮品!";
        // The same settled room that is refused above passes here, because a retrieval without
        // exchange bills nothing to it.
        QTest::addRow("%s settled room, plain retrieval", n.constData()) << e << "M2" << 0 << "" << 0 << "";
    }
}

// Scheme 2 prices the bottle 120: drinks worth 120 pass, 121 do not; only a
// room in use may be billed.
void TestVisibleRetrieval::exchange()
{
    SW_ENGINE_SYS(t);
    QFETCH(QString, master);
    QFETCH(int, bottles);
    QFETCH(QString, drink);
    QFETCH(int, count);
    QFETCH(QString, problem);
    QVERIFY(retrievalVenue(t.db));
    VisibleRetrieval r(t.sys.acZuVor(), t.sys.clock());
    Setup s;
    QVERIFY(load(r, QStringLiteral("2"), &s));
    // The count is set on the line directly, without asking changeProblem(), so confirmProblem()
    // is tested with the exact figures of the row.
    s.lines[0].exchanged = bottles;
    if (!drink.isEmpty())
        QCOMPARE(VisibleRetrieval::addDrink(&s.chosen, offeredDrink(s, drink.toLatin1().constData()), count),
                 QString());
    const bool unread = problem.startsWith(QStringLiteral("房台读取失败"));
    // The table is renamed after load() has read what it needs, so only the room lookup in
    // confirmProblem() fails. A read failure must not be reported as a room that is not in use.
    if (unread)
        QVERIFY(execOwn(t.sys.acZuVor(), QStringLiteral("ALTER TABLE Master RENAME TO MasterAway")));
    bool focus = false;
    const QString said = r.confirmProblem(s.lines, s.chosen, master, &focus);
    // Only the beginning is compared for a failed read, since what follows it depends on the
    // database. The other messages have to match in full.
    if (unread)
        QVERIFY2(said.startsWith(problem), qPrintable(said));
    else
        QCOMPARE(said, problem);
    // The flag is expected only when wine was marked for exchange and no drink chosen. The colon
    // matters in this test: the message about the absent room also begins with 存酒, but not with
    // 存酒: and must leave the flag false.
    QCOMPARE(focus, problem.startsWith(QStringLiteral("存酒:")));
}

void TestVisibleRetrieval::counts_data()
{
    QTest::addColumn<int>("kept");
    QTest::addColumn<int>("exchanged");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("taken");
    // Kept and exchanged bottles together may not exceed the line's 3: 2 + 1 uses them up and
    // leaves 0 to take, 2 + 2 is refused, and 0 + 0 leaves all 3. The last column is not looked at
    // for the refused row.
    QTest::newRow("2 + 1 of 3") << 2 << 1 << true << 0;
    QTest::newRow("2 + 2 of 3") << 2 << 2 << false << 0;
    QTest::newRow("none") << 0 << 0 << true << 3;
}

void TestVisibleRetrieval::counts()
{
    QFETCH(int, kept);
    QFETCH(int, exchanged);
    QFETCH(bool, accepted);
    QFETCH(int, taken);
    CardRetrievalLine l;
    l.bottles = 3;
    // The counts are put to changeProblem() before they are stored on the line. taken() is derived
    // from bottles, kept and exchanged, so it makes sense only for counts that passed.
    QCOMPARE(VisibleRetrieval::changeProblem(l, kept, exchanged).isEmpty(), accepted);
    if (accepted) {
        l.kept = kept;
        l.exchanged = exchanged;
        QCOMPARE(l.taken(), taken);
    }
    // The same drink added twice keeps the second count.
    QList<ExchangeDrink> chosen;
    const ExchangeDrink cola{QStringLiteral("30001"), QStringLiteral("可乐"), {}, 60, 0, {}, {}, 0};
    VisibleRetrieval::addDrink(&chosen, &cola, 2);
    VisibleRetrieval::addDrink(&chosen, &cola, 1);
    QCOMPARE(chosen.size(), 1);
    // The second call replaces the count instead of adding to it: 2 followed by 1 gives 1, not 3,
    // and the list still has one entry.
    QCOMPARE(chosen[0].quantity, 1);
    // A null drink means nothing was selected. It and a count of 0 are both answered with a
    // message for the operator.
    QCOMPARE(VisibleRetrieval::addDrink(&chosen, nullptr, 1), QStringLiteral("请先选择想要兑换的酒水项目!"));
    QCOMPARE(VisibleRetrieval::addDrink(&chosen, &cola, 0), QStringLiteral("兑换数量不能为0!"));
}

// One bottle taken, one kept, one exchanged for two colas billed to V01;
// the opened line taken without counts or bar; the bill line's values.
void TestVisibleRetrieval::writes()
{
    SW_ENGINE_SYS(t);
    QVERIFY(retrievalVenue(t.db));
    VisibleRetrieval r(t.sys.acZuVor(), t.sys.clock());
    Setup s;
    QVERIFY(load(r, QStringLiteral("2"), &s));
    // Line A1 holds 3 bottles, so 1 kept and 1 exchanged leave 1 taken. All three counters are
    // thus non-zero and can be checked in one row.
    s.lines[0].kept = 1;
    s.lines[0].exchanged = 1;
    QCOMPARE(VisibleRetrieval::addDrink(&s.chosen, offeredDrink(s, "30001"), 2), QString());
    RetrievalCard card;
    QCOMPARE(r.loadCard(QStringLiteral("0000501"), &card), Lookup::Found);
    Failure failure;
    // Turns the kept bottles into lines for another card. The opened line A2 has none to keep and
    // yields nothing, so one line results. Its end date, 2027-03-13, lies 90 days after the given
    // 2026-12-13.
    const QList<VisibleLine> kept = r.continuedLines(s.lines, {}, QDate(2026, 12, 13), &failure);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept[0].bottles, 1);
    QCOMPARE(kept[0].endDate, QDate(2027, 3, 13));
    // The room's price scheme 2 and its bill M1 are given here by hand; on the screen they come
    // from the chosen room. The write takes clerk, note and bill from this value.
    RetrievalContext c{
        QStringLiteral("张伟"), QStringLiteral("生日"),
        RetrievalRoom{QStringLiteral("V01"), {}, {}, QStringLiteral("2"), QStringLiteral("M1"), QStringLiteral("A")}};
    QVERIFY2(r.write(t.sys.session(), QStringLiteral("0000501"), card, s.lines, s.chosen, c,
                     {true, QStringLiteral("[G]:[CJ]")}, &failure),
             qPrintable(failure.text()));
    // One condition checks the whole row, so the count is 1 only if every column is right at once.
    // The counters add up to the original stock, 1 + 1 + 1 = 3.
    QCOMPARE(t.db.count(QStringLiteral("StoredWine"),
                        QStringLiteral("SW_No='A1' And SW_Resumed=1 And SW_ResumeQuantity=1 And "
                                       "SW_ResumeExchangeQuantity=1 And SW_ResumeContinueQuantity=1 And "
                                       "SW_ResumePrintSetNo='01' And SW_ResumeMasterID='M1'")),
             1);
    QCOMPARE(t.db.count(QStringLiteral("StoredWine"),
                        QStringLiteral("SW_No='A2' And SW_Resumed=1 And SW_ResumeQuantity=0 And "
                                       "SW_ResumeExchangeQuantity=0 And SW_ResumePrintSetNo Is Null")),
             1);
    // With both lines given back the card itself is closed too, under the clerk named in the
    // context.
    QCOMPARE(t.db.count(QStringLiteral("StoredWineMain"),
                        QStringLiteral("SWM_No='0000501' And SWM_Resumed=1 And SWM_ResumeClerk='张伟'")),
             1);
    QSqlQuery q = t.db.db().newQuery();
    QVERIFY(q.exec(QStringLiteral("Select F_PrinterNo,F_Price,F_Quantity,F_InputGroupID,F_CancelCheckOutTimes,"
                                  "F_Note,F_InputLocate,F_Flag,F_SWM_No,F_InputTime,F_OverTime,MT_ID From Folio")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("BA"));
    // F_Price is the price of one drink and not of the line: 60 with a quantity of 2 stands for
    // the 120 that the exchanged bottle is worth.
    QCOMPARE(q.value(1).toDouble(), 60.0);
    QCOMPARE(q.value(2).toInt(), 2);
    QVERIFY(q.value(3).toLongLong() > 0);
    QCOMPARE(q.value(4).toInt(), 2);
    QCOMPARE(q.value(5).toString(), QStringLiteral("存酒兑换"));
    QCOMPARE(q.value(6).toString(), QStringLiteral("存酒"));
    QCOMPARE(q.value(7).toString(), QStringLiteral("S"));
    QCOMPARE(q.value(8).toString(), QStringLiteral("0000501"));
    // The bill line's second time lies half an hour after its input time, compared as a difference
    // so that the actual clock does not matter.
    QCOMPARE(q.value(9).toDateTime().secsTo(q.value(10).toDateTime()), 30 * 60);
    QCOMPARE(q.value(11).toString(), QStringLiteral("M1"));
    // Two colas make one bill line with a quantity of 2, so there must be no second row.
    QVERIFY(!q.next());
    // The cashier's programs test these for empty text.
    QCOMPARE(
        t.db.count(QStringLiteral("Folio"), QStringLiteral("F_AddsName1='' And F_AddsName2='' And F_ParentFoodNo=''")),
        1);
    // Lines are joined with a semicolon. The opened bottle has an empty count and gives its rest
    // as 0.5, while the whole bottle's part has no rest.
    QCOMPARE(t.db.db().scalar(QStringLiteral("SELECT MM_Msg FROM MobileMsgs")).toString(),
             QStringLiteral("孙先生:芝华士12年/数量:1;拉菲传奇/数量:/余量:0.5"));
    // Written twice (another PC, or a second OK): the second write fails
    // whole and leaves no second bill line.
    QVERIFY(!r.write(t.sys.session(), QStringLiteral("0000501"), card, s.lines, s.chosen, c, {}, &failure));
    QCOMPARE(failure.text(), QStringLiteral("存酒:A1 已取过!"));
    QCOMPARE(t.db.count(QStringLiteral("Folio")), 1);
}

void TestVisibleRetrieval::screen_data()
{
    addEngineColumn();
    QTest::addColumn<bool>("keepOne");
    QTest::addColumn<bool>("continued"); // the continued storage screen says OK
    for (Engine e : testEngines()) {
        const QByteArray n = engineName(e).toLatin1();
        // Without a kept bottle the continued storage screen has nothing to do, so the answer
        // prepared for it is simply true.
        QTest::addRow("%s take and exchange", n.constData()) << e << false << true;
        QTest::addRow("%s keep one more", n.constData()) << e << true << true;
        QTest::addRow("%s continued storage cancelled", n.constData()) << e << true << false;
    }
}

// Through the screen: the room's scheme prices the bottle at 120, two colas
// are billed to it; a kept bottle goes onto a new card first, and when that
// screen is cancelled nothing of the retrieval is written.
void TestVisibleRetrieval::screen()
{
    SW_ENGINE_SYS(t);
    QFETCH(bool, keepOne);
    QFETCH(bool, continued);
    QVERIFY(retrievalVenue(t.db));
    t.sys.visibleCardPrinter = 2; // no printing
    t.sys.params.exchangeAuthMode = 0;
    t.sys.params.cardNoAutoMode = 1;
    const int result = retrieveOnScreen(t, keepOne ? 1 : 0, 2, continued, QStringLiteral("TfrmSmallResumeStoreWine"));
    // The answer to the continued storage screen alone decides: in the rows where it is saved or
    // not needed everything is written, and where it is cancelled nothing is.
    const bool written = continued;
    // On failure the prompts shown to the operator are printed, which usually tell why the screen
    // did not close as expected.
    QVERIFY2((result == QDialog::Accepted) == written, qPrintable(t.prompter.texts().join(u'|')));
    QCOMPARE(t.db.count(QStringLiteral("Folio")), written ? 1 : 0);
    // Both lines of the card go out together or neither does; a count of 1 would mean half a
    // retrieval.
    QCOMPARE(t.db.count(QStringLiteral("StoredWine"), QStringLiteral("SWM_No='0000501' And SW_Resumed=1")),
             written ? 2 : 0);
    // A new card points back to the one it continues through SWM_OldNo, which is how the tests
    // find it without knowing its number.
    QCOMPARE(t.db.count(QStringLiteral("StoredWineMain"), QStringLiteral("SWM_OldNo='0000501'")),
             keepOne && continued ? 1 : 0);
    // Of 3 bottles 1 is exchanged. Keeping one more leaves 1 taken and 1 kept; keeping none leaves
    // 2 taken and 0 kept.
    if (written)
        QCOMPARE(t.db.count(QStringLiteral("StoredWine"),
                            QStringLiteral("SW_No='A1' And SW_ResumeQuantity=%1 And SW_ResumeContinueQuantity=%2")
                                .arg(keepOne ? 1 : 2)
                                .arg(keepOne ? 1 : 0)),
                 1);
}

void TestVisibleRetrieval::cardChangedAfterCommit_data()
{
    addEngineColumn();
    QTest::addColumn<bool>("keepOne");
    QTest::addColumn<bool>("refused"); // the database refuses the last write
    for (Engine e : testEngines()) {
        const QByteArray n = engineName(e).toLatin1();
        QTest::addRow("%s keep one", n.constData()) << e << true << false;
        QTest::addRow("%s keep one, refused", n.constData()) << e << true << true;
        QTest::addRow("%s take all", n.constData()) << e << false << false;
        QTest::addRow("%s take all, refused", n.constData()) << e << false << true;
    }
}

// The guest's card changes only once the retrieval is written: the kept
// bottle's new card is printed on it, or it is wiped for the next guest.
// When the write fails the card keeps its face and no new card exists.
void TestVisibleRetrieval::cardChangedAfterCommit()
{
    SW_ENGINE_SYS(t);
    QFETCH(bool, keepOne);
    QFETCH(bool, refused);
    QVERIFY(retrievalVenue(t.db));
    t.sys.visibleCardPrinter = 1;
    t.sys.params.exchangeAuthMode = 0;
    t.sys.params.cardNoAutoMode = 1;
    t.sys.params.depositSmsEnabled = true;
    t.sys.params.depositSmsTemplate = QStringLiteral("[G]:[CJ]");
    // The process id in the name keeps two test runs at the same time from using the same
    // simulated printer.
    CountingCardPrinter printer(QStringLiteral("storewine-test-retrieve-%1").arg(QCoreApplication::applicationPid()));
    printer.serial = QStringLiteral("C0FFEE05");
    QVERIFY(printer.insertCard(printer.serial));
    t.sys.setCardPrinter(&printer);
    // Gives the card a face to begin with, so there is something to lose. This is print number 1,
    // and the counts checked below include it.
    QVERIFY(CardHandOut(t.sys).print({QStringLiteral("0000501"), QStringLiteral("孙先生"),
                                      QStringLiteral("13900000501"), QString(), QString(), QString()},
                                     true));
    const QString before = printer.face(printer.serial);
    QVERIFY(before.contains(QStringLiteral("0000501")));
    if (refused) {
        Db &db = t.db.db();
        // The continued card's lines are the retrieval's last write.
        const QString sql = engine == Engine::Sqlite
            ? (keepOne ? QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON StoredWine WHEN "
                                        "NEW.SW_StoreContinueFlag=1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                       : QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Folio BEGIN SELECT RAISE(ABORT, "
                                        "'refused'); END"))
            : (keepOne ? QStringLiteral("ALTER TABLE StoredWine ADD CONSTRAINT refuse CHECK (SW_StoreContinueFlag=0)")
                       : QStringLiteral("ALTER TABLE Folio ADD CONSTRAINT refuse CHECK (F_Quantity<0)"));
        QVERIFY(execOwn(db, sql));
    }
    // One cola at 60 stays under the worth of the exchanged bottle, so the amounts give no reason
    // to refuse and only the database can stop the retrieval.
    const int result = retrieveOnScreen(t, keepOne ? 1 : 0, 1, true); // every question answered yes
    const int newCards = t.db.count(QStringLiteral("StoredWineMain"), QStringLiteral("SWM_OldNo='0000501'"));
    // Everything has to look as before the attempt: the same face, no print beyond the first, no
    // new card, both lines still stored and no SMS. A card changed ahead of the write would show
    // up here as a different face.
    if (refused) {
        QVERIFY(result != QDialog::Accepted);
        QCOMPARE(printer.face(printer.serial), before);
        QCOMPARE(printer.prints, 1);
        QCOMPARE(newCards, 0);
        QCOMPARE(t.db.count(QStringLiteral("StoredWine"), QStringLiteral("SW_Resumed=1")), 0);
        QCOMPARE(t.db.count(QStringLiteral("MobileMsgs")), 0);
        return;
    }
    QVERIFY2(result == QDialog::Accepted, qPrintable(t.prompter.texts().join(u'|')));
    QCOMPARE(newCards, keepOne ? 1 : 0);
    if (keepOne) {
        const QString no = t.db.db()
                               .scalar(QStringLiteral("Select SWM_No From StoredWineMain Where SWM_OldNo='0000501'"))
                               .toString();
        // The first face and the new card's face make two prints. The new number is read from the
        // database, so the printed face is compared with what was really stored.
        QCOMPARE(printer.prints, 2);
        QVERIFY(printer.face(printer.serial).contains(no));
        // The new card is stored under the serial of the card in the printer, so the row and the
        // physical card belong together.
        QCOMPARE(t.db.count(QStringLiteral("StoredWineMain"),
                            QStringLiteral("SWM_OldNo='0000501' And SWM_StoreCardID='C0FFEE05'")),
                 1);
        // The kept bottle is announced with a deposit SMS for a stock of 1. This text comes from
        // the deposit template set at the start of the test.
        QCOMPARE(t.db.count(QStringLiteral("MobileMsgs"), QStringLiteral("MM_Msg Like '孙先生:芝华士12年/存量:1/%'")),
                 1);
    } else {
        // With nothing kept the card is wiped without being printed again, so the count stays at
        // the first print and the face is blank.
        QCOMPARE(printer.prints, 1);
        QVERIFY(printer.face(printer.serial).trimmed().isEmpty());
    }
}

// A card the printer failed to wipe after the wine went out: the bar is
// told the retrieval stands and what to do, and a Yes wipes it again.
void TestVisibleRetrieval::eraseFailureSaysWhatToDo()
{
    TestSysset t(Engine::Sqlite);
    QVERIFY(retrievalVenue(t.db));
    t.sys.visibleCardPrinter = 1;
    t.sys.params.exchangeAuthMode = 0;
    // A printer that fails a set number of wipes and otherwise behaves like its base class. The
    // override fits because the wipe without printing or discharge goes through this one call.
    struct StuckPrinter : CountingCardPrinter
    {
        using CountingCardPrinter::CountingCardPrinter;
        int stuck = 0; // wipes that fail before one works
        qint32 ErasePrintDischarge(qint32 h, qint32 erase, qint32 print, qint32 out, qint32 wait) override
        {
            // Only calls that leave the card in the printer are made to fail, and the face is not
            // touched by them. Each failure uses up one of the count, and the result returned
            // differs from kDone.
            if (!out && stuck > 0) { // erase, print nothing, keep the card
                --stuck;
                return kDone + 1;
            }
            return CountingCardPrinter::ErasePrintDischarge(h, erase, print, out, wait);
        }
    } printer(QStringLiteral("storewine-test-erase-%1").arg(QCoreApplication::applicationPid()));
    printer.serial = QStringLiteral("C0FFEE06");
    QVERIFY(printer.insertCard(printer.serial));
    t.sys.setCardPrinter(&printer);
    QVERIFY(CardHandOut(t.sys).print({QStringLiteral("0000501"), QStringLiteral("孙先生"),
                                      QStringLiteral("13900000501"), QString(), QString(), QString()},
                                     true));
    // Set after the first print, so that preparing the card cannot use up a failure. The prompts
    // are cleared for the same reason: only those of the retrieval count.
    printer.stuck = 2;
    t.prompter.clear();
    // The screen still ends as accepted, because the wine is already written as given back and a
    // printer fault does not undo it.
    QCOMPARE(retrieveOnScreen(t, 0, 1, true), int(QDialog::Accepted));
    QStringList asked;
    for (const QString &text : t.prompter.texts())
        if (text.contains(QStringLiteral("旧卡未擦除")))
            asked << text;
    // With two failures the first wipe fails and asks, the Yes wipes again, fails and asks once
    // more, and the second Yes succeeds. That makes two questions and a blank face.
    QCOMPARE(asked.size(), 2);
    QVERIFY2(asked.first().startsWith(QStringLiteral("取酒已完成"))
                 && asked.first().contains(QStringLiteral("再擦一次")),
             qPrintable(asked.first()));
    QVERIFY(printer.face(printer.serial).trimmed().isEmpty());
    // Comparing the lines given back with all lines of the card shows that none was left behind,
    // without fixing their number here.
    QCOMPARE(t.db.count(QStringLiteral("StoredWine"), QStringLiteral("SWM_No='0000501' AND SW_Resumed=1")),
             t.db.count(QStringLiteral("StoredWine"), QStringLiteral("SWM_No='0000501'")));
}

// Enter alone walks room, staff, note and the counts; the drink's count
// leads to the line's exchange count. No picker opens on the way.
void TestVisibleRetrieval::enterWalksTheRetrieval()
{
    TestSysset t(Engine::Sqlite);
    QVERIFY(retrievalVenue(t.db));
    t.sys.visibleCardPrinter = 2;
    TestModalRunner runner;
    NoHttp http;
    TfrmSmallResumeStoreWine screen(t.sys, t.services.pickers, t.services.visibleRetrieval, t.services.visibleDeposit,
                                    runner, http);
    QCOMPARE(screen.Load(QStringLiteral("0000501")), Lookup::Found);
    // Starts in the room field, presses Enter four times and collects the names of the fields that
    // receive the focus. The order in the list is therefore part of the expectation.
    QCOMPARE(walkWithEnter(screen, screen.findChild<QWidget *>(QStringLiteral("lkcbRoomNo")), 4),
             (QStringList{"edtResumeClerk", "edtResumeNote", "edtContinueStoreQuantity", "edtExchangeQuantity"}));
    QCOMPARE(walkWithEnter(screen, screen.findChild<QWidget *>(QStringLiteral("edtExCount")), 1),
             QStringList{QStringLiteral("edtExchangeQuantity")});
    // The runner would have noted any dialog opened along the way. An empty list shows that Enter
    // moves on from the room and staff fields without bringing up their pickers.
    QVERIFY(runner.opened().isEmpty());
}

void TestVisibleRetrieval::loadTellsNotThereFromUnread_data()
{
    addEngineColumn();
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<Lookup>("outcome");
    for (Engine e : testEngines()) {
        const QByteArray n = engineName(e).toLatin1();
        QTest::addRow("%s, the card", n.constData()) << e << QStringLiteral("0000501") << QString() << Lookup::Found;
        QTest::addRow("%s, no such card", n.constData())
            << e << QStringLiteral("0000999") << QString() << Lookup::NotFound;
        QTest::addRow("%s, the cards cannot be read", n.constData())
            << e << QStringLiteral("0000501")
            << QStringLiteral("ALTER TABLE StoredWineMain RENAME TO StoredWineMainAway") << Lookup::Failed;
        // Here the card itself can be read and only its lines cannot. That still counts as Failed,
        // so the operator is not shown a card that merely seems empty.
        QTest::addRow("%s, the lines cannot be read", n.constData())
            << e << QStringLiteral("0000501") << QStringLiteral("ALTER TABLE StoredWine RENAME TO StoredWineAway")
            << Lookup::Failed;
    }
}

// The retrieval screen's load tells a card that is not there from one that
// could not be read, and the operator is told the one that happened.
void TestVisibleRetrieval::loadTellsNotThereFromUnread()
{
    SW_ENGINE_SYS(t);
    QFETCH(QString, card);
    QFETCH(QString, sql);
    QFETCH(Lookup, outcome);
    QVERIFY(retrievalVenue(t.db));
    // The table is renamed after seeding and before the screen loads, so the failure arises in
    // Load() and not in the preparation.
    if (!sql.isEmpty())
        QVERIFY(execOwn(t.db.db(), sql));
    TestModalRunner runner;
    NoHttp http;
    TfrmSmallResumeStoreWine screen(t.sys, t.services.pickers, t.services.visibleRetrieval, t.services.visibleDeposit,
                                    runner, http);
    const Lookup found = screen.Load(card);
    QCOMPARE(found, outcome);
    // Called for the found card as well, where it has to stay silent. The other two outcomes each
    // give exactly one message.
    SayLookupFailure(t.sys, found, QStringLiteral("存酒明细"), CardGoneText(card));
    const QStringList said = t.prompter.texts();
    if (outcome == Lookup::Found)
        QVERIFY(said.isEmpty());
    else if (outcome == Lookup::NotFound)
        QCOMPARE(said, QStringList{CardGoneText(card)});
    else
        QVERIFY2(said.size() == 1 && said[0].startsWith(QStringLiteral("存酒明细读取失败")),
                 qPrintable(said.join(u'|')));
}

// Each test program has its own main() from this macro, and the moc include below it supplies the
// meta-object code for the class defined in this .cpp file.
QTEST_MAIN(TestVisibleRetrieval)
#include "tst_visibleretrieval.moc"
