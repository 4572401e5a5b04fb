/*
 * Drives a stored-wine retrieval from loading a card to its commit, and the opening of a request
 * sent from a room, against a real database for each engine under test. The commit test inserts a
 * room request, loads card 0000501, sets room, exchange, drinks and clerk, asks problem(), and
 * goes on to commit() only if that is empty. A statement observer on the connection counts the
 * writes and can cut the link in the middle. Results are then read from the tables, not from the
 * object that made them.
 */
#include "retrieval/CardRetrieval.h"
#include "retrieval/GuestRequests.h"
#include "retrieval/RoomRequest.h"

#include "session/MemberLookup.h"

#include "support/RetrievalVenue.h"
#include "support/TestSysset.h"

#include <QTest>

using namespace sw;
using namespace sw::test;

// Lets Failure::Kind be a QTest data column and be fetched by QFETCH; the macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(sw::Failure::Kind)

namespace {

// Fails each request and leaves the output buffer as it was, so nothing in the commit can depend
// on an answer from the network.
class NoHttp : public HttpGetter
{
public:
    bool get(const QUrl &, int, QByteArray *) override { return false; }
};

} // namespace

// The visible-card retrieval as one operation, without a screen: chosen,
// checked, committed in one transaction, then the slip; and each way it
// can fail, as the operator is told.
class TestCardRetrieval : public QObject
{
    Q_OBJECT

private slots:
    void commit_data();
    void commit();
    void roomRequestOpens_data();
    void roomRequestOpens();
};

void TestCardRetrieval::commit_data()
{
    addEngineColumn();
    QTest::addColumn<QString>("room");
    QTest::addColumn<int>("exchanged");
    QTest::addColumn<int>("colas");
    QTest::addColumn<QString>("meanwhile"); // taken: another PC first; lost: the link at the first write
    QTest::addColumn<QString>("problem");
    QTest::addColumn<Failure::Kind>("failure");
    QTest::addColumn<QString>("said");
    using K = Failure::Kind;
    for (Engine e : testEngines()) {
        const QByteArray n = engineName(e).toLatin1();
        // Puts the engine name in front of the row name, so that the same case stays distinct for
        // each engine. The problem and the message are Chinese and need fromUtf8; the room and the
        // meanwhile word are plain ASCII.
        auto row = [&](const char *name, const char *room, int exchanged, int colas, const char *meanwhile,
                       const char *problem, K failure, const char *said) {
            QTest::addRow("%s, %s", n.constData(), name)
                << e << QString::fromLatin1(room) << exchanged << colas << QString::fromLatin1(meanwhile)
                << QString::fromUtf8(problem) << failure << QString::fromUtf8(said);
        };
        row("all taken", "", 0, 0, "", "", K::None, "");
        // One bottle is worth 120 in V01, which two colas at 60 use up exactly.
        row("a bottle for colas at the room's price", "V01", 1, 2, "", "", K::None, "");
        row("drinks without a room", "", 1, 2, "", "存酒兑换饮品,必须选择有消费的房台!", K::None, "");
        row("a settled room", "V02", 1, 1, "", "必须是消费中的房台才能兑换存酒,你选的房台无效!", K::None, "");
        // The last two cases pass problem() and fail in commit(), so their expected text is in the
        // last column rather than in the problem column.
        row("taken at another PC first", "V01", 1, 2, "taken", "", K::Rule, "存酒:A1 已取过!");
        row("the link lost at the write", "V01", 1, 2, "lost", "", K::LinkLost, "数据保存失败,请检查网络连接是否正常");
    }
}

void TestCardRetrieval::commit()
{
    SW_ENGINE_SYS(t);
    QFETCH(QString, room);
    QFETCH(int, exchanged);
    QFETCH(int, colas);
    QFETCH(QString, meanwhile);
    QFETCH(QString, problem);
    QFETCH(Failure::Kind, failure);
    QFETCH(QString, said);
    QVERIFY(retrievalVenue(t.db));
    // Carried out for room V01's request: marked with the wine, or not at all.
    QVERIFY(t.db.insert(QStringLiteral("StoredWineCallFromRoom"),
                        {{{"SWCFR_ID", 7}, {"SWM_No", "0000501"}, {"SWCFR_RoomNo", "V01"}, {"SWCFR_ExecutFlag", 0}}}));
    VisibleRetrieval service(t.sys.acZuVor(), t.sys.clock());
    NoHttp http;
    CardRetrieval r(t.sys, service, http);
    // Ties the retrieval to the request row inserted above; a successful commit has to set the
    // flag on that row.
    r.setRequest(7);
    QCOMPARE(r.load(QStringLiteral("0000501")), Lookup::Found);
    QCOMPARE(r.lines().size(), 2);
    r.chooseRoom(room);
    // The room decides what a bottle is worth in exchange: 120 in V01, 100 with no room or with
    // the settled V02.
    QCOMPARE(r.lines()[0].price, room == QLatin1String("V01") ? 120 : 100);
    QCOMPARE(r.setCounts(0, 0, exchanged), QString());
    if (colas > 0)
        QCOMPARE(r.addDrink(QStringLiteral("30001"), colas), QString());
    r.setClerk(QStringLiteral("张伟"));
    bool focusDrinks = false;
    QCOMPARE(r.problem(&focusDrinks), problem);
    // A problem ends the case before any commit, so all that is left to show is that no line was
    // marked as taken.
    if (!problem.isEmpty()) {
        QCOMPARE(t.db.count(QStringLiteral("StoredWine"), QStringLiteral("SW_Resumed=1")), 0);
        return;
    }

    // Changed behind the back of r, after load() and problem(), so r still holds A1 as present and
    // it is left to the commit to notice.
    if (meanwhile == QLatin1String("taken"))
        QVERIFY(t.db.db().exec(QStringLiteral("UPDATE StoredWine SET SW_Resumed=1 WHERE SW_No='A1'")));
    // Every write of the commit runs inside its one transaction.
    int writes = 0, outside = 0;
    t.sys.acZuVor().setStatementObserver([&](const QString &sql, const Params &) {
        // The first word of the statement in capitals, so "insert into Folio" gives INSERT; reads
        // fall through the test below and are not counted.
        const QString verb = sql.trimmed().section(u' ', 0, 0).toUpper();
        // A bill number is drawn before, as every counter is: a failed
        // operation leaves a gap, never a number twice.
        if ((verb != QLatin1String("INSERT") && verb != QLatin1String("UPDATE") && verb != QLatin1String("DELETE"))
            || sql.contains(QLatin1String("AutoSerialNo")))
            return;
        // Closes the connection at the first counted write only, when the commit is already under
        // way.
        if (meanwhile == QLatin1String("lost") && writes == 0)
            t.sys.acZuVor().close();
        ++writes;
        outside += t.sys.acZuVor().inTransaction() ? 0 : 1;
    });
    Failure f;
    const CardRetrieval::Commit done = r.commit(std::nullopt, &f);
    // The observer holds references to locals of this test and would also see later statements, so
    // it is taken off before the checks.
    t.sys.acZuVor().setStatementObserver({});
    QCOMPARE(f.kind, failure);
    QCOMPARE(f.text(), said);
    QCOMPARE(outside, 0);
    // The lost-link case leaves the connection closed; it is opened again before the tables are
    // examined.
    QVERIFY(t.sys.acZuVor().isOpen() || t.sys.acZuVor().open());
    if (failure != Failure::Kind::None) {
        QCOMPARE(done, CardRetrieval::Commit::Failed);
        QCOMPARE(t.db.count(QStringLiteral("Folio")), 0);
        // Checked on the card and not on its lines, because in the "taken" case the test itself
        // has already set SW_Resumed on A1.
        QCOMPARE(t.db.count(QStringLiteral("StoredWineMain"), QStringLiteral("SWM_Resumed=1")), 0);
        QCOMPARE(t.db.count(QStringLiteral("StoredWineCallFromRoom"), QStringLiteral("SWCFR_ExecutFlag=0")), 1);
        return;
    }
    // The request records the operator of the session as its clerk, while the card below records
    // the one given to setClerk(): two different names.
    QCOMPARE(t.db.count(QStringLiteral("StoredWineCallFromRoom"),
                        QStringLiteral("SWCFR_ExecutFlag=1 And SWCFR_ExecuteClerk='管理员'")),
             1);
    QVERIFY(done != CardRetrieval::Commit::Failed);
    QVERIFY(writes > 0);
    QCOMPARE(t.db.count(QStringLiteral("StoredWine"), QStringLiteral("SW_Resumed=1")), 2);
    QCOMPARE(t.db.count(QStringLiteral("StoredWineMain"), QStringLiteral("SWM_Resumed=1 And SWM_ResumeClerk='张伟'")),
             1);
    // The colas are posted at 60 each, 2 x 60 = 120 for the one bottle; without drinks no such row
    // may appear.
    QCOMPARE(t.db.count(QStringLiteral("Folio"), QStringLiteral("F_Price=60 And F_Quantity=2")), colas > 0 ? 1 : 0);
}

// What a room's request names, as each mode keeps its wine, and who asked.
void TestCardRetrieval::roomRequestOpens_data()
{
    addEngineColumn();
    QTest::addColumn<bool>("wholeCards");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("caller");
    QTest::addColumn<sw::Lookup>("found");
    QTest::addColumn<QString>("card");
    QTest::addColumn<int>("asked");
    QTest::addColumn<QString>("clerk");
    for (Engine e : testEngines()) {
        const QByteArray n = engineName(e).toLatin1();
        auto row = [&](const char *name, bool whole, const QString &target, const QString &caller, Lookup found,
                       const char *card, int asked, const QString &clerk) {
            QTest::addRow("%s, %s", n.constData(), name)
                << e << whole << target << caller << found << QString::fromLatin1(card) << asked << clerk;
        };
        const QString staff = QStringLiteral("陈静"), guest = GuestRequests::caller();
        // SWM_No of the request holds a card number in this mode, and the quantity of 2 in the row
        // is ignored: askedBottles() stays 0.
        row("a card, visible-card mode", true, QStringLiteral("0000501"), staff, Lookup::Found, "0000501", 0, staff);
        // Here the same column holds the number of a line, which leads to its card, and the
        // quantity counts. A guest is not a clerk, so clerk() is empty.
        row("a line, register mode", false, QStringLiteral("1"), guest, Lookup::Found, "0000501", 2, QString());
        row("a line gone", false, QStringLiteral("99"), staff, Lookup::NotFound, "", 0, staff);
        // A1 is the SW_No of a line, not its number, so it is not found, just like a number that
        // has no line. Room and clerk are filled in even then.
        row("not a line", false, QStringLiteral("A1"), staff, Lookup::NotFound, "", 0, staff);
    }
}

void TestCardRetrieval::roomRequestOpens()
{
    SW_ENGINE_SYS(t);
    QFETCH(bool, wholeCards);
    QFETCH(QString, target);
    QFETCH(QString, caller);
    QFETCH(sw::Lookup, found);
    QFETCH(QString, card);
    QFETCH(int, asked);
    QFETCH(QString, clerk);
    QVERIFY(retrievalVenue(t.db));
    QVERIFY(t.db.insert(QStringLiteral("StoredWineCallFromRoom"),
                        {{{"SWCFR_ID", 7}, {"SWM_No", target}, {"SWCFR_Quantity", 2}, {"SWCFR_ExecutFlag", 0}}}));
    Session session = t.sys.session();
    session.storeWineMode = wholeCards ? 1 : 0;
    RoomRequest request(t.sys.acZuVor());
    QCOMPARE(request.open(session, {7, QStringLiteral(" V01 "), caller}), found);
    QCOMPARE(request.cardNo(), card);
    QCOMPARE(request.askedBottles(), asked);
    // The room was passed as " V01 "; the blanks around it are removed.
    QCOMPARE(request.room(), QStringLiteral("V01"));
    QCOMPARE(request.clerk(), clerk);
    // A password is asked for when the request came from the guest, not when a member of staff is
    // named as caller.
    QCOMPARE(request.passwordAsked(), caller == GuestRequests::caller());
}

QTEST_GUILESS_MAIN(TestCardRetrieval)
#include "tst_cardretrieval.moc"
