/*
 * Runs retrievals of stored bottles against a real database and judges them by the rows they
 * leave, not only by what the service returns. Most tests take one path: venue() seeds a card with
 * three lines, loadLines() turns row ids into RetrievalLine values, setContinue() may mark bottles
 * as kept, request() adds room, clerk and SMS templates, and retrieve() writes. Ids 1 to 3 follow
 * from insertion order, so venue() has to fill an empty StoredWine table before anything else
 * inserts there. Expected dates count from the test system's business date, 2026-12-13.
 */
#include "deposit/DepositService.h"
#include "desk/CardRegister.h"
#include "queries/StoredWineTotals.h"
#include "retrieval/CardViews.h"
#include "retrieval/RetrievalPassword.h"
#include "retrieval/RetrievalService.h"

#include "base/Pubs.h"

#include "support/TestSysset.h"

#include <QTest>

#include <ctime>

using namespace sw;
using namespace sw::test;

namespace {

// Card 0000001 of a WeChat guest with a phone; three lines on it: 3 whole
// bottles of Chivas (id 1), 2 of Lafite (id 2), an opened Chivas (id 3),
// ids as a fresh table gives them.
bool venue(TestSysset &t, const QString &endDate = QStringLiteral("2027-01-31"))
{
    return t.db.insert(QStringLiteral("StoreWineType"), {{{"SWT_Name", "普通存酒"}}})
        && t.db.insert(QStringLiteral("Food"),
                       {{{"FD_No", "10001"}, {"FD_Name", "芝华士12年"}, {"FD_CanStore", 1}, {"FD_StoreLimitDays", 90}},
                        {{"FD_No", "10002"}, {"FD_Name", "拉菲传奇"}, {"FD_CanStore", 1}, {"FD_StoreLimitDays", 30}}})
        && t.db.insert(QStringLiteral("StoredWineMain"),
                       {{{"SWM_No", "0000001"},
                         {"SWM_GuestName", "孙先生"},
                         {"SWM_TelNo", "13900000001"},
                         {"SWM_WXUserID", "o-wx-1"},
                         {"SWM_StoreType", 1}}})
        && t.db.insert(QStringLiteral("StoredWine"),
                       {{{"SW_No", "0000011"},
                         {"SWM_No", "0000001"},
                         {"FD_No", "10001"},
                         {"SW_FoodName", "芝华士12年"},
                         {"SW_Quantity", 3},
                         {"SW_StoreDate", "2026-12-01"},
                         {"SW_EndDate", endDate}},
                        {{"SW_No", "0000012"},
                         {"SWM_No", "0000001"},
                         {"FD_No", "10002"},
                         {"SW_FoodName", "拉菲传奇"},
                         {"SW_Quantity", 2},
                         {"SW_StoreDate", "2026-12-01"},
                         {"SW_EndDate", "2027-01-31"}},
                        {{"SW_No", "0000013"},
                         {"SWM_No", "0000001"},
                         {"FD_No", "10001"},
                         {"SW_FoodName", "芝华士12年"},
                         {"SW_OpenedFlag", 1},
                         {"SW_SpareQuantity", 0.5},
                         {"SW_StoreDate", "2026-12-01"},
                         {"SW_EndDate", "2027-01-31"}}})
        && t.db.insert(
            QStringLiteral("WX_MsgTemplate"),
            {{{"WMT_ID", "T1"}, {"WMT_TemplateType", "cunjiu"}}, {{"WMT_ID", "T2"}, {"WMT_TemplateType", "qujiu"}}})
        && t.db.insert(QStringLiteral("Sys_SysInfo"), {{{"SI_CS_ID", "CS9"}, {"SI_CS_Name", "星河"}}});
}

// Builds the request the tests share. It leaves autoNumbers and extension at their defaults, so a
// test about numbering or expiry sets them on the returned value before calling retrieve().
RetrievalService::Request request(TestSysset &t, const QList<RetrievalLine> &lines)
{
    RetrievalService::Request r;
    r.session = t.sys.session();
    r.cardNo = QStringLiteral("0000001");
    r.lines = lines;
    r.clerkNo = QStringLiteral("3001");
    r.clerkName = QStringLiteral("陈静");
    r.roomNo = QStringLiteral("V01");
    // The two templates differ in their literal 存: and 取:, which is what the LIKE patterns in the
    // tests use to tell a deposit SMS from a retrieval SMS in the one MobileMsgs table. Both are
    // switched on, but a deposit SMS is expected only when bottles are kept.
    r.depositSms = {true, QStringLiteral("[G] [T] 存:[CJ]")};
    r.retrievalSms = {true, QStringLiteral("[G] [T] 取:[CJ]")};
    r.spareMonad = QStringLiteral("CM");
    return r;
}

// The PC's zone for one test row, put back afterwards.
class PcZone
{
public:
    // The initializers save the old value before the body overwrites it. Whether TZ was set is
    // remembered apart from its text, because qgetenv() gives an empty array both for an unset
    // variable and for an empty one.
    explicit PcZone(const QByteArray &zone)
        : m_had(qEnvironmentVariableIsSet("TZ"))
        , m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        // The C library caches the zone, so it has to be told to read TZ again; without this call
        // local time could still be worked out in the earlier zone.
        tzset();
    }
    // As a destructor this also runs when QVERIFY or QCOMPARE returns early from a failed test, so
    // one row's zone does not leak into the next.
    ~PcZone()
    {
        // An unset TZ means the system's default zone, while an empty one is commonly taken as
        // UTC, so restoring an unset variable as empty text would change the process's local time.
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_had;
    QByteArray m_old;
};

QVariant one(TestSysset &t, const QString &sql)
{
    return t.db.db().scalar(sql);
}

} // namespace

// Qt Test calls each slot's _data() partner first and then the slot once per row added there. The
// engine is a column of nearly every table, so the same expectations are held against each
// database; only the wall-clock test picks its engine itself.
class TestRetrieval : public QObject
{
    Q_OBJECT

private slots:
    void outputGroup_data();
    void outputGroup();
    void keptBottlesBecomeANewLine_data();
    void keptBottlesBecomeANewLine();
    void keptBottlesStayAtTheirBar_data();
    void keptBottlesStayAtTheirBar();
    void check_data();
    void check();
    // Nothing but the engine varies in this test, so the shared helpers supply both the column and
    // its rows.
    void lineTakenMeanwhileWritesNothing_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void lineTakenMeanwhileWritesNothing();
    void keptNumberMustBeFree_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void keptNumberMustBeFree();
    void openTotals_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void openTotals();
    void stampsAreTheServersWallClock_data();
    void stampsAreTheServersWallClock();
};

void TestRetrieval::outputGroup_data()
{
    addEngineColumn();
    QTest::addColumn<QList<qint64>>("ids");
    QTest::addColumn<bool>("grouped");
    for (Engine e : testEngines()) {
        // Both rows end with id 2, the Lafite line of two bottles. That is why the test can look
        // up room, clerk and SMS under SW_ID=2 whichever row runs.
        QTest::addRow("%s one line", qPrintable(engineName(e))) << e << QList<qint64>{2} << false;
        QTest::addRow("%s two lines", qPrintable(engineName(e))) << e << QList<qint64>{1, 2} << true;
    }
}

// Lines given back together share one output group; a single line has none.
void TestRetrieval::outputGroup()
{
    SW_ENGINE_SYS(t);
    QFETCH(QList<qint64>, ids);
    QFETCH(bool, grouped);
    QVERIFY(venue(t));
    RetrievalService service(t.sys.acZuVor(), t.sys.clock());
    QList<RetrievalLine> lines;
    QVERIFY(service.loadLines(QStringLiteral("0000001"), ids, &lines));
    QCOMPARE(lines.size(), ids.size());
    const auto out = service.retrieve(request(t, lines));
    QVERIFY2(out.ok, qPrintable(out.failure.text()));
    QCOMPARE(out.lastLineId, ids.last());
    QCOMPARE(t.db.count(QStringLiteral("StoredWine"), QStringLiteral("SW_Resumed=1")), ids.size());
    // COUNT(DISTINCT ...) skips NULL. With two lines a result of 1 means they share one group;
    // with a single line it means the column holds a value at all, which the next check then
    // expects not to be positive.
    QCOMPARE(
        one(t, QStringLiteral("SELECT COUNT(DISTINCT SW_OutputGroupID) FROM StoredWine WHERE SW_Resumed=1")).toInt(),
        1);
    const int group = one(t, QStringLiteral("SELECT MAX(SW_OutputGroupID) FROM StoredWine")).toInt();
    QCOMPARE(group > 0, grouped);
    // Nothing kept back: the taken and kept columns stay untouched.
    QCOMPARE(one(t, QStringLiteral("SELECT SUM(SW_ResumeQuantity) FROM StoredWine")).toDouble(), 0.0);
    QCOMPARE(one(t, QStringLiteral("SELECT SW_ResumeRoomNo FROM StoredWine WHERE SW_ID=2")).toString(),
             QStringLiteral("V01"));
    QCOMPARE(one(t, QStringLiteral("SELECT SW_ResumeClerk FROM StoredWine WHERE SW_ID=2")).toString(),
             QStringLiteral("陈静"));
    // One WeChat notice per line is expected, so two lines given back together still give two
    // messages although they share an output group.
    QCOMPARE(t.db.count(QStringLiteral("WX_Msg")), ids.size());
    // Nothing was kept, so the quantity announced is the line's full stock of 2. The leading %
    // skips the text that the [G] and [T] placeholders produce.
    QCOMPARE(t.db.count(QStringLiteral("MobileMsgs"), QStringLiteral("MM_Msg LIKE '%取:拉菲传奇/数量:2'")), 1);
}

void TestRetrieval::keptBottlesBecomeANewLine_data()
{
    addEngineColumn();
    QTest::addColumn<int>("months");
    QTest::addColumn<bool>("autoNumbers");
    QTest::addColumn<QString>("newNo");
    QTest::addColumn<QString>("endDate");
    // The drink's limit is 90 days: 2026-12-13 plus 90 days is 2027-03-13, and one extra month
    // makes it 2027-04-13. A month count of -1 leads to the fixed date 2999-12-31. The drawn
    // number 0000001 equals the card's own number without a clash, since one is looked up in SW_No
    // and the other stands in SWM_No.
    for (Engine e : testEngines()) {
        // Days of the member extension never count here, months do.
        QTest::addRow("%s typed number", qPrintable(engineName(e))) << e << 0 << false << "0000777"
                                                                    << "2027-03-13";
        QTest::addRow("%s drawn number, one month", qPrintable(engineName(e))) << e << 1 << true << "0000001"
                                                                               << "2027-04-13";
        QTest::addRow("%s never expires", qPrintable(engineName(e))) << e << -1 << false << "0000777"
                                                                     << "2999-12-31";
    }
}

// Three bottles, two kept: the line records 1 taken and 2 kept, the two
// become a line of their own with its notice and SMS.
void TestRetrieval::keptBottlesBecomeANewLine()
{
    SW_ENGINE_SYS(t);
    QFETCH(int, months);
    QFETCH(bool, autoNumbers);
    QFETCH(QString, newNo);
    QFETCH(QString, endDate);
    QVERIFY(venue(t));
    RetrievalService service(t.sys.acZuVor(), t.sys.clock());
    QList<RetrievalLine> lines;
    // One line of whole bottles and one opened bottle are loaded together, so a single retrieval
    // covers both a line that can be split and one that cannot.
    QVERIFY(service.loadLines(QStringLiteral("0000001"), {1, 3}, &lines));
    QVERIFY(lines.at(0).canContinue());
    QVERIFY(!lines.at(1).canContinue()); // opened
    // An empty text means the number is accepted. When numbers are drawn automatically the number
    // is passed empty, here and to setContinue() below, because the service assigns it during the
    // write.
    QVERIFY(service.continueProblem(2, autoNumbers ? QString() : newNo, autoNumbers, {}).isEmpty());
    RetrievalService::setContinue(lines[0], 2, autoNumbers ? QString() : newNo);
    // Asking to keep an opened bottle is ignored: continueCount stays 0 below, so the line goes
    // out whole. For the first line the same call splits the stock, 3 bottles less 2 kept leaving
    // a resumeQuantity of 1.
    RetrievalService::setContinue(lines[1], 1, {});
    QCOMPARE(lines.at(0).resumeQuantity, 1.0);
    QCOMPARE(lines.at(1).continueCount, 0);
    auto r = request(t, lines);
    r.autoNumbers = autoNumbers;
    // The second value is the extension's days. Were they counted, the row with 0 months would end
    // on 2027-03-23 instead of 2027-03-13.
    r.extension = {months, 10};
    const auto out = service.retrieve(r);
    QVERIFY2(out.ok, qPrintable(out.failure.text()));
    QCOMPARE(out.lastNewNo, newNo);
    // The id reported is that of the last line handed in, 3, and not that of the line created for
    // the kept bottles, which is inserted after it. The new line is identified by lastNewNo.
    QCOMPARE(out.lastLineId, 3);
    QCOMPARE(one(t, QStringLiteral("SELECT SW_ResumeContinueQuantity FROM StoredWine WHERE SW_ID=1")).toInt(), 2);
    QCOMPARE(one(t, QStringLiteral("SELECT SW_ResumeQuantity FROM StoredWine WHERE SW_ID=1")).toInt(), 1);
    QCOMPARE(one(t, QStringLiteral("SELECT SW_ResumeContinueQuantity FROM StoredWine WHERE SW_ID=3")).toInt(), 0);
    const Params no{{QStringLiteral("no"), newNo}};
    QSqlQuery q = t.db.db().newQuery();
    // The new line is looked up by its number, since the outcome carries no id for it. Were the
    // number not unique, this query could return one of the older lines.
    QVERIFY(q.prepare(QStringLiteral("SELECT SW_Quantity,SW_EndDate,SW_Resumed,SW_InputGroupID,SW_StoreClerk,"
                                     "SW_ReceiveHintEndTime,SW_StorePrintSetNo,SW_StoreRoomNo FROM StoredWine "
                                     "WHERE SW_No=:no")));
    q.bindValue(QStringLiteral(":no"), newNo);
    QVERIFY(q.exec() && q.next());
    QCOMPARE(q.value(0).toInt(), 2);
    QCOMPARE(DateTextOf(q.value(1)), endDate);
    QCOMPARE(q.value(2).toInt(), 0);
    // A single new line still gets a positive input group, unlike a single line given back, whose
    // output group is expected not to be positive.
    QVERIFY(q.value(3).toInt() > 0);
    QCOMPARE(q.value(4).toString(), QStringLiteral("陈静"));
    QCOMPARE(q.value(5).toInt(), 17);
    QVERIFY(q.value(6).toString().isEmpty());
    QCOMPARE(q.value(7).toString(), QStringLiteral("V01"));
    // Two retrieval notices and one deposit notice; the deposit SMS gives
    // the drink's plain limit whatever the member's extension.
    QCOMPARE(t.db.count(QStringLiteral("WX_Msg")), 3);
    QCOMPARE(t.db.count(QStringLiteral("MobileMsgs"),
                        QStringLiteral("MM_Msg LIKE '%存:芝华士12年/存量:2/到期日期:2027-03-13'")),
             1);
    // The retrieval SMS names all 3 bottles of the line although only 1 leaves the house; the 2
    // kept ones are announced again by the deposit SMS. An opened bottle is given by its remaining
    // part, here 0.5.
    QCOMPARE(t.db.count(QStringLiteral("MobileMsgs"), QStringLiteral("MM_Msg LIKE '%取:芝华士12年/数量:3'")), 1);
    QCOMPARE(t.db.count(QStringLiteral("MobileMsgs"), QStringLiteral("MM_Msg LIKE '%取:芝华士12年/数量:0.5'")), 1);
}

void TestRetrieval::keptBottlesStayAtTheirBar_data()
{
    addEngineColumn();
    // The bar where the guest collects the wine varies, while the bar that stores it stays 01.
    // This separates the two columns: one follows the storing bar, the other the session that
    // gives the wine back.
    QTest::addColumn<QString>("givenBackAt");
    for (Engine e : testEngines()) {
        QTest::addRow("%s same bar", qPrintable(engineName(e))) << e << "01";
        QTest::addRow("%s another bar", qPrintable(engineName(e))) << e << "02";
    }
}

// Three bottles kept at bar 01, one taken and two kept: the kept line is
// still bar 01's, so the bar's closing stock goes from 3 to 2.
void TestRetrieval::keptBottlesStayAtTheirBar()
{
    SW_ENGINE_SYS(t);
    QFETCH(QString, givenBackAt);
    QVERIFY(venue(t));
    QVERIFY(execOwn(t.db.db(), QStringLiteral("UPDATE StoredWine SET SW_StorePrintSetNo='01' WHERE SW_ID=1")));
    StoredWineTotals totals(t.sys.acZuVor());
    StoredWineTotals::Filter month;
    month.begin = QDate(2026, 12, 1);
    month.end = QDate(2026, 12, 31);
    month.businessDate = QStringLiteral("2026-12-13");
    month.barNo = QStringLiteral("01");
    std::unique_ptr<RecordModel> m(StoredWineTotals::newModel(nullptr));
    // Loads the totals afresh on each call, because the model would otherwise still show the stock
    // before the retrieval. A failed load or a row count other than one gives -1, which cannot be
    // mistaken for an empty stock of 0.
    auto closing = [&] {
        return totals.load(month, m.get()) && m->rowCount() == 1 ? m->value(0, QStringLiteral("ZQM_JieCun")).toDouble()
                                                                 : -1.0;
    };
    // Checks the starting stock first, so that the later 2 is known to be a change from 3.
    QCOMPARE(closing(), 3.0);

    RetrievalService service(t.sys.acZuVor(), t.sys.clock());
    QList<RetrievalLine> lines;
    QVERIFY(service.loadLines(QStringLiteral("0000001"), {1}, &lines));
    RetrievalService::setContinue(lines[0], 2, QStringLiteral("0000777"));
    auto r = request(t, lines);
    r.session.barNo = givenBackAt;
    const auto out = service.retrieve(r);
    QVERIFY2(out.ok, qPrintable(out.failure.text()));
    // The kept line carries the storing bar 01 in both rows, even when bar 02 hands out the wine.
    // The old line records separately which bar gave it back.
    QCOMPARE(one(t, QStringLiteral("SELECT SW_StorePrintSetNo FROM StoredWine WHERE SW_No='0000777'")).toString(),
             QStringLiteral("01"));
    QCOMPARE(one(t, QStringLiteral("SELECT SW_ResumePrintSetNo FROM StoredWine WHERE SW_ID=1")).toString(),
             givenBackAt);
    // The stock is compared only where the storing bar also gives the wine back: 3 bottles less 1
    // taken, with the 2 kept ones counted at bar 01 again, make 2.
    if (givenBackAt == QLatin1String("01"))
        QCOMPARE(closing(), 2.0);
}

void TestRetrieval::check_data()
{
    addEngineColumn();
    QTest::addColumn<QString>("endDate");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("message");
    for (Engine e : testEngines()) {
        // The expiry day itself still counts as valid: with a business date of 2026-12-13 a line
        // ending that day passes, and one ending on 2026-12-12 is refused.
        QTest::addRow("%s expires today", qPrintable(engineName(e))) << e << "2026-12-13" << false << qint64(1) << "";
        QTest::addRow("%s expired yesterday", qPrintable(engineName(e)))
            << e << "2026-12-12" << false << qint64(1) << "存酒:芝华士12年 已到期!";
        QTest::addRow("%s already taken", qPrintable(engineName(e)))
            << e << "2027-01-31" << true << qint64(1) << "存酒:芝华士12年 已取过!";
        // No line has id 99, so check() has no stored name to report and falls back on the one the
        // caller supplied, 陈年.
        QTest::addRow("%s gone", qPrintable(engineName(e)))
            << e << "2027-01-31" << false << qint64(99) << "存酒:陈年 编号无效!";
    }
}

// The checks stop a retrieval before anything is written.
void TestRetrieval::check()
{
    SW_ENGINE_SYS(t);
    QFETCH(QString, endDate);
    QFETCH(bool, taken);
    QFETCH(qint64, id);
    QFETCH(QString, message);
    QVERIFY(venue(t, endDate));
    if (taken)
        QVERIFY(t.db.db().exec(QStringLiteral("UPDATE StoredWine SET SW_Resumed=1 WHERE SW_ID=1")));
    RetrievalService service(t.sys.acZuVor(), t.sys.clock());
    // The caller's name deliberately differs from the stored one. The expired and taken cases
    // answer with 芝华士12年, which shows that the message uses the table's name wherever the line
    // exists.
    RetrievalLine line;
    line.id = id;
    line.foodName = QStringLiteral("陈年");
    RetrievalLine other;
    other.id = 2;
    // Starts as true so that check() has to clear it. A refused line is an answer in the text, not
    // a failure, so the flag must be false in all four cases.
    bool failed = true;
    QCOMPARE(service.check({other, line}, t.sys.GetSystemDate(), &failed), message);
    QVERIFY(!failed);
}

// Another PC gave the second line back between the check and the write:
// the first line stays stored, nothing is sent.
void TestRetrieval::lineTakenMeanwhileWritesNothing()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    RetrievalService service(t.sys.acZuVor(), t.sys.clock());
    QList<RetrievalLine> lines;
    QVERIFY(service.loadLines(QStringLiteral("0000001"), {1, 2}, &lines));
    bool failed = false;
    // The ordinary check passes at this point, so the refusal further down has to come from
    // retrieve() itself, which looks at the line's state again when it writes.
    QVERIFY(service.check(lines, t.sys.GetSystemDate(), &failed).isEmpty());
    Db other(t.db.settings(), QStringLiteral("other-pc"));
    QVERIFY(other.open());
    QVERIFY(other.exec(QStringLiteral("UPDATE StoredWine SET SW_Resumed=1 WHERE SW_ID=2")));
    const auto out = service.retrieve(request(t, lines));
    QVERIFY(!out.ok);
    QCOMPARE(out.failure.text(), QStringLiteral("存酒:拉菲传奇 已取过!"));
    QCOMPARE(t.db.count(QStringLiteral("StoredWine"), QStringLiteral("SW_ID=1 AND SW_Resumed=0")), 1);
    QCOMPARE(t.db.count(QStringLiteral("WX_Msg")), 0);
    QCOMPARE(t.db.count(QStringLiteral("MobileMsgs")), 0);
}

// A typed number for kept bottles: needed, free in the table and not given
// to another kept part of the same retrieval.
void TestRetrieval::keptNumberMustBeFree()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    RetrievalService service(t.sys.acZuVor(), t.sys.clock());
    const QString used = QStringLiteral("新酒卡号已经使用了,请重新输入酒卡号!");
    // A number made of a single space counts as missing, not as a number of its own.
    QCOMPARE(service.continueProblem(1, QStringLiteral(" "), false, {}), QStringLiteral("请输入新酒卡号!"));
    QCOMPARE(service.continueProblem(1, QStringLiteral("0000012"), false, {}), used);
    // The last argument lists numbers already given out within this retrieval. They are not in the
    // table yet, so a lookup there alone would let 0000900 through twice; with an empty list the
    // same number is accepted.
    QCOMPARE(service.continueProblem(1, QStringLiteral("0000900"), false, {QStringLiteral("0000900")}), used);
    QVERIFY(service.continueProblem(1, QStringLiteral("0000900"), false, {}).isEmpty());
    // With no bottle kept no number is needed, and with automatic numbers an empty one is right,
    // so neither case may ask the operator to type anything.
    QVERIFY(service.continueProblem(0, {}, false, {}).isEmpty());
    QVERIFY(service.continueProblem(1, {}, true, {}).isEmpty());
}

// Whole bottles summed per drink, opened lines one by one, by expiry.
void TestRetrieval::openTotals()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    // Adds ids 4 to 6 to the three lines from venue(). Unexpired whole Chivas becomes 3 + 2 = 5,
    // the opened bottles of 0.5 and 0.25 stay apart, and 4 Lafite expired on 2026-12-01. These
    // rows have no SW_FoodName, so they can only be summed correctly by drink number.
    QVERIFY(t.db.insert(QStringLiteral("StoredWine"),
                        {{{"SW_No", "0000014"},
                          {"SWM_No", "0000001"},
                          {"FD_No", "10001"},
                          {"SW_Quantity", 2},
                          {"SW_EndDate", "2027-01-31"}},
                         {{"SW_No", "0000015"},
                          {"SWM_No", "0000001"},
                          {"FD_No", "10001"},
                          {"SW_OpenedFlag", 1},
                          {"SW_SpareQuantity", 0.25},
                          {"SW_EndDate", "2027-01-31"}},
                         {{"SW_No", "0000016"},
                          {"SWM_No", "0000001"},
                          {"FD_No", "10002"},
                          {"SW_Quantity", 4},
                          {"SW_EndDate", "2026-12-01"}}}));
    CardViews views(t.sys.acZuVor());
    std::unique_ptr<RecordModel> m(CardViews::newTotalsModel(nullptr));
    // Turns the model into sorted text so that the comparison does not depend on the row order. It
    // reads the model when called, so it describes whatever loadTotals() filled in last.
    auto rows = [&] {
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << QStringLiteral("%1 %2 %3")
                       .arg(m->text(r, QStringLiteral("FD_Name")), m->text(r, QStringLiteral("OpenFlag")))
                       .arg(m->value(r, QStringLiteral("Quantity")).toDouble());
        out.sort();
        return out;
    };
    QVERIFY(views.loadTotals(QStringLiteral("0000001"), CardViews::Due::NotYet, QStringLiteral("2026-12-13"), m.get()));
    QCOMPARE(rows(),
             (QStringList{QStringLiteral("拉菲传奇 整瓶 2"), QStringLiteral("芝华士12年 开封 0.25"),
                          QStringLiteral("芝华士12年 开封 0.5"), QStringLiteral("芝华士12年 整瓶 5")}));
    QVERIFY(
        views.loadTotals(QStringLiteral("0000001"), CardViews::Due::Expired, QStringLiteral("2026-12-13"), m.get()));
    QCOMPARE(rows(), QStringList{QStringLiteral("拉菲传奇 整瓶 4")});
    QVERIFY(views.loadTotals(QStringLiteral("0000001"), CardViews::Due::All, QStringLiteral("2026-12-13"), m.get()));
    // Without the expiry filter Lafite's 2 valid and 4 expired bottles fall into one row of 6.
    // That leaves four rows: two of whole bottles and two opened.
    QCOMPARE(rows().size(), 4);
    QVERIFY(rows().contains(QStringLiteral("拉菲传奇 整瓶 6")));
}

// The rows put the PC's zone ahead of the server's, level with it, and behind it, so a stamp taken
// in the PC's zone would be off in either direction.
void TestRetrieval::stampsAreTheServersWallClock_data()
{
    QTest::addColumn<QString>("serverZone");
    QTest::addColumn<QByteArray>("pcZone");
    QTest::newRow("server UTC, PC Shanghai") << QStringLiteral("UTC") << QByteArray("Asia/Shanghai");
    QTest::newRow("both Shanghai") << QStringLiteral("Asia/Shanghai") << QByteArray("Asia/Shanghai");
    QTest::newRow("server UTC, PC New York") << QStringLiteral("UTC") << QByteArray("America/New_York");
    QTest::newRow("server Shanghai, PC UTC") << QStringLiteral("Asia/Shanghai") << QByteArray("UTC");
}

// A deposit, a retrieval with its WeChat notice and an authorization, each
// stamped with the time the server's own clock shows in its zone, whatever
// the PC's zone.
void TestRetrieval::stampsAreTheServersWallClock()
{
    QFETCH(QString, serverZone);
    QFETCH(QByteArray, pcZone);
    if (!testEngines().contains(Engine::Postgres))
        QSKIP("no PostgreSQL server named");
    // Set before the test system is built, so everything created below runs under the row's zone.
    // Being declared first it is also destroyed last, after the database objects are gone.
    PcZone zone(pcZone);
    TestSysset t(Engine::Postgres);
    QVERIFY2(t.isValid(), qPrintable(t.db.error()));
    Db &db = t.sys.acZuVor();
    // The server's zone is its sessions' default; this session is given it.
    QVERIFY(execOwn(db, QStringLiteral("SET TIME ZONE '%1'").arg(serverZone)));
    QVERIFY(venue(t));
    // The waiver below presents this clerk's card number 0003101001, and it is expected to succeed
    // on the strength of the right stored in this row.
    QVERIFY(t.db.insert(
        QStringLiteral("Clerk"),
        {{{"C_No", "1001"}, {"C_Name", "王建国"}, {"C_CardNo", "0003101001"}, {"C_HasRights_ResumeWineNoPass", 1}}}));

    DepositService deposits(db, t.sys.clock());
    const StorableDrink chivas{QStringLiteral("10001"), QStringLiteral("芝华士12年"), {}, 90, 7};
    qint64 first = 0;
    Failure failure;
    QVERIFY2(deposits.saveNew(t.sys.session(), QStringLiteral("0000001"),
                              {DepositService::makeLine(QStringLiteral("0000101"), chivas, false, 2, 0, {},
                                                        QDate(2026, 12, 13), {}, QStringLiteral("0.50"))},
                              {}, {}, QStringLiteral("CM"), &first, &failure),
             qPrintable(failure.text()));
    RetrievalService service(db, t.sys.clock());
    QList<RetrievalLine> lines;
    QVERIFY(service.loadLines(QStringLiteral("0000001"), {2}, &lines));
    const auto out = service.retrieve(request(t, lines));
    QVERIFY2(out.ok, qPrintable(out.failure.text()));
    RetrievalPassword password(db, t.sys.clock(), t.sys.conf().keys);
    QCOMPARE(password.waive(t.sys.session(), QStringLiteral("0000001"), QStringLiteral("0003101001"),
                            QStringLiteral("BAR-PC1"), &failure),
             RetrievalPassword::Waiver::Waived);

    // Each pair holds a stamp column and the text that follows From, which may include a
    // condition. The two StoredWine entries are narrowed to the row just written, since venue()
    // stored other lines without setting these times.
    const QList<QPair<QString, QString>> stamps = {
        {QStringLiteral("SW_StoreTime"), QStringLiteral("StoredWine Where SW_ID=%1").arg(first)},
        {QStringLiteral("SW_ResumeTime"), QStringLiteral("StoredWine Where SW_ID=2")},
        {QStringLiteral("WM_DateTime"), QStringLiteral("WX_Msg")},
        {QStringLiteral("AL_DateTime"), QStringLiteral("AuthorizeLog")},
    };
    for (const auto &[column, rows] : stamps) {
        QSqlQuery q(db.handle());
        // now() At Time Zone yields the plain wall-clock time in the server's zone, and
        // subtracting the stamp gives its age in seconds. A Shanghai PC stamping its own time on a
        // UTC server would give about -28800. Min and Max together bound all rows, and Count
        // leaves out NULL, so an unset stamp does not pass.
        QVERIFY(q.exec(QStringLiteral("Select Min(Extract(Epoch From (now() At Time Zone '%1') - %2)), "
                                      "Max(Extract(Epoch From (now() At Time Zone '%1') - %2)), Count(%2) From %3")
                           .arg(serverZone, column, rows)));
        QVERIFY(q.next());
        QVERIFY2(q.value(2).toInt() > 0, qPrintable(column));
        // Seconds from the stamp to the server's now: this test's own run.
        QVERIFY2(q.value(0).toDouble() >= 0 && q.value(1).toDouble() < 120,
                 qPrintable(QStringLiteral("%1 is %2 s behind the server's time")
                                .arg(column, q.value(q.value(0).toDouble() < 0 ? 0 : 1).toString())));
    }
    // What the desk reads back is the same wall-clock time.
    QSqlQuery q(db.handle());
    QVERIFY(q.exec(QStringLiteral("Select SW_StoreTime, now() At Time Zone '%1' From StoredWine Where SW_ID=%2")
                       .arg(serverZone)
                       .arg(first)));
    QVERIFY(q.next());
    // The stored stamp and the server's time are read through the same driver in one query, so any
    // zone the driver attaches applies to both alike. The next line holds serverNow() against the
    // same value.
    QVERIFY(qAbs(q.value(0).toDateTime().secsTo(q.value(1).toDateTime())) < 120);
    QVERIFY(qAbs(db.serverNow().secsTo(q.value(1).toDateTime())) < 120);
}

QTEST_MAIN(TestRetrieval)
#include "tst_retrieval.moc"
