/*
 * Checks the list of visible cards that hold wine, first as the queries of VisibleCardList and
 * then as the TfrmSmallStoreWineList window built on them. Each test fills a database of its own,
 * from the five cards of venue() or, for the paging test, from ten cards made for it, and the
 * query tests pass the day in so that expiry does not depend on the clock. Rows come a page at a
 * time, so tests of paging call fetchAll before they compare. Others write lines with plain SQL to
 * see that StoredWineHeld follows, or read the query plans of SQLite and PostgreSQL.
 */
#include "db/HeldLines.h"
#include "desk/SmallStoreWineListfrm.h"
#include "desk/VisibleCardList.h"
#include "storedwine/ChainBranches.h"
#include "storedwine/LineHistory.h"

#include "support/ChainFixture.h"
#include "support/EnterKeys.h"
#include "support/QueryPlan.h"
#include "support/Screenshot.h"
#include "support/TestModalRunner.h"
#include "support/TestSysset.h"
#include "support/VenueStatistics.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>

using namespace sw;
using namespace sw::test;

namespace {

// Cards: 0000001 open with wine at bar 01; 0000002 whose only line expired
// yesterday; 0000003 with a bar-restricted drink of bar 02, already taken,
// and a whole bottle at 01; 0000004 with an opened bottle of bar 02;
// 0000005 written off. Serials S1…S4 on the first four.
bool venue(TestDb &db)
{
    // The phone and the bar code are derived from the card number, so tests can type them without
    // looking them up: 0000004 gets the phone 13900000004 and the bar code 26120004. A search for
    // 00004 in the phones therefore meets this card alone.
    auto card = [](const char *no, const char *guest, const char *serial, const char *old) {
        return Params{{"SWM_No", no},
                      {"SWM_GuestName", QString::fromUtf8(guest)},
                      {"SWM_StoreType", 1},
                      {"SWM_StoreCardID", serial},
                      {"SWM_OldNo", old},
                      {"SWM_TelNo", QString::fromLatin1("1390000000" + QByteArray(no).right(1))},
                      {"SWM_TiaoxingMa", QString::fromLatin1(QByteArray("2612") + QByteArray(no).right(4))}};
    };
    // The opened flag decides where the amount goes. An opened line has quantity 0 and a spare
    // quantity of 0.5; a whole one has quantity 2 and nothing spare. The bar number is text, as
    // the bar rules compare it with "01".
    auto line = [](const char *wine, const char *card, const char *food, const char *bar, int opened, const char *end,
                   int resumed) {
        return Params{{"SW_No", wine},
                      {"SWM_No", card},
                      {"FD_No", food},
                      {"SW_StorePrintSetNo", bar},
                      {"SW_OpenedFlag", opened},
                      {"SW_Quantity", opened ? 0 : 2},
                      {"SW_SpareQuantity", opened ? 0.5 : 0},
                      {"SW_StoreDate", "2026-12-01"},
                      {"SW_EndDate", end},
                      {"SW_Resumed", resumed}};
    };
    // Only 0000003 has an old number, 0000009, which the old-number search relies on. 0000005 has
    // an empty serial, so no serial leads to it.
    QList<Params> cards{card("0000001", "孙先生", "S1", ""), card("0000002", "周女士", "S2", ""),
                        card("0000003", "钱先生", "S3", "0000009"), card("0000004", "李女士", "S4", ""),
                        card("0000005", "赵先生", "", "")};
    cards[4].insert("SWM_IfWriteOff", 1);
    // The inserts are chained, so the first that fails stops the rest and the caller's QVERIFY
    // reports it. C1 goes in before C2, and the cancel test checks that order. Drink 20002 has the
    // flag for other bars at 0, which is what ties C1 to bar 02.
    return db.insert(QStringLiteral("StoreWineType"), {{{"SWT_Name", "普通存酒"}}})
        && db.insert(QStringLiteral("Food"),
                     {{{"FD_No", "10001"}, {"FD_Name", "芝华士12年"}, {"FD_CanResumeDefferentPrintNo", 1}},
                      {{"FD_No", "20002"}, {"FD_Name", "拉菲传奇"}, {"FD_CanResumeDefferentPrintNo", 0}}})
        && db.insert(QStringLiteral("StoredWineMain"), cards)
        && db.insert(QStringLiteral("StoredWine"),
                     {line("A1", "0000001", "10001", "01", 0, "2027-01-01", 0),
                      line("B1", "0000002", "10001", "01", 0, "2026-12-12", 0),
                      line("C1", "0000003", "20002", "02", 0, "2027-01-01", 1),
                      line("C2", "0000003", "10001", "01", 0, "2027-01-01", 0),
                      line("D1", "0000004", "10001", "02", 1, "2027-01-01", 0),
                      line("E1", "0000005", "10001", "01", 0, "2027-01-01", 1)});
}

QStringList cardsOf(const RecordModel &m)
{
    // Only the rows already loaded are read. With a small page size the caller has to run fetchAll
    // first, or the result ends at the first page. Numbers are trimmed so that padding from the
    // database does not spoil the comparison.
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.text(r, QStringLiteral("SWM_No")).trimmed();
    return out;
}

} // namespace

class TestVisibleList : public QObject
{
    Q_OBJECT

private slots:
    void enterWalksTheSearch();
    void membersWineAtTheOtherBranches();
    // Tests that vary by engine alone have their data function here in the class. Those with more
    // columns define it beside the test, where the rows can be read together with the code that
    // fetches them.
    void cards_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void cards();
    void search_data();
    void search();
    void barRules_data();
    void barRules();
    void cancelAll_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void cancelAll();
    void screen_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void screen();
    void retrievalSendsTheDaysPassword_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void retrievalSendsTheDaysPassword();
    void aCardBeyondTheFirstPage_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void aCardBeyondTheFirstPage();
    void heldCardsPageByPage_data();
    void heldCardsPageByPage();
    void heldLinesFollowTheLines_data();
    void heldLinesFollowTheLines();
    void longExpiredLinesAreForgotten_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void longExpiredLinesAreForgotten();
    void typedNumberAmongHeldCards_data();
    void typedNumberAmongHeldCards();
    void plansOnSqlite_data();
    void plansOnSqlite();
    void typedNumberWalksItsGramOnPostgres();
};

// A card whose only line expired yesterday shows only with "显示全部存酒",
// with nothing left to give back.
void TestVisibleList::cards()
{
    SW_ENGINE_DB(db);
    QVERIFY(venue(db));
    VisibleCardList list(db.db());
    std::unique_ptr<RecordModel> m(VisibleCardList::newCardModel(nullptr));
    // On the 13th the line of 0000002, which ended on the 12th, no longer counts. 0000005 is
    // written off and its one line was given back, so 0000001, 0000003 and 0000004 are left.
    QVERIFY(list.loadCards(false, QStringLiteral("2026-12-13"), m.get()));
    QCOMPARE(cardsOf(*m), (QStringList{"0000001", "0000003", "0000004"}));
    // The same model is loaded again, and the comparison shows that a load replaces the rows
    // rather than adding to them.
    QVERIFY(list.loadCards(true, QStringLiteral("2026-12-13"), m.get()));
    QCOMPARE(cardsOf(*m), (QStringList{"0000001", "0000002", "0000003", "0000004", "0000005"}));
    // Rows follow the card number, so row 1 is 0000002, whose expired line counts as nothing left,
    // and row 4 is the written-off 0000005.
    QCOMPARE(m->value(1, QStringLiteral("SW_Count")).toInt(), 0);
    QCOMPARE(m->text(4, QStringLiteral("SWM_State")), QStringLiteral("取消"));
    std::unique_ptr<RecordModel> lines(VisibleCardList::newLineModel(nullptr));
    // Card 0000003 has C1, already given back, and C2, still kept. Without the flag only C2 is
    // listed; with it both are.
    QVERIFY(list.loadLines(QStringLiteral("0000003"), false, lines.get()));
    QCOMPARE(lines->rowCount(), 1);
    QVERIFY(list.loadLines(QStringLiteral("0000003"), true, lines.get()));
    QCOMPARE(lines->rowCount(), 2);
}

void TestVisibleList::search_data()
{
    addEngineColumn();
    QTest::addColumn<QString>("no");
    QTest::addColumn<QString>("oldNo");
    QTest::addColumn<QString>("guest");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<bool>("byPhone");
    QTest::addColumn<QStringList>("cards");
    for (Engine e : testEngines()) {
        const QByteArray n = engineName(e).toLatin1();
        // A number matches as a fragment: 0001 is found in 0000001 and in no other number of the
        // venue.
        QTest::addRow("%s number", n.constData()) << e << "0001"
                                                  << ""
                                                  << ""
                                                  << "" << false << QStringList{"0000001"};
        // The number 0001 alone would find 0000001. The typed old number 0009 takes its place, so
        // the answer is 0000003, whose old number is 0000009.
        QTest::addRow("%s old number replaces it", n.constData()) << e << "0001"
                                                                  << "0009"
                                                                  << ""
                                                                  << "" << false << QStringList{"0000003"};
        // Number and guest narrow each other: 000 is in all five numbers, and 女士 leaves 周女士 and
        // 李女士, cards 0000002 and 0000004.
        QTest::addRow("%s number and guest", n.constData()) << e << "000"
                                                            << ""
                                                            << "女士"
                                                            << "" << false << QStringList{"0000002", "0000004"};
        // With the phone flag set the number box is ignored. Were both asked, 0001 and the phone
        // 00004 would have no card in common and the list would be empty.
        QTest::addRow("%s phone alone", n.constData()) << e << "0001"
                                                       << ""
                                                       << ""
                                                       << "00004" << true << QStringList{"0000004"};
        QTest::addRow("%s nothing typed", n.constData())
            << e << ""
            << ""
            << ""
            << "" << false << QStringList{"0000001", "0000002", "0000003", "0000004", "0000005"};
    }
}

// Typing an old number searches by it instead of the number.
void TestVisibleList::search()
{
    QFETCH(QString, no);
    QFETCH(QString, oldNo);
    QFETCH(QString, guest);
    QFETCH(QString, phone);
    QFETCH(bool, byPhone);
    QFETCH(QStringList, cards);
    SW_ENGINE_DB(db);
    QVERIFY(venue(db));
    std::unique_ptr<RecordModel> m(VisibleCardList::newCardModel(nullptr));
    VisibleCardList list(db.db());
    list.setPageSize(2); // the search holds across pages
    const QString day = QStringLiteral("2026-12-13");
    // Loads, reads all pages and returns the card numbers. A failed load gives a marker instead of
    // an empty list, so that it cannot pass for a search that found nothing.
    auto found = [&](bool all, const VisibleCardSearch &search) {
        QStringList kept;
        if (!list.loadCards(all, day, m.get(), search))
            return QStringList{QStringLiteral("(failed)")};
        // With two cards a page, the third card and those after it reach the model only through
        // this call.
        m->fetchAll();
        for (int r = 0; r < m->rowCount(); ++r)
            kept << m->text(r, QStringLiteral("SWM_No"));
        return kept;
    };
    const VisibleCardSearch s{no, oldNo, guest, QString(), phone, byPhone};
    QCOMPARE(found(true, s), cards);
    // The count comes from a query of its own and has to agree with the pages that were listed.
    QCOMPARE(list.countCards(true, day, s), qint64(cards.size()));
    // The cards that hold wine: the same search among them.
    const QStringList holding = found(false, {});
    // The expected cards among those with wine are worked out from the row's own list. For "number
    // and guest" that list is 0000002 and 0000004, and the holding cards are 0000001, 0000003 and
    // 0000004, so 0000004 remains.
    QStringList held;
    for (const QString &card : cards)
        if (holding.contains(card))
            held << card;
    QCOMPARE(found(false, s), held);
    QCOMPARE(list.countCards(false, day, s), qint64(held.size()));
}

void TestVisibleList::barRules_data()
{
    addEngineColumn();
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("found"); // by reading the card at bar 01
    for (Engine e : testEngines()) {
        const QByteArray n = engineName(e).toLatin1();
        QTest::addRow("%s any bar", n.constData()) << e << "0000001"
                                                   << "S1"
                                                   << ""
                                                   << "0000001";
        // C1 is a drink restricted to bar 02, and barProblem names it even though it was given
        // back. Reading the card still finds it, because C2 lies at bar 01 and may be handed out
        // there.
        QTest::addRow("%s restricted, already taken", n.constData()) << e << "0000003"
                                                                     << "S3"
                                                                     << "存酒项目:拉菲传奇被限制只能在存酒的吧台:02取!"
                                                                     << "0000003";
        // The only line, D1, is an opened bottle of bar 02. Bar 01 may not give it out, so the
        // serial S4 exists and yet reading it finds no card.
        QTest::addRow("%s opened at another bar", n.constData()) << e << "0000004"
                                                                 << "S4"
                                                                 << "存酒项目:芝华士12年为开瓶的存酒,不允许跨吧台取!"
                                                                 << "";
        // Here the card and the serial are asked separately: 0000001 has no bar problem, while S9
        // belongs to no card at all.
        QTest::addRow("%s unknown serial", n.constData()) << e << "0000001"
                                                          << "S9"
                                                          << ""
                                                          << "";
    }
}

// The bar rules of a retrieval without the card look at every line; reading
// the card finds it only where this bar may give something back.
void TestVisibleList::barRules()
{
    SW_ENGINE_DB(db);
    QFETCH(QString, card);
    QFETCH(QString, serial);
    QFETCH(QString, problem);
    QFETCH(QString, found);
    QVERIFY(venue(db));
    VisibleCardList list(db.db());
    QCOMPARE(list.barProblem(card, QStringLiteral("01")), problem);
    // Filled by the lookup when a card is found. In the rows that find nothing the last comparison
    // demands that it stays empty, so a caller cannot pick up a card it was refused.
    QString bound;
    QCOMPARE(list.cardBySerial(serial, QStringLiteral("01"), &bound),
             found.isEmpty() ? Lookup::NotFound : Lookup::Found);
    QCOMPARE(bound, found);
}

// Every line of the card, retrieved ones too, is cancelled with it, and
// each gets its history row, in the order the lines were made.
void TestVisibleList::cancelAll()
{
    SW_ENGINE_DB(db);
    QVERIFY(venue(db));
    Failure failure;
    Session session;
    // The name is checked again at the end, where the card must carry it as the clerk who wrote it
    // off.
    session.operatorName = QStringLiteral("管理员");
    // The history rows read below are asked for through this session setting.
    session.lineHistory = true;
    const FixedClock clock;
    QVERIFY2(VisibleCardList(db.db()).cancelCard(session, clock, QStringLiteral("0000003"), &failure),
             qPrintable(failure.text()));
    // Two lines means that C1, given back long before, was cancelled as well as C2.
    QCOMPARE(db.count(QStringLiteral("StoredWine"), QStringLiteral("SWM_No='0000003' And SW_CanceledFlag=1")), 2);
    QSqlQuery q(db.db().handle());
    // Reading by sequence shows the order in which the history was written; the line ids must then
    // rise, C1 before C2.
    QVERIFY(q.exec(QStringLiteral("Select H.SW_ID,H.SWH_Kind From StoredWineHistory H Order By H.SWH_Seq")));
    QList<qint64> ids;
    while (q.next()) {
        QCOMPARE(q.value(1).toString(), QStringLiteral("撤销"));
        ids << q.value(0).toLongLong();
    }
    QCOMPARE(ids.size(), 2);
    QVERIFY(ids[0] < ids[1]);
    QVERIFY(LineHistory::verify(db.db()).ok);
    // Cancelling the lines is not enough: the card itself has to be marked as written off, with
    // the operator's name.
    QCOMPARE(db.count(QStringLiteral("StoredWineMain"),
                      QStringLiteral("SWM_No='0000003' And SWM_IfWriteOff=1 And SWM_WriteOffClerk='管理员'")),
             1);
}

// Rights decide the buttons; a bar code opens the retrieval of its card.
// More cards than a page: the count stands apart, and a card read by its
// bar code far down the list is found and shown once its retrieval is done.
void TestVisibleList::aCardBeyondTheFirstPage()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t.db));
    QList<Params> cards, lines;
    for (int i = 1; i <= 250; ++i) {
        // Adding 1000 keeps every number at seven digits and in counting order: i=1 gives 0001001
        // and i=250 gives 0001250, all after the venue's own cards.
        const QString no = QStringLiteral("000%1").arg(1000 + i);
        cards << Params{{"SWM_No", no},
                        {"SWM_GuestName", QStringLiteral("客人%1").arg(i)},
                        {"SWM_StoreType", 1},
                        {"SWM_TiaoxingMa", QStringLiteral("2612") + no.right(4)}};
        lines << Params{{"SW_No", QStringLiteral("W%1").arg(i)},
                        {"SWM_No", no},
                        {"FD_No", "10001"},
                        {"SW_StorePrintSetNo", "01"},
                        {"SW_Quantity", 1},
                        {"SW_StoreDate", "2026-12-01"},
                        {"SW_EndDate", "2027-06-01"}};
    }
    QVERIFY(t.db.insert(QStringLiteral("StoredWineMain"), cards) && t.db.insert(QStringLiteral("StoredWine"), lines));
    t.sys.params.storeWineMode = 1;
    t.sys.rights.canRetrieve = true;
    TestModalRunner runner;
    TfrmSmallStoreWineList screen(t.sys, t.services, runner);
    // The retrieval is replaced by one that reports success at once, so the test sees only what
    // the list does afterwards.
    screen.setRetrieval([](const QString &) { return true; });
    auto *list = screen.findChild<QAbstractItemView *>(QStringLiteral("grddbvStoreWineMainList"));
    // The 250 new cards and the venue's three that hold wine make 253. The label has to show that
    // total although the model below has loaded fewer rows.
    QCOMPARE(screen.findChild<QLabel *>(QStringLiteral("lblCardCount"))->text(), QStringLiteral("共253张"));
    QVERIFY(list->model()->rowCount() < 253);
    // The bar code is 2612 and the last four digits of 0001250, the last card in the list's order
    // and so not among the rows loaded so far.
    screen.findChild<QLineEdit *>(QStringLiteral("edtTiaoXingMa"))->setText(QStringLiteral("26121250"));
    screen.barcodeEntered();
    QCOMPARE(screen.currentCard(), QStringLiteral("0001250"));
}

// The list is read a page at a time from the held lines: each card once,
// whatever its lines, cancelled lines counted until their date passes, the
// card's own state and the search asked before the page stops.
void TestVisibleList::heldCardsPageByPage_data()
{
    addEngineColumn();
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("guest");
    QTest::addColumn<int>("cap");
    QTest::addColumn<QStringList>("cards");
    // Of the ten cards made in the test these five are to be listed. 0000014 and 0000019 stay
    // because of a cancelled line whose date has not passed.
    const QStringList all{"0000011", "0000012", "0000014", "0000019", "0000020"};
    for (Engine e : testEngines()) {
        const QByteArray n = engineName(e).toLatin1();
        QTest::addRow("%s a card a page", n.constData()) << e << 1 << QString() << QString() << 1000 << all;
        QTest::addRow("%s two a page", n.constData()) << e << 2 << QString() << QString() << 1000 << all;
        QTest::addRow("%s all on one page", n.constData()) << e << 200 << QString() << QString() << 1000 << all;
        // 0000013 has only an expired line. The list starts at the next card that qualifies,
        // 0000014, which drops the first two of the five.
        QTest::addRow("%s from a card without wine", n.constData())
            << e << 2 << QStringLiteral("0000013") << QString() << 1000 << all.mid(2);
        // 王 is in the names of 0000014, 0000016 and 0000020, and 0000016 is written off. With one
        // card a page, the search must pass over 0000019 and not take it for the end of the list.
        QTest::addRow("%s a guest, cards between skipped", n.constData())
            << e << 1 << QString() << QString::fromUtf8("王") << 1000 << QStringList{"0000014", "0000020"};
        // 王先 fits 0000016 and 0000020 only, and the first is written off. The first page must
        // therefore get past every other card before it has anything to show.
        QTest::addRow("%s a guest on the last card only", n.constData())
            << e << 1 << QString() << QString::fromUtf8("王先") << 1000 << QStringList{"0000020"};
        // The cap limits the count and not the list: counting stops at three, one above the cap of
        // two, while all five cards are still read.
        QTest::addRow("%s counted past the cap", n.constData()) << e << 2 << QString() << QString() << 2 << all;
    }
}

void TestVisibleList::heldCardsPageByPage()
{
    QFETCH(int, page);
    QFETCH(QString, from);
    QFETCH(QString, guest);
    QFETCH(int, cap);
    QFETCH(QStringList, cards);
    SW_ENGINE_DB(db);
    // 11 one line; 12 three lines; 13 expired; 14 only a cancelled line
    // still in date; 15 a cancelled line past its date; 16 written off; 17
    // given back as a card; 18 lines taken and confiscated; 19 an expired
    // line and a cancelled one in date; 20 one line.
    struct Line
    {
        // One stored line in short form. The three flags default to 0, so a plain line needs just
        // its card and its last day.
        const char *card;
        const char *end;
        int cancelled = 0, resumed = 0, turned = 0;
    };
    // The third line of 0000012 ends on the very day that is asked. Its three lines must still
    // give one row in the list.
    const QList<Line> held{
        {"0000011", "2027-01-01"},       {"0000012", "2027-01-01"},          {"0000012", "2027-02-01"},
        {"0000012", "2026-12-13"},       {"0000013", "2026-12-12"},          {"0000014", "2027-01-01", 1},
        {"0000015", "2026-12-12", 1},    {"0000016", "2027-01-01"},          {"0000017", "2027-01-01"},
        {"0000018", "2027-01-01", 0, 1}, {"0000018", "2027-01-01", 0, 0, 1}, {"0000019", "2026-12-01"},
        {"0000019", "2027-01-01", 1},    {"0000020", "2027-01-01"}};
    QList<Params> cardRows, lineRows;
    // Card 0000016 is written off and 0000017 given back on the card itself, though both have a
    // line in date. They show that the card's own state is looked at too.
    for (int i = 11; i <= 20; ++i)
        cardRows << Params{{"SWM_No", QStringLiteral("00000%1").arg(i)},
                           {"SWM_GuestName",
                            QString::fromUtf8(i == 14                  ? "王女士"
                                                  : i == 16 || i == 20 ? "王先生"
                                                                       : "李女士")},
                           {"SWM_StoreType", 1},
                           {"SWM_IfWriteOff", i == 16 ? 1 : 0},
                           {"SWM_Resumed", i == 17 ? 1 : 0}};
    int wine = 0;
    for (const Line &l : held)
        lineRows << Params{{"SW_No", QStringLiteral("W%1").arg(++wine)},
                           {"SWM_No", l.card},
                           {"FD_No", "10001"},
                           {"SW_StorePrintSetNo", "01"},
                           {"SW_Quantity", 1},
                           {"SW_StoreDate", "2026-11-01"},
                           {"SW_EndDate", l.end},
                           {"SW_CanceledFlag", l.cancelled},
                           {"SW_Resumed", l.resumed},
                           {"SW_TurnedStore", l.turned}};
    QVERIFY(db.insert(QStringLiteral("StoreWineType"), {{{"SWT_Name", "普通存酒"}}})
            && db.insert(QStringLiteral("StoredWineMain"), cardRows)
            && db.insert(QStringLiteral("StoredWine"), lineRows));
    VisibleCardList list(db.db());
    list.setPageSize(page);
    list.setCountCap(cap);
    const VisibleCardSearch search{QString(), QString(), guest, QString(), QString(), false};
    std::unique_ptr<RecordModel> m(VisibleCardList::newCardModel(nullptr));
    // The starting number goes only to the load; a page size of 1 or 2 makes it fetch the rest in
    // several steps.
    QVERIFY(list.loadCards(false, QStringLiteral("2026-12-13"), m.get(), search, from));
    m->fetchAll();
    QCOMPARE(cardsOf(*m), cards);
    // The count takes no starting card, so it can be compared only when the list begins at the
    // top. A cap of 2 gives the smaller of 5 and 3, which is 3; a cap of 1000 gives the full 5.
    if (from.isEmpty())
        QCOMPARE(list.countCards(false, QStringLiteral("2026-12-13"), search), qint64(qMin(cards.size(), cap + 1)));
}

void TestVisibleList::screen()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t.db));
    t.sys.params.storeWineMode = 1;
    t.sys.rights.canRetrieve = true;
    t.sys.rights.canCancelStoredWine = true;
    t.sys.rights.canChangeExpiry = false;
    TestModalRunner runner;
    TfrmSmallStoreWineList screen(t.sys, t.services, runner);
    QStringList opened;
    // Notes the card in place of opening a retrieval window, and returns true as if the wine had
    // been handed out. The list opened then tells which cards got past the checks.
    screen.setRetrieval([&](const QString &card) {
        opened << card;
        return true;
    });
    auto *cards = screen.findChild<QAbstractItemView *>(QStringLiteral("grddbvStoreWineMainList"));
    QCOMPARE(cards->model()->rowCount(), 3);
    QCOMPARE(screen.currentCard(), QStringLiteral("0000001"));
    auto *resume = screen.findChild<QPushButton *>(QStringLiteral("btnResume"));
    auto *expiry = screen.findChild<QPushButton *>(QStringLiteral("btnModifyEndDate"));
    // The right to retrieve is given and the current card has wine left; both matter, as the same
    // button is off further down for a card with none.
    QVERIFY(resume->isEnabled());
    QVERIFY(!expiry->isEnabled()); // no right to change it
    QVERIFY(fitsTheBar(screen));
    saveScreenshot(screen, QStringLiteral("TfrmSmallStoreWineList"));
    // Card 0000002 has only an expired line and is not in the short list, so moveToCard can reach
    // it only after all cards are shown.
    screen.findChild<QCheckBox *>(QStringLiteral("cbIfShowAll"))->setChecked(true);
    QVERIFY(screen.moveToCard(QStringLiteral("0000002")));
    QVERIFY(!resume->isEnabled()); // nothing left to give back
    // This is the bar code of 0000004. With the card at hand its opened bottle of bar 02 does open
    // a retrieval; the bar rules stop the same card further down, where it is retrieved without
    // the card.
    screen.findChild<QLineEdit *>(QStringLiteral("edtTiaoXingMa"))->setText(QStringLiteral("26120004"));
    screen.barcodeEntered();
    QCOMPARE(opened, QStringList{QStringLiteral("0000004")});
    // The box is emptied after a scan, so the next bar code does not run on from the last.
    QVERIFY(screen.findChild<QLineEdit *>(QStringLiteral("edtTiaoXingMa"))->text().isEmpty());
    QVERIFY(screen.moveToCard(QStringLiteral("0000001")));
    screen.retrieveWithoutCard();
    QCOMPARE(opened.last(), QStringLiteral("0000001"));
    QVERIFY(screen.moveToCard(QStringLiteral("0000004")));
    screen.retrieveWithoutCard(); // an opened bottle of bar 02
    // The count is still two, one from the bar code and one from card 0000001, so the refused card
    // never reached the retrieval.
    QCOMPARE(opened.size(), 2);
    QCOMPARE(t.prompter.texts().last(), QStringLiteral("存酒项目:芝华士12年为开瓶的存酒,不允许跨吧台取!"));
}

// "&W.取酒" with the venue's password on sends today's password before it
// asks for it, as the register does; asked again the same day, it sends
// nothing more.
void TestVisibleList::retrievalSendsTheDaysPassword()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t.db));
    t.sys.params.storeWineMode = 1;
    t.sys.rights.canRetrieve = true;
    t.sys.params.retrieveNeedsDynamicPassword = true;
    TestModalRunner runner;
    // Every dialog is turned down, so the retrieval cannot get past the password and the callback
    // must not be called.
    runner.setHandler([](QDialog &) { return int(QDialog::Rejected); });
    TfrmSmallStoreWineList screen(t.sys, t.services, runner);
    QStringList opened;
    screen.setRetrieval([&](const QString &card) {
        opened << card;
        return true;
    });
    QVERIFY(screen.moveToCard(QStringLiteral("0000001")));
    screen.retrieveWithoutCard();
    // Exactly one dialog came up, the password's, which also shows that no other question was put
    // before it.
    QCOMPARE(runner.opened(), QStringList{QStringLiteral("sw::TfrmResumePassWord")});
    QVERIFY(opened.isEmpty());
    QCOMPARE(t.db.count(QStringLiteral("MobileMsgs"), QStringLiteral("MM_Msg LIKE :m"), {{"m", "本次取酒密码为:%"}}),
             1);
    // The password is stored on the card itself, which is where a second request on the same day
    // can find it.
    QVERIFY(!t.db.db()
                 .scalar(QStringLiteral("SELECT SWM_PassWord FROM StoredWineMain WHERE SWM_No='0000001'"))
                 .toString()
                 .trimmed()
                 .isEmpty());
    // The second count has no filter on the text, so it would also catch a message with other
    // wording.
    screen.retrieveWithoutCard();
    QCOMPARE(t.db.count(QStringLiteral("MobileMsgs")), 1);
}

// Enter alone walks the search boxes in the bar's order and ends in the
// list; an empty bar code and the phone lead back into the walk.
void TestVisibleList::enterWalksTheSearch()
{
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t.db));
    t.sys.params.storeWineMode = 1;
    TestModalRunner runner;
    TfrmSmallStoreWineList screen(t.sys, t.services, runner);
    // The walk starts in the guest box and names the four widgets that four presses of Enter lead
    // to; the starting box is not among them.
    QCOMPARE(walkWithEnter(screen, screen.findChild<QLineEdit *>(QStringLiteral("edtGuestName")), 4),
             (QStringList{"edtNo", "edtOldNo", "edtVipCardNo", "grddbvStoreWineMainList"}));
    QCOMPARE(walkWithEnter(screen, screen.findChild<QLineEdit *>(QStringLiteral("edtTiaoXingMa")), 2),
             (QStringList{"edtMobileNo", "edtGuestName"}));
    // Enter in the empty bar code box moved the focus and opened nothing.
    QVERIFY(runner.opened().isEmpty());
}

void TestVisibleList::heldLinesFollowTheLines_data()
{
    addEngineColumn();
    QTest::addColumn<QString>("write");
    QTest::addColumn<QStringList>("cards");
    struct Row
    {
        // The statement is run as it stands, past VisibleCardList, in the way another program
        // would write to the table.
        const char *name, *write;
        QStringList cards;
    };
    // Before any write the holding cards are 0000001, 0000003 and 0000004. A1 is the only line of
    // 0000001, so taking it removes the card. 0000003 has C2 alone, since C1 was given back, so
    // losing C2 removes it too. Moving D1 trades 0000004 for 0000002.
    const Row rows[] = {
        {"taken", "UPDATE StoredWine SET SW_Resumed=1 WHERE SW_No='A1'", {"0000003", "0000004"}},
        {"confiscated", "UPDATE StoredWine SET SW_TurnedStore=1 WHERE SW_No='C2'", {"0000001", "0000004"}},
        {"cancelled, still counted until its date",
         "UPDATE StoredWine SET SW_CanceledFlag=1 WHERE SW_No='A1'",
         {"0000001", "0000003", "0000004"}},
        {"its date moved on",
         "UPDATE StoredWine SET SW_EndDate='2027-02-01' WHERE SW_No='B1'",
         {"0000001", "0000002", "0000003", "0000004"}},
        {"its date moved back",
         "UPDATE StoredWine SET SW_EndDate='2026-12-01' WHERE SW_No='A1'",
         {"0000003", "0000004"}},
        {"moved to another card",
         "UPDATE StoredWine SET SWM_No='0000002' WHERE SW_No='D1'",
         {"0000001", "0000002", "0000003"}},
        {"given back and kept again",
         "UPDATE StoredWine SET SW_Resumed=0 WHERE SW_No='C1'",
         {"0000001", "0000003", "0000004"}},
        {"deleted", "DELETE FROM StoredWine WHERE SW_No='C2'", {"0000001", "0000004"}},
        {"a new line",
         "INSERT INTO StoredWine (SW_No,SWM_No,FD_No,SW_StorePrintSetNo,SW_Quantity,SW_StoreDate,"
         "SW_EndDate) VALUES ('B2','0000002','10001','01',1,'2026-12-13','2027-03-13')",
         {"0000001", "0000002", "0000003", "0000004"}},
    };
    for (Engine e : testEngines())
        for (const Row &r : rows)
            QTest::addRow("%s %s", engineName(e).toLatin1().constData(), r.name)
                << e << QString::fromLatin1(r.write) << r.cards;
}

// Whatever program writes the lines, the held cards read from the held
// lines by card are the cards that hold wine.
void TestVisibleList::heldLinesFollowTheLines()
{
    SW_ENGINE_DB(db);
    QFETCH(QString, write);
    QFETCH(QStringList, cards);
    QVERIFY(venue(db));
    QSqlQuery q(db.db().handle());
    QVERIFY2(q.exec(write), qPrintable(q.lastError().text()));
    VisibleCardList list(db.db());
    std::unique_ptr<RecordModel> m(VisibleCardList::newCardModel(nullptr));
    QVERIFY(list.loadCards(false, QStringLiteral("2026-12-13"), m.get()));
    QCOMPARE(cardsOf(*m), cards);
    QString error;
    // The list could be right by luck for these few cards, so the held lines are also compared
    // with the lines themselves and must show no difference.
    QCOMPARE(heldLinesMismatches(db.db(), QStringLiteral("2026-12-13"), &error), 0);
}

// A line a week past its date leaves the held lines by card when a desk
// lists on a later day; a desk up to a week behind still counts it.
void TestVisibleList::longExpiredLinesAreForgotten()
{
    SW_ENGINE_DB(db);
    QVERIFY(venue(db));
    // Counts the rows of the table directly, because a row past its date is out of the list long
    // before it is removed.
    auto rows = [&] { return db.db().scalar(QStringLiteral("Select Count(*) From StoredWineHeld")).toInt(); };
    const int before = rows();
    // C1 and E1 were given back and have no row here, though they are still in StoredWine.
    QCOMPARE(before, 4); // A1, B1, C2, D1
    VisibleCardList list(db.db());
    std::unique_ptr<RecordModel> m(VisibleCardList::newCardModel(nullptr));
    // B1 ended on the 12th: kept through the 19th.
    QVERIFY(list.loadCards(false, QStringLiteral("2026-12-19"), m.get()));
    QCOMPARE(rows(), 4);
    // The 20th is the eighth day after B1's last, so this load removes its row and four become
    // three.
    QVERIFY(list.loadCards(false, QStringLiteral("2026-12-20"), m.get()));
    QCOMPARE(rows(), 3);
    // A desk whose date is behind lists after the removal and gets the same cards as before, as B1
    // was already out of date on the 13th.
    QVERIFY(list.loadCards(false, QStringLiteral("2026-12-13"), m.get()));
    QCOMPARE(cardsOf(*m), (QStringList{"0000001", "0000003", "0000004"}));
    QString error;
    QCOMPARE(heldLinesMismatches(db.db(), QStringLiteral("2026-12-20"), &error), 0);
}

void TestVisibleList::typedNumberAmongHeldCards_data()
{
    addEngineColumn();
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("otherNumber"); // a held card beside the venue's
    for (Engine e : testEngines()) {
        const QByteArray n = engineName(e).toLatin1();
        // The typed values cover digits, letters in both cases, and characters that LIKE treats
        // specially. Taken as a pattern, _1 would match any character before a 1, as in 0000001;
        // taken as typed it is in none of the held numbers, so nothing may be found.
        for (const char *typed : {"0", "01", "003", "0003", "000004", "a", "Ab", "ab0", "B07", "%", "_1", "!", "9"}) {
            QTest::addRow("%s %s", n.constData(), typed) << e << QString::fromLatin1(typed) << QStringLiteral("AB007");
            // While a held number the grams leave out is held, the typed
            // number walks the held lines, with the same cards found.
            QTest::addRow("%s %s, a number with other characters held", n.constData(), typed)
                << e << QString::fromLatin1(typed) << QStringLiteral("卡AB007");
        }
        // Seven characters are a whole number of the venue, longer than any plain fragment in the
        // loop above.
        QTest::addRow("%s a long gram", n.constData()) << e << QStringLiteral("0000004") << QStringLiteral("AB007");
        // The typed text itself has a character outside digits and letters here, not only the held
        // number.
        QTest::addRow("%s other characters typed", n.constData())
            << e << QStringLiteral("卡A") << QStringLiteral("卡AB007");
    }
}

// A number typed a key at a time finds the held cards whose number has it,
// whatever the case and with LIKE's own characters taken as typed, page
// after page and counted.
void TestVisibleList::typedNumberAmongHeldCards()
{
    QFETCH(QString, typed);
    QFETCH(QString, otherNumber);
    SW_ENGINE_DB(db);
    QVERIFY(venue(db));
    // Two cards join the venue's: one whose number comes from the test row, and 10%_!1, whose
    // number contains the special characters themselves, so that typing % has a true match.
    QVERIFY(db.insert(QStringLiteral("StoredWineMain"),
                      {{{"SWM_No", otherNumber}, {"SWM_GuestName", "吴先生"}, {"SWM_StoreType", 1}},
                       {{"SWM_No", "10%_!1"}, {"SWM_GuestName", "郑先生"}, {"SWM_StoreType", 1}}}));
    // Both lines end after the 13th and neither is opened, cancelled or given back, so both cards
    // count as held.
    QVERIFY(db.insert(QStringLiteral("StoredWine"),
                      {{{"SW_No", "F1"},
                        {"SWM_No", otherNumber},
                        {"FD_No", "10001"},
                        {"SW_StorePrintSetNo", "01"},
                        {"SW_Quantity", 1},
                        {"SW_StoreDate", "2026-12-01"},
                        {"SW_EndDate", "2027-01-01"}},
                       {{"SW_No", "G1"},
                        {"SWM_No", "10%_!1"},
                        {"FD_No", "10001"},
                        {"SW_StorePrintSetNo", "01"},
                        {"SW_Quantity", 1},
                        {"SW_StoreDate", "2026-12-01"},
                        {"SW_EndDate", "2027-01-01"}}}));
    // What the bar expects: the held cards whose number holds what was
    // typed, whatever the case of its letters.
    const QStringList held{QStringLiteral("0000001"), QStringLiteral("0000003"), QStringLiteral("0000004"),
                           QStringLiteral("10%_!1"), otherNumber};
    QStringList expected;
    // The expectation is worked out in plain C++ from the rule, apart from any SQL. Typing Ab
    // finds AB007, since both sides are put in lower case first.
    for (const QString &card : held)
        if (card.toLower().contains(typed.toLower()))
            expected << card;
    // This is also the order the list has to return: plain character order puts 10%_!1 after
    // 0000004 and before AB007.
    std::sort(expected.begin(), expected.end());
    VisibleCardList list(db.db());
    // With one card a page each match ends a page, so a card lost or repeated between pages would
    // show.
    list.setPageSize(1);
    std::unique_ptr<RecordModel> m(VisibleCardList::newCardModel(nullptr));
    const VisibleCardSearch s{typed, QString(), QString(), QString(), QString(), false};
    QVERIFY(list.loadCards(false, QStringLiteral("2026-12-13"), m.get(), s));
    m->fetchAll();
    QCOMPARE(cardsOf(*m), expected);
    QCOMPARE(list.countCards(false, QStringLiteral("2026-12-13"), s), qint64(expected.size()));
    QString error;
    QCOMPARE(heldLinesMismatches(db.db(), QStringLiteral("2026-12-13"), &error), 0);
}

void TestVisibleList::plansOnSqlite_data()
{
    QTest::addColumn<bool>("analysed");
    QTest::addColumn<bool>("all");
    QTest::addColumn<QString>("no");
    QTest::addColumn<QString>("guest");
    QTest::addColumn<QString>("phone");
    // Each search is run twice, on tables without statistics and on tables with them, since
    // SQLite's planner may choose another index once it has them.
    for (bool analysed : {false, true}) {
        QTest::addRow("%sheld, nothing typed", analysed ? "analysed, " : "") << analysed << false << ""
                                                                             << ""
                                                                             << "";
        QTest::addRow("%sheld, one key of a number", analysed ? "analysed, " : "") << analysed << false << "1"
                                                                                   << ""
                                                                                   << "";
        QTest::addRow("%sheld, three keys of a number", analysed ? "analysed, " : "") << analysed << false << "000"
                                                                                      << ""
                                                                                      << "";
        QTest::addRow("%sheld, a long number", analysed ? "analysed, " : "") << analysed << false << "0000001"
                                                                             << ""
                                                                             << "";
        QTest::addRow("%sheld, a guest", analysed ? "analysed, " : "") << analysed << false << ""
                                                                       << "孙先生"
                                                                       << "";
        QTest::addRow("%sheld, a phone", analysed ? "analysed, " : "") << analysed << false << ""
                                                                       << ""
                                                                       << "1390000";
        QTest::addRow("%sall, nothing typed", analysed ? "analysed, " : "") << analysed << true << ""
                                                                            << ""
                                                                            << "";
        QTest::addRow("%sall, a guest", analysed ? "analysed, " : "") << analysed << true << ""
                                                                      << "孙先生"
                                                                      << "";
    }
}

void TestVisibleList::plansOnSqlite()
{
    QFETCH(bool, analysed);
    QFETCH(bool, all);
    QFETCH(QString, no);
    QFETCH(QString, guest);
    QFETCH(QString, phone);
    TestDb db(Engine::Sqlite);
    QVERIFY(venue(db));
    // And with what ANALYZE leaves on a venue's file of five years.
    if (analysed)
        QVERIFY(giveVenueStatistics(db.db()));
    // Started after the tables are filled, so that the statements examined are those of the list
    // and its count.
    SentStatements recorder(db.db());
    VisibleCardList list(db.db());
    std::unique_ptr<RecordModel> m(VisibleCardList::newCardModel(nullptr));
    // The phone flag follows from whether a phone is given, so the data rows need no column for
    // it.
    const VisibleCardSearch s{no, QString(), guest, QString(), phone, !phone.isEmpty()};
    QVERIFY(list.loadCards(all, QStringLiteral("2026-12-13"), m.get(), s));
    list.countCards(all, QStringLiteral("2026-12-13"), s);
    // Taken before the loop, so whatever the plan helper sends on the same database does not join
    // the list being walked.
    const QList<QPair<QString, Params>> sent = recorder.list();
    // Among the held cards, a number shorter than its grams walks the held
    // lines' grams; a fragment of three keys or more is otherwise rare on
    // this venue: the text index finds the cards, each asked for its lines.
    const bool byGrams = !all && !no.isEmpty() && no.size() < 7;
    // For a held list, 000 has three characters and goes by grams, while 0000001 has seven and
    // counts as rare. 孙先生 has exactly three characters and 1390000 has seven, so both are rare
    // too. With nothing typed, or with all cards shown, neither flag is set.
    const bool rare = !all && !byGrams && (no + guest + phone).size() >= 3;
    // The pattern has to fill a whole line of the plan. "SCAN SW" alone is a read of the full
    // table and is refused; "SCAN SW USING COVERING INDEX ..." goes on after the name and is
    // allowed.
    static const QRegularExpression fullScan(QStringLiteral("^SCAN (SW|SWM|C)$"), QRegularExpression::MultilineOption);
    int listed = 0;
    for (const auto &[sql, params] : sent) {
        const QString text = sqlitePlan(db.db(), sql, params);
        const QByteArray why = (text + QStringLiteral("\n") + sql).toUtf8();
        // Whether the held lines' table has rows to forget: its date index.
        if (sql.contains(QStringLiteral("Select 1 From StoredWineHeld Where SW_EndDate<"))) {
            // This statement belongs to the held list only, so meeting it while all cards are
            // shown is an error as well.
            QVERIFY2(!all && text.contains(QStringLiteral("USING COVERING INDEX ix_StoredWineHeld_SW_EndDate")),
                     why.constData());
            continue;
        }
        // Whether a held number is too long for the grams: their key.
        if (sql.contains(QStringLiteral("From StoredWineHeldGrams Where HG_Gram=''"))) {
            // As above, the question is valid for held cards alone, and it has to be answered by a
            // key lookup rather than a walk through the table.
            QVERIFY2(!all && text.contains(QStringLiteral("USING PRIMARY KEY (HG_Gram=?)")), why.constData());
            continue;
        }
        // What gets here is a list or a count; the two small questions before it have left the
        // loop.
        ++listed;
        // Never a read of all lines or cards (the few card types may be
        // read whole), nor the flags' index that picks nearly every line.
        QVERIFY2(!text.contains(fullScan)
                     && !text.contains(QStringLiteral("ix_StoredWine_SW_Resumed_SW_CanceledFlag_SW_TurnedStore")),
                 why.constData());
        // Few cards are expected, so each is found first and its lines are looked up by card
        // number. A SCAN of that same index would run through the lines of every card, and is
        // refused by name.
        if (rare) {
            QVERIFY2(readsTextIndex(text)
                         && text.contains(QStringLiteral(
                             "SEARCH SW USING INDEX ix_StoredWine_Held_SWM_No (SWM_No=? AND SW_EndDate>?)"))
                         && !text.contains(QStringLiteral("SCAN SW USING INDEX ix_StoredWine_Held_SWM_No")),
                     why.constData());
        } else {
            // A page in the order an index gives, never a sort of all; the
            // held cards from the held lines by card, which holds no line
            // long expired.
            QVERIFY2(!text.contains(QStringLiteral("TEMP B-TREE")), why.constData());
            // When all cards are shown neither branch applies, and the check against a temporary
            // sort is the only one in this part.
            if (byGrams)
                QVERIFY2(text.contains(QStringLiteral("SEARCH SW USING PRIMARY KEY (HG_Gram=?)")), why.constData());
            else if (!all)
                QVERIFY2(text.contains(QStringLiteral("SCAN SW USING COVERING INDEX ix_StoredWineHeld_SWM_No")),
                         why.constData());
        }
    }
    // One statement from loadCards and one from countCards. The number also makes sure that the
    // checks in the loop were run at all.
    QCOMPARE(listed, 2);
}

// On PostgreSQL with statistics of a venue's held lines, a key typed in the
// number box walks its gram's rows in card order through their key and stops
// after a page: a planner that thinks few rows pass sorts every row of the
// gram instead (every held card holds a "0").
void TestVisibleList::typedNumberWalksItsGramOnPostgres()
{
    if (!testEngines().contains(Engine::Postgres))
        QSKIP("no PostgreSQL to test on (STOREWINE_TEST_PG)");
    TestDb db(Engine::Postgres);
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    QVERIFY(venue(db));
    // 3,000 held cards of a line each, numbered as the desk numbers them.
    QVERIFY(execOwn(db.db(),
                    QStringLiteral("INSERT INTO StoredWineMain (SWM_No,SWM_GuestName,SWM_StoreType) SELECT "
                                   "'1'||LPAD(g::text,8,'0'),'客人',1 FROM generate_series(1,3000) g")));
    // The number is built by the same expression as the card's, so each line meets its card: g=1
    // gives 100000001 and g=3000 gives 100003000. All contain a 0, which makes the gram "0" as
    // common as it can be.
    QVERIFY(execOwn(db.db(),
                    QStringLiteral("INSERT INTO StoredWine (SW_No,SWM_No,FD_No,SW_StorePrintSetNo,SW_Quantity,"
                                   "SW_StoreDate,SW_EndDate) SELECT 'H'||g,'1'||LPAD(g::text,8,'0'),'10001',"
                                   "'01',1,'2026-12-01','2027-06-01' FROM generate_series(1,3000) g")));
    // Run after the inserts, so that the planner's statistics describe the 3,000 cards and not the
    // venue's few.
    QVERIFY(execOwn(db.db(), QStringLiteral("ANALYZE")));
    SentStatements recorder(db.db());
    VisibleCardList list(db.db());
    std::unique_ptr<RecordModel> m(VisibleCardList::newCardModel(nullptr));
    const VisibleCardSearch s{QStringLiteral("0"), QString(), QString(), QString(), QString(), false};
    QVERIFY(list.loadCards(false, QStringLiteral("2026-12-13"), m.get(), s));
    // The page size is left as it is, so this is one default page out of the 3,003 held cards that
    // match.
    QCOMPARE(m->rowCount(), 200);
    int walks = 0;
    for (const auto &[sql, params] : recorder.list()) {
        // Other statements sent by the load are passed over; only the one that reads the grams as
        // its main table is explained.
        if (!sql.contains(QStringLiteral("StoredWineHeldGrams SW")))
            continue;
        ++walks;
        QString written = sql;
        // The values are written into the text so that the planner sees the real ones. The word
        // boundary keeps a short name from being replaced inside a longer one that starts the same
        // way.
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            written.replace(QRegularExpression(QStringLiteral(":%1\\b").arg(it.key())),
                            QStringLiteral("'%1'").arg(it.value().toString()));
        QSqlQuery plan(db.db().handle());
        QVERIFY2(plan.exec(QStringLiteral("EXPLAIN ") + written), qPrintable(plan.lastError().text()));
        QStringList lines;
        while (plan.next())
            lines << plan.value(0).toString();
        const QString text = lines.join(QLatin1Char('\n'));
        // An index scan delivers rows in key order and can stop after a page. A bitmap scan reads
        // them in the table's order, so all of them would have to be fetched and sorted first.
        QVERIFY2(text.contains(QStringLiteral("Index Scan using storedwineheldgrams_pkey"))
                     && !text.contains(QStringLiteral("Bitmap Heap Scan on storedwineheldgrams")),
                 qPrintable(text));
    }
    // Only the list was loaded and nothing counted, so one such statement is expected. None at all
    // would mean that the loop had checked nothing.
    QCOMPARE(walks, 1);
}

// A member's visible card shows, under its own lines, the member's bottles
// at the chain's other branches; a card of no member shows nothing of them.
void TestVisibleList::membersWineAtTheOtherBranches()
{
    if (!testEngines().contains(Engine::Postgres))
        QSKIP("a chain's member centre is PostgreSQL (STOREWINE_TEST_PG)");
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t.db));
    // The member number is what ties this card to F01 at the other branch. The venue's other cards
    // have none, which the second window below depends on.
    QVERIFY(execOwn(t.db.db(), QStringLiteral("UPDATE StoredWineMain SET SWM_VIPID='M11' WHERE SWM_No='0000001'")));
    TestDb centre(Engine::Postgres);
    TestDb far(Engine::Postgres);
    QVERIFY(centre.isValid() && far.isValid());
    QVERIFY(far.insert(QStringLiteral("StoredWineMain"), {{{"SWM_No", "F01"}, {"SWM_VIPID", "M11"}}}));
    // One opened line with half a bottle, still in date; the three cells compared in the grid come
    // from it and from the branch's name.
    QVERIFY(far.insert(QStringLiteral("StoredWine"),
                       {{{"SW_No", "FW1"},
                         {"SWM_No", "F01"},
                         {"FD_No", "20001"},
                         {"SW_FoodName", "拉菲传奇"},
                         {"SW_OpenedFlag", 1},
                         {"SW_SpareQuantity", 0.5},
                         {"SW_EndDate", "2027-02-01"}}}));
    const ChainBranches::Branch b = branchOf(far, runBranchNo("L"), QStringLiteral("西湖店"));
    ChainBranches setup(centre.db(), CodecKeys());
    Failure failure;
    QVERIFY2(setup.add(b, &failure), qPrintable(failure.text()));
    t.sys.params.storeWineMode = 1;
    t.sys.params.vipWithCenter = true;
    // The centre is connected before a window is made, as the window gets it through the same
    // t.sys.
    t.sys.acCenterDB().reconfigure(centre.settings());
    QVERIFY(t.sys.acCenterDB().open());
    {
        TestModalRunner runner;
        TfrmSmallStoreWineList screen(t.sys, t.services, runner);
        auto *chain = screen.findChild<QGroupBox *>(QStringLiteral("grpChainWine"));
        auto *barcode = screen.findChild<QLineEdit *>(QStringLiteral("edtTiaoXingMa"));
        barcode->setText(QStringLiteral("26120001"));
        screen.barcodeEntered();
        QCOMPARE(screen.currentCard(), QStringLiteral("0000001"));
        // isHidden asks for the group's own state. isVisible would be false for any child of a
        // window that is not on screen, whatever the group was set to.
        QVERIFY(!chain->isHidden());
        auto *grid = screen.findChild<QTableWidget *>(QStringLiteral("grdChainWine"));
        // Card 0000001 also has a line at its own branch, A1. One row shows that this grid lists
        // the other branch only.
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("西湖店"));
        QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("开封"));
        QCOMPARE(grid->item(0, 4)->text(), QStringLiteral("0.50"));
        saveScreenshot(screen, QStringLiteral("TfrmSmallStoreWineList-chain"));
    }
    {
        TestModalRunner runner;
        TfrmSmallStoreWineList screen(t.sys, t.services, runner);
        auto *list = screen.findChild<QAbstractItemView *>(QStringLiteral("grddbvStoreWineMainList"));
        // Moves down the rows until the screen's current card is 0000004. If the card were not
        // there, the loop would end at the last row and the comparison after it would fail.
        for (int r = 0; r < list->model()->rowCount() && screen.currentCard() != QLatin1String("0000004"); ++r)
            list->setCurrentIndex(list->model()->index(r, 0));
        QCOMPARE(screen.currentCard(), QStringLiteral("0000004"));
        QVERIFY(screen.findChild<QGroupBox *>(QStringLiteral("grpChainWine"))->isHidden());
    }
    // Removes the entry by the branch number it was added under, so that the centre no longer
    // names this branch.
    QVERIFY2(setup.remove(b.no, &failure), qPrintable(failure.text()));
}

QTEST_MAIN(TestVisibleList)
#include "tst_visiblelist.moc"
