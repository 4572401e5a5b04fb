/*
 * Checks StoredWineDetailQuery on six deposit lines with fixed dates and states, then the screen
 * built on it. venue() writes the lines; the slots load them into a RecordModel and compare wine
 * numbers, row order or, on SQLite, the plans of the statements recorded. Filters, paging and the
 * screen run per test engine, the two plan slots on SQLite alone, and tone() without a database.
 * The expected lists rest on the business date 2026-12-13, so a date changed in venue() means
 * working them out again.
 */
#include "desk/QueryStoreWineDetailfrm.h"
#include "queries/StoredWineDetailQuery.h"

#include "support/HostTools.h"
#include "support/QueryPlan.h"
#include "support/Screenshot.h"
#include "support/TestModalRunner.h"
#include "support/TestSysset.h"
#include "support/VenueStatistics.h"
#include "support/XlsReadBack.h"
#include "ui/GridExport.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace sw;
using namespace sw::test;

namespace {

// Two cards of two categories; lines deposited over the last days in every
// state: stored, taken, cancelled, confiscated, expired.
bool venue(TestSysset &t)
{
    auto line = [](const char *no, const char *card, const char *stored, const char *end, const char *clerk) {
        return Params{{"SW_No", no},
                      {"SWM_No", card},
                      {"FD_No", "10001"},
                      {"SW_FoodName", "芝华士12年"},
                      {"SW_Quantity", 2},
                      {"SW_StoreDate", stored},
                      {"SW_EndDate", end},
                      {"SW_StoreClerk", QString::fromUtf8(clerk)},
                      {"SW_StorePrintSetNo", "01"}};
    };
    // Against 2026-12-13, A1 and A2 end in March 2027 and are still due, A3 ended on 12-10, and B1
    // and B2 on 12-01. The flags below go on by list index, so a line inserted in between would
    // shift them.
    QList<Params> lines{line("A1", "0000001", "2026-12-13", "2027-03-13", "张伟"),
                        line("A2", "0000001", "2026-12-12", "2027-03-12", "张伟"),
                        line("A3", "0000001", "2026-12-01", "2026-12-10", "张伟"),
                        line("B1", "0000002", "2026-11-01", "2026-12-01", "杨帆"),
                        line("B2", "0000002", "2026-11-01", "2026-12-01", "杨帆"),
                        line("B3", "0000002", "2026-11-01", "2027-01-01", "杨帆")};
    // B1 is cancelled and B2 confiscated, yet neither is marked taken, which is why the expired
    // filter expects both beside A3.
    lines[3].insert("SW_CanceledFlag", 1);
    lines[4].insert("SW_TurnedStore", 1);
    lines[5].insert("SW_Resumed", 1);
    lines[5].insert("SW_ResumeDate", "2026-12-05");
    return t.db.insert(QStringLiteral("PrintFoodSet"),
                       {{{"PFS_No", "01"}, {"PFS_Name", "一楼吧台"}, {"PFS_CanStoreWine", 1}}})
        && t.db.insert(QStringLiteral("StoreWineType"), {{{"SWT_Name", "普通存酒"}}, {{"SWT_Name", "会员存酒"}}})
        && t.db.insert(QStringLiteral("Food"), {{{"FD_No", "10001"}, {"FD_Name", "芝华士12年"}, {"FD_CanStore", 1}}})
        && t.db.insert(QStringLiteral("StoredWineMain"),
                       {{{"SWM_No", "0000001"}, {"SWM_GuestName", "孙先生"}, {"SWM_StoreType", 1}},
                        {{"SWM_No", "0000002"}, {"SWM_GuestName", "周女士"}, {"SWM_StoreType", 2}}})
        && t.db.insert(QStringLiteral("StoredWine"), lines);
}

// Sorted, so a comparison tells which lines were found and nothing of their order; paging() checks
// the order itself. The query's model and the grid's both pass through here, so both must keep the
// wine number in column 1.
QStringList numbers(QAbstractItemModel *m)
{
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, 1).data().toString();
    out.sort();
    return out;
}

} // namespace

class TestDetailQuery : public QObject
{
    Q_OBJECT

private slots:
    void filters_data();
    void filters();
    void paging_data();
    void paging();
    // The planner may choose another path once statistics exist, so the plan is checked in both
    // conditions.
    void pagesReadInAnIndexOrder_data()
    {
        QTest::addColumn<bool>("analysed");
        QTest::newRow("no statistics") << false;
        QTest::newRow("a venue's statistics") << true;
    }
    void pagesReadInAnIndexOrder();
    void aRareGuestReadsItsCards_data()
    {
        QTest::addColumn<bool>("analysed");
        QTest::newRow("no statistics") << false;
        QTest::newRow("a venue's statistics") << true;
    }
    void aRareGuestReadsItsCards();
    void tone_data();
    void tone();
    void screen_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void screen();
};

// "what" names a filter that filters() turns into Filter fields, so the two must be extended
// together: a name it doesn't know leaves just the business date set.
void TestDetailQuery::filters_data()
{
    addEngineColumn();
    QTest::addColumn<QString>("what");
    QTest::addColumn<QStringList>("expected");
    for (Engine e : testEngines()) {
        const QByteArray n = engineName(e).toLatin1();
        // The lower bound is inclusive: A2 was stored on 2026-12-12 itself.
        QTest::addRow("%s deposited from 12-12", n.constData()) << e << "from" << QStringList{"A1", "A2"};
        QTest::addRow("%s expired, not taken", n.constData()) << e << "expired" << QStringList{"A3", "B1", "B2"};
        // B3 ends on 2027-01-01 and would be due by its date, but the taken flag keeps it out.
        QTest::addRow("%s due, not taken", n.constData()) << e << "due" << QStringList{"A1", "A2"};
        QTest::addRow("%s taken", n.constData()) << e << "taken" << QStringList{"B3"};
        QTest::addRow("%s one character of the guest", n.constData()) << e << "guest" << QStringList{"B1", "B2", "B3"};
        QTest::addRow("%s card category", n.constData()) << e << "category" << QStringList{"A1", "A2", "A3"};
        QTest::addRow("%s staff, exactly", n.constData()) << e << "clerk" << QStringList{"A1", "A2", "A3"};
        QTest::addRow("%s wine number contains", n.constData()) << e << "wine" << QStringList{"A1", "B1"};
        // Fragments rare enough for the text index.
        QTest::addRow("%s a whole guest name", n.constData()) << e << "whole guest" << QStringList{"B1", "B2", "B3"};
        // The digits 00001 occur in 0000001 but not in 0000002.
        QTest::addRow("%s a card number's digits", n.constData()) << e << "card" << QStringList{"A1", "A2", "A3"};
        // The card digits fit the first card and the guest holds the second; both conditions must
        // hold for one line, so nothing is left.
        QTest::addRow("%s a card number and a guest apart", n.constData()) << e << "card and guest" << QStringList{};
    }
}

// Each filter alone; "已到期未取" keeps cancelled and confiscated lines never
// taken, as only the retrieval flag is looked at.
void TestDetailQuery::filters()
{
    SW_ENGINE_SYS(t);
    QFETCH(QString, what);
    QFETCH(QStringList, expected);
    QVERIFY(venue(t));
    StoredWineDetailQuery query(t.sys.acZuVor());
    StoredWineDetailQuery::Filter f;
    // Expired and due are judged against this date and not the clock, so the expected lists hold
    // on whatever day the test runs.
    f.businessDate = QStringLiteral("2026-12-13");
    if (what == QLatin1String("from"))
        f.storeFrom = QDate(2026, 12, 12);
    else if (what == QLatin1String("expired"))
        f.state = StoredWineDetailQuery::Filter::ExpiredNotRetrieved;
    else if (what == QLatin1String("due"))
        f.state = StoredWineDetailQuery::Filter::DueNotRetrieved;
    else if (what == QLatin1String("taken"))
        f.state = StoredWineDetailQuery::Filter::Retrieved;
    else if (what == QLatin1String("guest"))
        f.guest = QStringLiteral("周");
    else if (what == QLatin1String("category"))
        f.cardType = 1;
    else if (what == QLatin1String("clerk"))
        f.storeClerk = QStringLiteral("张伟");
    else if (what == QLatin1String("wine"))
        f.wineNo = QStringLiteral("1");
    else if (what == QLatin1String("whole guest"))
        f.guest = QStringLiteral("周女士");
    else if (what == QLatin1String("card"))
        f.cardNo = QStringLiteral("00001");
    else if (what == QLatin1String("card and guest")) {
        f.cardNo = QStringLiteral("00001");
        f.guest = QStringLiteral("周女士");
    }
    // Made without a parent, so the unique_ptr is the model's one owner.
    std::unique_ptr<RecordModel> m(StoredWineDetailQuery::newModel(nullptr));
    QVERIFY(query.load(&f, m.get()));
    QCOMPARE(numbers(m.get()), expected);
}

// Card 0000001 has three lines, so pages of 1 and 2 break inside a card and a page of 3 ends where
// the cards meet; 6 holds the list exactly and 7 has room to spare.
void TestDetailQuery::paging_data()
{
    addEngineColumn();
    QTest::addColumn<int>("page");
    for (Engine e : testEngines())
        for (int page : {1, 2, 3, 6, 7})
            QTest::addRow("%s page of %d", engineName(e).toLatin1().constData(), page) << e << page;
}

// Pages follow each other without gap or repeat, also across lines of one
// card (same first sort key), in the order of the whole list.
void TestDetailQuery::paging()
{
    SW_ENGINE_SYS(t);
    QFETCH(int, page);
    QVERIFY(venue(t));
    StoredWineDetailQuery query(t.sys.acZuVor());
    std::unique_ptr<RecordModel> whole(StoredWineDetailQuery::newModel(nullptr));
    QVERIFY(query.load(nullptr, whole.get()));
    QCOMPARE(whole->rowCount(), 6);
    // The default page must hold the whole list, or the reference order used below would be cut
    // short.
    QVERIFY(!whole->canFetchMore());
    query.setPageSize(page);
    std::unique_ptr<RecordModel> paged(StoredWineDetailQuery::newModel(nullptr));
    QVERIFY(query.load(nullptr, paged.get()));
    QCOMPARE(paged->rowCount(), std::min(page, 6));
    // A full page can't tell whether it was the last: with 6, all lines are in, yet the model
    // still offers more and the next fetch adds nothing. A page of 7 comes back short with 6 rows,
    // so the end is known at once.
    QCOMPARE(paged->canFetchMore(), page <= 6);
    paged->fetchAll();
    QCOMPARE(paged->rowCount(), 6);
    for (int r = 0; r < 6; ++r)
        QCOMPARE(paged->text(r, QStringLiteral("SW_No")), whole->text(r, QStringLiteral("SW_No")));
}

// The venue on SQLite, with what ANALYZE leaves on a venue's file of five
// years or without it.
static bool sqliteVenue(TestSysset &t, bool analysed)
{
    // Statistics go in after the rows; when they aren't wanted, venue() alone decides the result.
    return venue(t) && (!analysed || giveVenueStatistics(t.db.db()));
}

// On SQLite, without statistics (as a venue's file is unless analysed) and
// with a venue's, neither the first page nor the next may sort the whole
// join: each reads the index in the list's order.
void TestDetailQuery::pagesReadInAnIndexOrder()
{
    QFETCH(bool, analysed);
    TestSysset t(Engine::Sqlite);
    QVERIFY2(t.isValid(), qPrintable(t.db.error()));
    QVERIFY(sqliteVenue(t, analysed));
    Db &db = t.sys.acZuVor();
    // Made after the inserts, so that they aren't among the statements counted below.
    SentStatements recorder(db);
    StoredWineDetailQuery query(db);
    query.setPageSize(2);
    std::unique_ptr<RecordModel> rows(StoredWineDetailQuery::newModel(nullptr));
    QVERIFY(query.load(nullptr, rows.get()));
    QVERIFY(rows->canFetchMore());
    rows->fetchMore({});
    const QList<QPair<QString, Params>> sent = recorder.list();
    // One statement for each of the two pages; a separate count of the rows would make it more.
    QCOMPARE(sent.size(), 2);
    for (const auto &[sql, params] : sent) {
        const QString text = sqlitePlan(db, sql, params);
        // SQLite writes TEMP B-TREE in a plan where it has to sort rows itself. With the index
        // named and no such step, rows come off the index in order and reading can stop once the
        // page is full.
        QVERIFY2(text.contains(QStringLiteral("ix_StoredWine_SWM_No_SW_ID"))
                     && !text.contains(QStringLiteral("TEMP B-TREE")),
                 qPrintable(text));
    }
}

// A whole guest name, which the text index finds in few cards: the join
// starts from those cards and looks their lines up card by card, never
// walking the lines.
void TestDetailQuery::aRareGuestReadsItsCards()
{
    QFETCH(bool, analysed);
    TestSysset t(Engine::Sqlite);
    QVERIFY2(t.isValid(), qPrintable(t.db.error()));
    QVERIFY(sqliteVenue(t, analysed));
    Db &db = t.sys.acZuVor();
    SentStatements recorder(db);
    StoredWineDetailQuery query(db);
    StoredWineDetailQuery::Filter f;
    f.guest = QStringLiteral("周女士");
    std::unique_ptr<RecordModel> rows(StoredWineDetailQuery::newModel(nullptr));
    QVERIFY(query.load(&f, rows.get()));
    const QList<QPair<QString, Params>> sent = recorder.list();
    QCOMPARE(rows->rowCount(), 3);
    // QCOMPARE leaves the slot on a mismatch, so sent[0] below is read just when one statement was
    // sent.
    QCOMPARE(sent.size(), 1);
    const QString text = sqlitePlan(db, sent[0].first, sent[0].second);
    // SW is the alias of the lines: a SEARCH by SWM_No looks up the lines of one card, while SCAN
    // SW would go through the table.
    QVERIFY2(readsTextIndex(text)
                 && text.contains(QStringLiteral("SEARCH SW USING INDEX ix_StoredWine_SWM_No_SW_ID (SWM_No=?)"))
                 && !text.contains(QStringLiteral("SCAN SW")),
             qPrintable(text));
}

// An end date equal to the business day is still Plain and the day before is Expired, so a line
// keeps its last day. The last three rows ended on 12-01 and yet aren't Expired: here the state 未取
// alone leads to that tone, and a confiscated line stays Plain.
void TestDetailQuery::tone_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("tone");
    using T = StoredWineDetailQuery::Tone;
    QTest::newRow("stored") << "未取"
                            << "2026-12-13" << int(T::Plain);
    QTest::newRow("expired") << "未取"
                             << "2026-12-12" << int(T::Expired);
    QTest::newRow("taken") << "已取"
                           << "2026-12-01" << int(T::Retrieved);
    QTest::newRow("cancelled") << "已取消"
                               << "2026-12-01" << int(T::Cancelled);
    QTest::newRow("confiscated") << "充公"
                                 << "2026-12-01" << int(T::Plain);
}

void TestDetailQuery::tone()
{
    QFETCH(QString, state);
    QFETCH(QString, end);
    QFETCH(int, tone);
    QCOMPARE(int(StoredWineDetailQuery::toneOf(state, end, QStringLiteral("2026-12-13"))), tone);
}

// The screen opens on every line whatever the dates show; "&Q.查询" then
// keeps yesterday's and today's deposits; a .txt name exports as .xls.
void TestDetailQuery::screen()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    TestModalRunner runner;
    TfrmQueryStoreWineDetail screen(t.sys, t.services, runner);
    QVERIFY(fitsTheBar(screen));
    auto *grid = screen.findChild<QAbstractItemView *>(QStringLiteral("grdDetail"));
    QCOMPARE(grid->model()->rowCount(), 6);
    QCOMPARE(grid->model()->index(0, 6).data().toString(), QStringLiteral("2.0"));
    saveScreenshot(screen, QStringLiteral("TfrmQueryStoreWineDetail"));
    screen.Query();
    QCOMPARE(numbers(grid->model()), (QStringList{"A1", "A2"}));
    // "&D.导出" as the bar presses it: the name typed, and where the
    // workbook went said.
    const QString name = t.db.dir() + QStringLiteral("/明细.txt");
    // Answers the path question in place of a dialog. The lambda refers to the local name, so the
    // asker is cleared again right after the click.
    SetExportPathAsker([&](QWidget *, const QString &) { return name; });
    t.prompter.clear();
    QTest::mouseClick(screen.findChild<QPushButton *>(QStringLiteral("btnExport")), Qt::LeftButton);
    SetExportPathAsker({});
    // The .txt ending is replaced, not extended, and the message must name the workbook really
    // written. The prompter was emptied before the click, so this is all it may hold.
    QCOMPARE(t.prompter.texts(), QStringList{ExportedText(t.db.dir() + QStringLiteral("/明细.xls"))});
    QVERIFY(t.prompter.texts().first().contains(QDir::toNativeSeparators(t.db.dir())));
    QString error;
    QVERIFY(!QFile::exists(name));
    // Reading the workbook back needs programs outside the test, so this stands behind the checks
    // that do without them.
    SW_SKIP_WITHOUT_HOST_TOOLS();
    const QJsonArray rows = readBack(t.db.dir() + QStringLiteral("/明细.xls"), &error);
    // A title row and the two lines Query() left, so the export follows the grid and not the six
    // lines stored.
    QVERIFY2(rows.size() == 3, qPrintable(error));
    QCOMPARE(rows[0].toArray().size(), 24);
    QCOMPARE(rows[0].toArray()[0].toArray()[1].toString(), QStringLiteral("登记单"));
    const QString csv = libreOfficeCsv(t.db.dir() + QStringLiteral("/明细.xls"), &error);
    QVERIFY2(csv.startsWith(QStringLiteral("登记单,酒卡号,客人")), qPrintable(error + csv));
}

// Q_OBJECT is used in a .cpp here, so the moc output has to be included below.
QTEST_MAIN(TestDetailQuery)
#include "tst_detailquery.moc"
