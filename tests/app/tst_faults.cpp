/*
 * Checks that deposit, confirmation, retrieval, confiscation, exchange and borrowing write all or
 * nothing when the database link drops. Each factory returns an Operation: setup seeds a new
 * database, prepare loads what the screen would hold, and run does the work under test. The test
 * runs an operation whole once to count its statements and record its result, then repeats it on a
 * new fixture for each place to cut. Where prepare and run share data they do so through a
 * shared_ptr, so prepare has to come before every run.
 */
#include "borrowing/BorrowLedger.h"
#include "deposit/DepositConfirmation.h"
#include "deposit/DepositService.h"
#include "retrieval/Confiscation.h"
#include "retrieval/RetrievalService.h"
#include "retrieval/VisibleRetrieval.h"

#include "support/TestSysset.h"

#include <QSqlRecord>
#include <QTest>

#include <functional>
#include <memory>

using namespace sw;
using namespace sw::test;

// The database going away in the middle of an operation: the connection is
// cut before each of the operation's statements in turn. Afterwards the
// operation is either wholly written or not at all, the operator was told,
// and once the connection is back the same operation goes through.
class TestFaults : public QObject
{
    Q_OBJECT

private slots:
    void lostBeforeEveryStatement_data();
    void lostBeforeEveryStatement();
};

namespace {

// One scenario as a set of closures. setup and run have no default and must be given; prepare does
// nothing unless replaced. setup is called once per fixture, prepare before each run.
struct Operation
{
    QStringList tables; // what the operation writes
    std::function<bool(TestSysset &)> setup;
    // Reads what the screen has on show before the operator confirms; not
    // part of the operation.
    std::function<bool(TestSysset &)> prepare = [](TestSysset &) { return true; };
    // Each statement this sends through Db is a place to cut. True means the operation succeeded;
    // otherwise Failure carries what the operator would be told.
    std::function<bool(TestSysset &, Failure *)> run;
};

// Used by the lines of deposit(), which inserts no Food rows itself.
const StorableDrink kChivas{QStringLiteral("10001"), QStringLiteral("芝华士12年"), {}, 90, 7};
const StorableDrink kLafite{QStringLiteral("10002"), QStringLiteral("拉菲传奇"), {}, 60, 3};

// Saves two lines on card 0000001 in one saveNew call. The message tables are watched beside
// StoredWine, so a message left behind without its deposit fails the test as well.
Operation deposit()
{
    Operation op;
    op.tables = {QStringLiteral("StoredWine"), QStringLiteral("WX_Msg"), QStringLiteral("MobileMsgs")};
    // One chain of &&: the first insert that fails ends it, and the test stops at its check of
    // setup. The other factories seed in the same way.
    op.setup = [](TestSysset &t) {
        return t.db.insert(QStringLiteral("StoredWineMain"),
                           {{{"SWM_No", "0000001"},
                             {"SWM_GuestName", "孙先生"},
                             {"SWM_TelNo", "13900000001"},
                             {"SWM_WXUserID", "o-wx-1"}}})
            && t.db.insert(QStringLiteral("WX_MsgTemplate"), {{{"WMT_ID", "T1"}, {"WMT_TemplateType", "cunjiu"}}});
    };
    op.run = [](TestSysset &t, Failure *failure) {
        auto line = [](const QString &no, const StorableDrink &d) {
            return DepositService::makeLine(no, d, false, 2, 0, {}, QDate(2026, 12, 13), {}, QStringLiteral("0.50"));
        };
        // Only passed in; the test judges by the tables, not by this number.
        qint64 first = 0;
        return DepositService(t.sys.acZuVor(), t.sys.clock())
            .saveNew(t.sys.session(), QStringLiteral("0000001"),
                     {line(QStringLiteral("0000101"), kChivas), line(QStringLiteral("0000102"), kLafite)},
                     {QStringLiteral("3001"), QStringLiteral("陈静"), QStringLiteral("V01")},
                     {true, QStringLiteral("[G]您好,[T]存酒:[CJ]")}, QStringLiteral("CM"), &first, failure);
    };
    return op;
}

// Seeds three lines, two unopened with 3 and 1 bottles and one opened with 0.3 left. All end on
// 2026-12-01, before the filter's 2026-12-13, so all three are expected as candidates.
Operation confiscation()
{
    Operation op;
    op.tables = {QStringLiteral("StoredWine"), QStringLiteral("StoredWineChongGong")};
    op.setup = [](TestSysset &t) {
        auto line = [](const char *no, int opened, int bottles, double spare) {
            return Params{{"SW_No", no},
                          {"SWM_No", "0000001"},
                          {"FD_No", "10001"},
                          {"SW_FoodName", "芝华士12年"},
                          {"SW_OpenedFlag", opened},
                          {"SW_Quantity", bottles},
                          {"SW_SpareQuantity", spare},
                          {"SW_StoreDate", "2026-09-01"},
                          {"SW_EndDate", "2026-12-01"},
                          {"SW_StorePrintSetNo", "01"}};
        };
        return t.db.insert(QStringLiteral("PrintFoodSet"),
                           {{{"PFS_No", "01"}, {"PFS_Name", "一楼吧台"}, {"PFS_CanStoreWine", 1}}})
            && t.db.insert(QStringLiteral("Food"), {{{"FD_No", "10001"}, {"FD_Name", "芝华士12年"}}})
            && t.db.insert(QStringLiteral("StoredWineMain"), {{{"SWM_No", "0000001"}, {"SWM_GuestName", "孙先生"}}})
            && t.db.insert(QStringLiteral("StoredWine"),
                           {line("W1", 0, 3, 0), line("O1", 1, 0, 0.3), line("W2", 0, 1, 0)});
    };
    // The candidates are loaded here and not in a prepare, so the statements of that read are
    // counted and cut too.
    op.run = [](TestSysset &t, Failure *failure) {
        Confiscation c(t.sys.acZuVor(), t.sys.clock());
        Confiscation::Filter f;
        f.endDate = QDate(2026, 12, 13);
        f.bottles = Confiscation::Filter::All;
        // Made without a parent, so the unique_ptr is its only owner.
        std::unique_ptr<RecordModel> m(Confiscation::newCandidateModel(nullptr));
        // The failure text must keep the word "candidates": a cut during this read ends here with
        // a rule failure, and the test accepts that only by finding the word.
        if (!c.loadCandidates(f, m.get())) {
            *failure = Failure::rule(QStringLiteral("no candidates"));
            return false;
        }
        QList<qint64> ticked;
        for (int r = 0; r < m->rowCount(); ++r)
            ticked << m->value(r, QStringLiteral("SW_ID")).toLongLong();
        int done = 0;
        // Another count than the three seeded lines would make the run meaningless. This text
        // needs the word "candidates" for the same reason as the one above.
        if (ticked.size() != 3) {
            *failure = Failure::rule(QStringLiteral("%1 candidates").arg(ticked.size()));
            return false;
        }
        // Success also needs done to be 3, one for each ticked line, so a confiscation that
        // reports fewer does not pass.
        return c.confiscate(t.sys.session(), ticked, &done, failure) && done == 3;
    };
    return op;
}

// Card 0000501 with 3 bottles of 芝华士: one taken, one kept, one exchanged
// for two colas billed to room V01.
Operation exchange()
{
    // What the screen holds between loading and confirming: filled by prepare, handed to write()
    // by run.
    struct State
    {
        QList<CardRetrievalLine> lines;
        QList<ExchangeDrink> chosen, offered;
        RetrievalCard card;
    };
    // Both closures outlive this function and must see the same State, so each keeps a copy of the
    // shared_ptr.
    auto state = std::make_shared<State>();
    Operation op;
    op.tables = {QStringLiteral("StoredWine"), QStringLiteral("StoredWineMain"), QStringLiteral("Folio"),
                 QStringLiteral("MobileMsgs")};
    op.setup = [](TestSysset &t) {
        // The column has to exist before the Food rows below name it; the default fills it for
        // rows that give no price.
        return execOwn(t.db.db(), QStringLiteral("ALTER TABLE Food ADD FD_Price2 NUMERIC NOT NULL DEFAULT 0"))
            && t.db.insert(QStringLiteral("StoreWineType"), {{{"SWT_Name", "普通存酒"}}})
            && t.db.insert(QStringLiteral("Food"),
                           {{{"FD_No", "10001"}, {"FD_Name", "芝华士12年"}, {"FD_Price2", 120}},
                            {{"FD_No", "30001"},
                             {"FD_Name", "可乐"},
                             {"FD_InputCode", "KL"},
                             {"FD_Price2", 60},
                             {"FD_ExchangeForStoreWine", 1},
                             {"FD_PrintType", "B"}}})
            && t.db.insert(QStringLiteral("StoredWineMain"),
                           {{{"SWM_No", "0000501"},
                             {"SWM_GuestName", "孙先生"},
                             {"SWM_TelNo", "13900000501"},
                             {"SWM_StoreType", 1}}})
            && t.db.insert(QStringLiteral("StoredWine"),
                           {{{"SW_No", "A1"},
                             {"SWM_No", "0000501"},
                             {"FD_No", "10001"},
                             {"SW_Quantity", 3},
                             {"SW_EndDate", "2027-01-01"}}})
            && t.db.insert(QStringLiteral("Ok_Room"), {{{"R_No", "V01"}, {"R_PriceID", "2"}, {"R_PrintLocate", "A"}}})
            && t.db.insert(QStringLiteral("Master"), {{{"MT_ID", "M1"}, {"R_No", "V01"}, {"MT_State", "I"}}});
    };
    // prepare is called twice in each round with a cut. Starting from an empty State keeps
    // anything of the failed attempt out of the second one.
    op.prepare = [state](TestSysset &t) {
        *state = State();
        VisibleRetrieval r(t.sys.acZuVor(), t.sys.clock());
        // The order matters: applyScheme works on the lines that loadLines has just filled. The
        // size is checked in between, so lines[0] below exists.
        if (!r.loadLines(QStringLiteral("0000501"), QStringLiteral("2026-12-13"), &state->lines)
            || state->lines.size() != 1
            || !r.applyScheme(QStringLiteral("2"), &state->lines, &state->chosen, &state->offered)
            || r.loadCard(QStringLiteral("0000501"), &state->card) != Lookup::Found)
            return false;
        // The bottle taken is not set anywhere: it is what remains of the 3 after 1 kept and 1
        // exchanged.
        state->lines[0].kept = 1;
        state->lines[0].exchanged = 1;
        // as_const keeps the loop from detaching the list if its data is shared.
        for (const ExchangeDrink &d : std::as_const(state->offered))
            if (d.no == QLatin1String("30001"))
                VisibleRetrieval::addDrink(&state->chosen, &d, 2);
        // If drink 30001 is not among those offered, the loop adds nothing, and an empty list
        // fails here instead of going on to write().
        return state->chosen.size() == 1;
    };
    op.run = [state](TestSysset &t, Failure *failure) {
        // The room repeats the seeded rows and has to follow them: V01 with "2" and "A" as in
        // Ok_Room, and M1 as in Master. The "2" is also the value prepare gives to applyScheme.
        const RetrievalContext c{
            QStringLiteral("张伟"),
            {},
            RetrievalRoom{
                QStringLiteral("V01"), {}, {}, QStringLiteral("2"), QStringLiteral("M1"), QStringLiteral("A")}};
        return VisibleRetrieval(t.sys.acZuVor(), t.sys.clock())
            .write(t.sys.session(), QStringLiteral("0000501"), state->card, state->lines, state->chosen, c,
                   {true, QStringLiteral("[G]:[CJ]")}, failure);
    };
    return op;
}

// Marketing staff 3001 borrows two bottles, or gives one back.
Operation borrowing(bool back)
{
    // back picks the direction: false borrows 2 bottles, true gives 1 back. The seeds are the same
    // for both, so the return runs without an earlier loan in StoreWineJieJiuDetail.
    Operation op;
    op.tables = {QStringLiteral("StoreWineJieJiuDetail")};
    // The rows that refer to SWJJLB_ID 1 count on the one StoreWineJieJiuLeiBie row getting that
    // ID in a new database. The 2 bottles borrowed stay below the day's 5 and the month's 20, so
    // the limits leave room for the loan.
    op.setup = [](TestSysset &t) {
        return t.db.insert(QStringLiteral("RS_DangAn"), {{{"DA_ID", "3001"}, {"DA_XingMing", "陈静"}}})
            && t.db.insert(QStringLiteral("Food"),
                           {{{"FD_No", "10001"}, {"FD_Name", "芝华士12年"}, {"FD_JieJiuJia", 380}}})
            && t.db.insert(QStringLiteral("StoreWineJieJiuLeiBie"), {{{"SWJJLB_Name", "洋酒类"}}})
            && t.db.insert(QStringLiteral("StoreWineJieJiuSetDetail"), {{{"SWJJLB_ID", 1}, {"SWJJSD_FoodNo", "10001"}}})
            && t.db.insert(QStringLiteral("StoreWineJieJiuRights"),
                           {{{"SWJJR_DangAnID", "3001"},
                             {"SWJJLB_ID", 1},
                             {"SWJJR_DayQuantity", 5},
                             {"SWJJR_MonthQuantity", 20}}});
    };
    // No prepare is needed: the movement is built anew in each call, so the run after the cut
    // repeats the same request.
    op.run = [back](TestSysset &t, Failure *failure) {
        BorrowLedger::Movement m;
        m.session = t.sys.session(QStringLiteral("2026-12-13"));
        m.staffId = QStringLiteral("3001");
        m.foodNo = QStringLiteral("10001");
        m.foodName = QStringLiteral("芝华士12年");
        m.quantity = back ? 1 : 2;
        m.roomNo = QStringLiteral("A01");
        qint64 slip = 0;
        BorrowLedger ledger(t.sys.acZuVor(), t.sys.clock());
        return back ? ledger.giveBack(m, &slip, failure) : ledger.borrow(m, &slip, failure);
    };
    return op;
}

// A deposit of two lines sent from room V08, confirmed at the bar.
Operation confirmation()
{
    // Shared by prepare, which fills it, and run, which confirms it; it lives as long as the
    // closures do.
    auto request = std::make_shared<DepositConfirmation::Request>();
    Operation op;
    op.tables = {QStringLiteral("StoredWine"), QStringLiteral("StoredWine_Tmp"), QStringLiteral("WX_Msg")};
    op.setup = [](TestSysset &t) {
        QList<Params> rows;
        // Gives SW_No 0000101 with 1 bottle and 0000102 with 2, both in input group 7, the group
        // prepare loads.
        for (int i = 0; i < 2; ++i)
            rows << Params{{"SW_No", QStringLiteral("000010%1").arg(i + 1)},
                           {"SWM_No", "0000001"},
                           {"FD_No", "10001"},
                           {"SW_FoodName", "芝华士12年"},
                           {"SW_Quantity", 1 + i},
                           {"SW_StoreDate", "2026-12-13"},
                           {"SW_StoreClerkNo", "3002"},
                           {"SW_StoreClerk", "杨帆"},
                           {"SW_StoreRoomNo", "V08"},
                           {"SW_EndDate", "2027-03-13"},
                           {"SW_InputGroupID", 7}};
        return t.db.insert(QStringLiteral("Food"),
                           {{{"FD_No", "10001"}, {"FD_Name", "芝华士12年"}, {"FD_CanStore", 1}}})
            && t.db.insert(QStringLiteral("StoredWineMain"),
                           {{{"SWM_No", "0000001"}, {"SWM_GuestName", "孙先生"}, {"SWM_WXUserID", "o-wx-1"}}})
            && t.db.insert(QStringLiteral("WX_MsgTemplate"), {{{"WMT_ID", "T1"}, {"WMT_TemplateType", "cunjiu"}}})
            && t.db.insert(QStringLiteral("StoredWine_Tmp"), rows);
    };
    op.prepare = [request](TestSysset &t) {
        *request = DepositConfirmation::Request();
        request->session = t.sys.session();
        // Must agree with the seeded SW_InputGroupID and with the group passed to load() below.
        request->loadedGroup = 7;
        request->spareMonad = QStringLiteral("CM");
        // This folder belongs to the current fixture, one more reason to build the request again
        // for each new one.
        request->logDir = t.db.dir();
        return DepositConfirmation(t.sys.acZuVor(), t.sys.clock()).load(7, 0, &request->header, &request->lines)
            && request->lines.size() == 2;
    };
    op.run = [request](TestSysset &t, Failure *failure) {
        // confirm() answers with an Outcome, unpacked here into the bool and Failure the test
        // works with; the failure is copied on success too.
        const DepositConfirmation::Outcome o = DepositConfirmation(t.sys.acZuVor(), t.sys.clock()).confirm(*request);
        *failure = o.failure;
        return o.ok;
    };
    return op;
}

// A line of three bottles taken, one kept back as a new line.
Operation retrieval()
{
    // Filled by prepare and used by run, as in confirmation().
    auto request = std::make_shared<RetrievalService::Request>();
    Operation op;
    op.tables = {QStringLiteral("StoredWine"), QStringLiteral("MobileMsgs")};
    op.setup = [](TestSysset &t) {
        return t.db.insert(QStringLiteral("StoredWineMain"),
                           {{{"SWM_No", "0000001"}, {"SWM_GuestName", "孙先生"}, {"SWM_TelNo", "13900000001"}}})
            && t.db.insert(QStringLiteral("StoredWine"),
                           {{{"SW_No", "0000050"},
                             {"SWM_No", "0000001"},
                             {"FD_No", "10001"},
                             {"SW_FoodName", "芝华士12年"},
                             {"SW_Quantity", 3},
                             {"SW_StoreDate", "2026-12-01"},
                             {"SW_EndDate", "2027-03-01"}}});
    };
    op.prepare = [request](TestSysset &t) {
        *request = RetrievalService::Request();
        RetrievalService service(t.sys.acZuVor(), t.sys.clock());
        // setup gives the row no SW_ID, so it is looked up by the number that was seeded.
        const QVariant id = t.sys.acZuVor().scalar(QStringLiteral("Select SW_ID From StoredWine Where SW_No=:no"),
                                                   {{QStringLiteral("no"), QStringLiteral("0000050")}});
        request->session = t.sys.session();
        request->cardNo = QStringLiteral("0000001");
        request->autoNumbers = true;
        request->clerkName = QStringLiteral("张伟");
        request->retrievalSms = {true, QStringLiteral("[G]:[CJ]")};
        request->spareMonad = QStringLiteral("CM");
        // The size check keeps lines[0] below within range.
        if (!service.loadLines(request->cardNo, {id.toLongLong()}, &request->lines) || request->lines.size() != 1)
            return false;
        // Changes the line just loaded, so it has to follow loadLines: 1 of the 3 bottles stays.
        RetrievalService::setContinue(request->lines[0], 1, {});
        return true;
    };
    op.run = [request](TestSysset &t, Failure *failure) {
        const RetrievalService::Outcome o = RetrievalService(t.sys.acZuVor(), t.sys.clock()).retrieve(*request);
        *failure = o.failure;
        return o.ok;
    };
    return op;
}

// Every row of the tables, in key order, as text: read beside Db so that
// reading does not count as one of the operation's statements.
QStringList snapshot(Db &db, const QStringList &tables)
{
    QStringList rows;
    for (const QString &table : tables) {
        QSqlQuery q(db.handle());
        // ORDER BY 1 sorts by the first column, which gives two snapshots the same order and lets
        // them be compared with ==. A table that cannot be read drops the rows gathered so far and
        // leaves one line with the error.
        if (!q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table)))
            return {QStringLiteral("unreadable: ") + q.lastError().text()};
        while (q.next()) {
            // The table's name leads the row, as in "StoredWine|1|...", which is what rowCounts
            // reads back.
            QStringList values{table};
            for (int i = 0; i < q.record().count(); ++i)
                values << q.value(i).toString();
            rows << values.join(QLatin1Char('|'));
        }
    }
    return rows;
}

// Counts the rows of each table by the text before the first bar. A new key starts at 0 before the
// increment; a table without rows gets no entry.
QMap<QString, int> rowCounts(const QStringList &snapshotRows)
{
    QMap<QString, int> counts;
    for (const QString &row : snapshotRows)
        ++counts[row.section(QLatin1Char('|'), 0, 0)];
    return counts;
}

} // namespace

void TestFaults::lostBeforeEveryStatement_data()
{
    QTest::addColumn<sw::Engine>("engine");
    QTest::addColumn<QString>("operation");
    // Crosses every engine with the seven operations. These names must match the keys of the hash
    // in the test below.
    for (Engine e : testEngines())
        for (const char *op : {"deposit", "confirmation", "retrieval", "confiscation", "exchange", "borrow", "return"})
            QTest::addRow("%s/%s", op, qPrintable(engineName(e))) << e << QString::fromLatin1(op);
}

void TestFaults::lostBeforeEveryStatement()
{
    QFETCH(sw::Engine, engine);
    QFETCH(QString, operation);
    const QHash<QString, std::function<Operation()>> operations{
        {QStringLiteral("deposit"), deposit},
        {QStringLiteral("confiscation"), confiscation},
        {QStringLiteral("confirmation"), confirmation},
        {QStringLiteral("retrieval"), retrieval},
        {QStringLiteral("exchange"), exchange},
        {QStringLiteral("borrow"), [] { return borrowing(false); }},
        {QStringLiteral("return"), [] { return borrowing(true); }}};
    // A name missing from the hash would give an empty std::function, and calling that throws. The
    // Operation is made once per data row and serves all its rounds, so its shared state carries
    // over until prepare resets it.
    const Operation op = operations.value(operation)();

    // A run without a fault: how many statements, and what it writes.
    int statements = 0;
    QStringList before, after;
    {
        // In a scope of its own, so this fixture is gone before the rounds below make theirs.
        TestSysset t(engine);
        QVERIFY2(t.isValid(), qPrintable(t.db.error()));
        QVERIFY(op.setup(t));
        QVERIFY(op.prepare(t));
        Db &db = t.sys.acZuVor();
        // Read after prepare, so that the comparison covers run alone.
        before = snapshot(db, op.tables);
        // Set only now, so the statements of setup and prepare are not counted.
        db.setStatementObserver([&](const QString &sql, const Params &) {
            ++statements;
            // With FAULTS_TRACE set, each statement is printed under its number, the same number a
            // failed round names as its cut.
            if (qEnvironmentVariableIsSet("FAULTS_TRACE"))
                qInfo("%d: %s", statements, qPrintable(sql.left(150)));
        });
        Failure failure;
        QVERIFY2(op.run(t, &failure), qPrintable(failure.text()));
        db.setStatementObserver({});
        after = snapshot(db, op.tables);
        // An operation that changed nothing in its tables would make the later comparison with
        // before prove nothing.
        QVERIFY(after != before);
    }
    // With no statements the loop below would not run at all and the test would pass; with two or
    // more, at least one cut falls after another statement has been sent.
    QVERIFY(statements >= 2);

    // Three statements, for example, give three rounds, cut before the first, the second and the
    // third. Each round has its own fixture, so no round sees what another left.
    for (int cut = 1; cut <= statements; ++cut) {
        TestSysset t(engine);
        QVERIFY2(t.isValid(), qPrintable(t.db.error()));
        QVERIFY(op.setup(t));
        QVERIFY(op.prepare(t));
        Db &db = t.sys.acZuVor();
        int seen = 0;
        db.setStatementObserver([&](const QString &, const Params &) {
            // Equal only once, so the link is cut a single time however many statements follow.
            if (++seen == cut)
                db.close(); // the server is gone before this statement
        });
        Failure failure;
        const bool ok = op.run(t, &failure);
        // Taken off before the second attempt, which has to run without a cut.
        db.setStatementObserver({});
        const QString where
            = QStringLiteral("%1, cut before statement %2 of %3").arg(operation).arg(cut).arg(statements);
        QVERIFY2(!ok, qPrintable(where + QStringLiteral(": reported as saved")));
        // Told as a lost link, not as a refusal or a rule of the desk (the
        // fixture's own "candidates" check aside: its read is cut too).
        QVERIFY2(failure.kind == Failure::Kind::LinkLost || failure.what.contains(QLatin1String("candidates")),
                 qPrintable(where + QStringLiteral(": the operator is told \"") + failure.text() + u'"'));
        // The snapshot reads through this same connection, so it has to be open again first.
        QVERIFY2(db.open(), qPrintable(where));
        const QStringList state = snapshot(db, op.tables);
        // The run has already been held to reporting failure, so the only state allowed is the one
        // before it, value for value.
        QVERIFY2(state == before, qPrintable(where + QStringLiteral(": half written\n") + state.join(u'\n')));
        // The server is back: the same operation goes through, once.
        failure = {};
        // Loads again what the screen shows, so the second attempt does not start from data the
        // failed one has handled.
        QVERIFY(op.prepare(t));
        QVERIFY2(op.run(t, &failure), qPrintable(where + QStringLiteral(", again: ") + failure.text()));
        // Only the number of rows per table is compared: values such as IDs may differ after an
        // attempt that was undone. A deposit written twice would show as 4 new lines in place of
        // 2.
        QCOMPARE(rowCounts(snapshot(db, op.tables)), rowCounts(after));
    }
}

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
