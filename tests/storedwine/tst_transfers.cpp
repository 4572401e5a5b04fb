/*
 * Plays out transfers of stored drinks between two branches and a centre, each on a PostgreSQL
 * server started for the run. cardAtA() writes a member's card straight into A's tables, sendToB()
 * sends its lines off, and a receive at B or a cancel at A ends the transfer; the tests then read
 * both branches' rows. The databases are set up once and shared by all tests, so each test uses
 * card numbers of its own. One test runs the command-line tool as a separate process and kills it,
 * and the last compares the totals with a model.
 */
#include "storedwine/ChainTransfers.h"

#include "base/Clock.h"
#include "db/Db.h"
#include "db/Schema.h"
#include "queries/StoredWineTotals.h"
#include "storedwine/ChainBranches.h"

#include "support/ChainFixture.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QtTest>

#include <map>
#include <memory>

using namespace sw;
using namespace sw::test;

namespace {

// Two branches and the member centre, each a PostgreSQL cluster of its own.
struct Venue
{
    // Must stay above db: members are destroyed in reverse order, so the connection closes while
    // its server still runs.
    OwnCluster cluster;
    // Made only after the cluster has started, since its settings come from there. It is null
    // until startVenue() has run.
    std::unique_ptr<Db> db;
    VenueParameters params;
};

// First column of the first row, or -1 when the query fails or yields no row, so a broken query
// cannot pass for a count of 0. A GROUP BY with HAVING that leaves no group also yields no row;
// the check for doubled lines expects -1 for that reason.
qint64 count(Db &db, const QString &sql)
{
    QSqlQuery q(db.handle());
    return q.exec(sql) && q.next() ? q.value(0).toLongLong() : -1;
}

// Like count(), but for any type. No row gives an invalid QVariant, which converts to 0 or an
// empty string.
QVariant value(Db &db, const QString &sql)
{
    QSqlQuery q(db.handle());
    return q.exec(sql) && q.next() ? q.value(0) : QVariant();
}

Session sessionAt(const QString &bar)
{
    Session s;
    s.operatorNo = QStringLiteral("01");
    s.operatorName = QStringLiteral("吧台小王");
    s.barNo = bar;
    s.businessDate = QDate::currentDate().toString(Qt::ISODate);
    return s;
}

// Must match the Food rows that startVenue() writes at both branches.
const QString kWhisky = QStringLiteral("10001"), kWine = QStringLiteral("20001");

} // namespace

class TestTransfers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sentThenReceivedOnce();
    void cancelledBeforeReceiptPutsTheLinesBack();
    void receivesThatAreRefused_data();
    void receivesThatAreRefused();
    void sendsThatAreRefused_data();
    void sendsThatAreRefused();
    void aKilledReceiverNeitherLosesNorDoubles();
    void totalsFollowTheBottles();

private:
    // Starts the server, connects and, for a branch, creates the schema and the rows a transfer
    // needs. An empty number marks the centre.
    bool startVenue(Venue &v, const QString &no, const QString &name);
    // A member's card at A with the given lines (bottles; 0 for an opened
    // bottle with half left), their ids in order.
    QList<qint64> cardAtA(const QString &cardNo, const QString &vip, const QList<int> &lines,
                          const QString &food = kWhisky);
    // A new service for each call, so what one step leaves for the next is what the databases
    // hold, not something remembered in the object. Both Db pointers are dereferenced here, so
    // initTestCase() must have succeeded.
    ChainTransfers at(Venue &v) { return ChainTransfers(*v.db, *m_centre.db, m_clock, v.params); }
    ChainTransfers::Outcome sendToB(const QString &cardNo, const QList<qint64> &ids);
    QString config(const QString &name, Venue &v);
    // Counts lines not yet taken, not bottles: a line of three bottles and an opened bottle make
    // 2.
    int heldAtB(const QString &vip);

    Venue m_a, m_b, m_centre;
    Clock m_clock;
    QString m_ctl;
};

bool TestTransfers::startVenue(Venue &v, const QString &no, const QString &name)
{
    if (!v.cluster.start())
        return false;
    v.db = std::make_unique<Db>(v.cluster.settings());
    QString error;
    if (!v.db->open(&error))
        return false;
    if (no.isEmpty())
        return true; // the centre keeps no venue
    v.params.branchNo = no;
    v.params.branchName = name;
    v.params.vipWithCenter = true;
    // Stops at the first step that fails, so a later insert never runs against a missing table.
    // Both branches get the same two drinks under the same numbers.
    const bool made = applySchema(*v.db, &error)
        && v.db->insertRow(QStringLiteral("Sys_SysInfo"),
                           {{QStringLiteral("SI_BranchNo"), no},
                            {QStringLiteral("SI_BranchName"), name},
                            {QStringLiteral("SI_VIPWithCenter"), 1}})
        && v.db->exec(QStringLiteral("INSERT INTO StoreWineType (SWT_Name) VALUES ('会员存酒')"))
        && v.db->exec(QStringLiteral("INSERT INTO Food (FD_No,FD_Name,FD_CanStore) VALUES ('10001','芝华士12年',1),"
                                     "('20001','拉菲传奇',1)"));
    // The schema reports through error and the inserts through lastFailure(), so both are printed.
    if (!made)
        qWarning() << error << v.db->lastFailure().cause;
    return made;
}

void TestTransfers::initTestCase()
{
    // Without the server binaries a developer's run skips the whole class, because a skip in
    // initTestCase() covers every test after it. On CI the same lack is a failure, or the chain
    // could go untested unnoticed.
    if (!QFileInfo::exists(QStringLiteral("/usr/lib/postgresql"))) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("no PostgreSQL server for the chain (scripts/install-deps installs it)");
        QSKIP("a chain needs PostgreSQL's server binaries");
    }
    QVERIFY2(startVenue(m_a, QStringLiteral("A"), QStringLiteral("滨江店")), "branch A");
    QVERIFY2(startVenue(m_b, QStringLiteral("B"), QStringLiteral("西湖店")), "branch B");
    QVERIFY2(startVenue(m_centre, {}, {}), "the centre");
    // Only A and B join the chain. The tests use C and Z9 as branches that have not joined it.
    ChainBranches chain(*m_centre.db, CodecKeys());
    for (Venue *v : {&m_a, &m_b}) {
        ChainBranches::Branch b;
        b.no = v->params.branchNo;
        b.name = v->params.branchName;
        b.host = v->db->settings().host;
        b.port = v->db->settings().port;
        b.catalog = v->db->settings().catalog;
        Failure failure;
        QVERIFY2(chain.add(b, &failure), qPrintable(failure.text()));
    }
    // Only the test with the killed worker uses this, and it checks there that the file exists.
    m_ctl = QDir(qEnvironmentVariable("STOREWINE_BIN_DIR")).absoluteFilePath(QStringLiteral("tools/storewinectl"));
}

// Writes the rows directly, without the deposit service. For {3, 0, 1} on A100 it makes A100-0
// with three bottles, A100-1 as an opened wine with 0.5 left, and A100-2 with one bottle. An
// opened line is wine whatever food says. Any failed insert gives an empty list, even if the card
// or earlier lines were already written, so callers should check the size or let the send refuse
// it.
QList<qint64> TestTransfers::cardAtA(const QString &cardNo, const QString &vip, const QList<int> &lines,
                                     const QString &food)
{
    QList<qint64> ids;
    Db &db = *m_a.db;
    if (!db.insertRow(QStringLiteral("StoredWineMain"),
                      {{QStringLiteral("SWM_No"), cardNo},
                       {QStringLiteral("SWM_GuestName"), QStringLiteral("孙先生")},
                       {QStringLiteral("SWM_TelNo"), QStringLiteral("13800000001")},
                       {QStringLiteral("SWM_StoreType"), 1},
                       {QStringLiteral("SWM_VIPID"), vip},
                       {QStringLiteral("SWM_VIPCardNo"), QStringLiteral("VC") + vip}}))
        return ids;
    // The end dates run 60, 61, 62 days ahead by position, so a test can tell which line a
    // received date came from.
    for (int i = 0; i < lines.size(); ++i) {
        const bool opened = lines[i] == 0;
        const QString no = cardNo + QStringLiteral("-") + QString::number(i);
        if (!db.insertRow(
                QStringLiteral("StoredWine"),
                {{QStringLiteral("SW_No"), no},
                 {QStringLiteral("SWM_No"), cardNo},
                 {QStringLiteral("FD_No"), opened ? kWine : food},
                 {QStringLiteral("SW_FoodName"), opened ? QStringLiteral("拉菲传奇") : QStringLiteral("芝华士12年")},
                 {QStringLiteral("SW_OpenedFlag"), opened ? 1 : 0},
                 {QStringLiteral("SW_Quantity"), opened ? 0 : lines[i]},
                 {QStringLiteral("SW_SpareQuantity"), opened ? 0.5 : 0},
                 {QStringLiteral("SW_StoreDate"), QDate::currentDate().addDays(-10).toString(Qt::ISODate)},
                 {QStringLiteral("SW_EndDate"), QDate::currentDate().addDays(60 + i).toString(Qt::ISODate)},
                 {QStringLiteral("SW_StorePrintSetNo"), QStringLiteral("01")}}))
            return {};
        // The id is looked up by line number, so the number must be unique at A; card number plus
        // position makes it so as long as no two tests share a card.
        ids << count(db, QStringLiteral("SELECT SW_ID FROM StoredWine WHERE SW_No='%1'").arg(no));
    }
    return ids;
}

ChainTransfers::Outcome TestTransfers::sendToB(const QString &cardNo, const QList<qint64> &ids)
{
    ChainTransfers::SendRequest r;
    r.session = sessionAt(QStringLiteral("01"));
    r.cardNo = cardNo;
    r.lineIds = ids;
    r.toBranch = QStringLiteral("B");
    r.toBranchName = QStringLiteral("西湖店");
    r.clerkName = QStringLiteral("服务员小李");
    return at(m_a).send(r);
}

int TestTransfers::heldAtB(const QString &vip)
{
    return int(count(*m_b.db,
                     QStringLiteral("SELECT COUNT(*) FROM StoredWine L JOIN StoredWineMain M ON "
                                    "M.SWM_No=L.SWM_No WHERE M.SWM_VIPID='%1' AND L.SW_Resumed=0")
                         .arg(vip)));
}

// Sent at A: the lines are retrieved with the transfer's note and the
// centre sees them no more at A. Received at B: the same drinks, bottles
// and dates on the member's card there, A's row marked; a second receive
// writes nothing.
void TestTransfers::sentThenReceivedOnce()
{
    const QList<qint64> ids = cardAtA(QStringLiteral("A100"), QStringLiteral("V100"), {3, 0, 1});
    QCOMPARE(ids.size(), 3);
    // Sends the first two of three lines. The third stays at A and shows that the rest of the card
    // is left alone.
    const ChainTransfers::Outcome sent = sendToB(QStringLiteral("A100"), ids.mid(0, 2));
    QVERIFY2(sent.ok, qPrintable(sent.failure.text()));
    const QString no = sent.transfer.no;
    // The prefix names the sending branch, and the receiver goes by it to know where to look, as
    // the refusal messages further down show.
    QVERIFY2(no.startsWith(QLatin1String("A-")), qPrintable(no));
    Db &a = *m_a.db;
    QCOMPARE(count(a,
                   QStringLiteral("SELECT COUNT(*) FROM StoredWine WHERE SWM_No='A100' AND SW_Resumed=1 AND "
                                  "SW_ResumeNote='调出至B分店 调拨单号%1' AND SW_ResumeClerk='服务员小李'")
                       .arg(no)),
             2);
    QCOMPARE(count(a, QStringLiteral("SELECT COUNT(*) FROM StoreWineTransferLine WHERE SWX_No='%1'").arg(no)), 2);
    ChainBranches chain(*m_centre.db, CodecKeys());
    // Only the third line is left: the two on their way are no longer at A and not yet at B.
    QCOMPARE(chain.heldFor(QStringLiteral("V100")).lines.size(), 1);

    const ChainTransfers::Outcome got = at(m_b).receive(sessionAt(QStringLiteral("02")), no, QStringLiteral("小张"));
    QVERIFY2(got.ok && got.warning.isEmpty(), qPrintable(got.failure.text() + got.warning));
    QCOMPARE(got.transfer.state, int(ChainTransfers::Received));
    Db &b = *m_b.db;
    QSqlQuery q(b.handle());
    // The arg call replaces just %1, so the pattern becomes two percent signs and the number,
    // which SQL matches like one: any note ending in this number. Ordering by id relies on B
    // storing the lines in the order they were sent, whisky first.
    QVERIFY(q.exec(QStringLiteral("SELECT L.FD_No,L.SW_OpenedFlag,L.SW_Quantity,L.SW_SpareQuantity,L.SW_EndDate,"
                                  "L.SW_StoreClerk,M.SWM_VIPID,M.SWM_GuestName FROM StoredWine L JOIN StoredWineMain M "
                                  "ON M.SWM_No=L.SWM_No WHERE L.SW_StoreNote LIKE '%%%1' ORDER BY L.SW_ID")
                       .arg(no)));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), kWhisky);
    QCOMPARE(q.value(2).toInt(), 3);
    // The date set at A, today plus 60, must arrive unchanged rather than be worked out afresh at
    // B.
    QCOMPARE(q.value(4).toDate(), QDate::currentDate().addDays(60));
    QCOMPARE(q.value(5).toString(), QStringLiteral("小张"));
    QCOMPARE(q.value(6).toString(), QStringLiteral("V100"));
    QCOMPARE(q.value(7).toString(), QStringLiteral("孙先生"));
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toInt(), 1);
    QCOMPARE(q.value(3).toDouble(), 0.5);
    QCOMPARE(q.value(4).toDate(), QDate::currentDate().addDays(61));
    QVERIFY(!q.next());
    QCOMPARE(value(a, QStringLiteral("SELECT SWX_State FROM StoreWineTransfer WHERE SWX_No='%1'").arg(no)).toInt(),
             int(ChainTransfers::Received));
    QCOMPARE(value(a, QStringLiteral("SELECT SWX_ReceivedCardNo FROM StoreWineTransfer WHERE SWX_No='%1'").arg(no))
                 .toString(),
             got.transfer.receivedCardNo);

    // The receive time goes to A through the centre as B's server wrote it,
    // not shifted by this PC's zone.
    QCOMPARE(value(a, QStringLiteral("SELECT SWX_ReceiveTime FROM StoreWineTransfer WHERE SWX_No='%1'").arg(no))
                 .toDateTime(),
             value(b, QStringLiteral("SELECT SWX_ReceiveTime FROM StoreWineTransferIn WHERE SWX_No='%1'").arg(no))
                 .toDateTime());
    // Receiving again is answered with success, not a refusal, so a clerk or a worker may simply
    // repeat it. The two counts that follow show that nothing was written twice.
    const ChainTransfers::Outcome again = at(m_b).receive(sessionAt(QStringLiteral("02")), no, QStringLiteral("小张"));
    QVERIFY2(again.ok, qPrintable(again.failure.text()));
    QCOMPARE(heldAtB(QStringLiteral("V100")), 2);
    QCOMPARE(count(b, QStringLiteral("SELECT COUNT(*) FROM StoreWineTransferIn WHERE SWX_No='%1'").arg(no)), 1);
    // The member's bottles, seen from A, are now at B.
    const ChainBranches::Held held = chain.heldFor(QStringLiteral("V100"), QStringLiteral("A"));
    // A still holds the third line, so 2 and not 3 means that the branch given as second argument
    // is left out of the answer.
    QCOMPARE(held.lines.size(), 2);
    QCOMPARE(held.lines[0].branchName, QStringLiteral("西湖店"));
    // The member's next transfer lands on the same card at B.
    const QList<qint64> more = cardAtA(QStringLiteral("A101"), QStringLiteral("V100"), {1});
    const ChainTransfers::Outcome second = sendToB(QStringLiteral("A101"), more);
    QVERIFY(second.ok);
    const ChainTransfers::Outcome got2
        = at(m_b).receive(sessionAt(QStringLiteral("02")), second.transfer.no, QStringLiteral("小张"));
    QVERIFY(got2.ok);
    QCOMPARE(got2.transfer.receivedCardNo, got.transfer.receivedCardNo);
}

// Follows one card through send, cancel and a second send, to see which side wins at each point.
// After a cancel the transfer is closed for both branches; after a claim only the receiver may go
// on.
void TestTransfers::cancelledBeforeReceiptPutsTheLinesBack()
{
    const QList<qint64> ids = cardAtA(QStringLiteral("A200"), QStringLiteral("V200"), {2, 0});
    const ChainTransfers::Outcome sent = sendToB(QStringLiteral("A200"), ids);
    QVERIFY(sent.ok);
    const ChainTransfers::Outcome undone = at(m_a).cancel(sessionAt(QStringLiteral("01")), sent.transfer.no);
    QVERIFY2(undone.ok, qPrintable(undone.failure.text()));
    Db &a = *m_a.db;
    // The note and date of the retrieval must be gone too, not just the flag, so that the lines
    // look as if they had never been sent.
    QCOMPARE(count(a,
                   QStringLiteral("SELECT COUNT(*) FROM StoredWine WHERE SWM_No='A200' AND SW_Resumed=0 AND "
                                  "SW_ResumeNote IS NULL AND SW_ResumeDate IS NULL")),
             2);
    const ChainTransfers::Outcome late
        = at(m_b).receive(sessionAt(QStringLiteral("02")), sent.transfer.no, QStringLiteral("小张"));
    QVERIFY(!late.ok);
    QCOMPARE(late.failure.text(), QStringLiteral("调拨单%1已在调出分店撤销").arg(sent.transfer.no));
    QCOMPARE(heldAtB(QStringLiteral("V200")), 0);
    const ChainTransfers::Outcome twice = at(m_a).cancel(sessionAt(QStringLiteral("01")), sent.transfer.no);
    QVERIFY(!twice.ok);
    QCOMPARE(twice.failure.text(), QStringLiteral("调拨单%1已在调出分店撤销,不能撤销").arg(sent.transfer.no));

    // Once B has claimed it, A can no longer take it back.
    const ChainTransfers::Outcome again = sendToB(QStringLiteral("A200"), ids);
    // The same ids go out again under a new transfer, which works only if the cancel really freed
    // the lines.
    QVERIFY2(again.ok, qPrintable(again.failure.text()));
    // Writes state 1 by hand, the state a transfer has at A when B has claimed it but not
    // finished. This pins the moment between the two steps without having to time a kill.
    QVERIFY(m_a.db->exec(
        QStringLiteral("UPDATE StoreWineTransfer SET SWX_State=1 WHERE SWX_No='%1'").arg(again.transfer.no)));
    const ChainTransfers::Outcome refused = at(m_a).cancel(sessionAt(QStringLiteral("01")), again.transfer.no);
    QVERIFY(!refused.ok);
    QCOMPARE(refused.failure.text(), QStringLiteral("调拨单%1正在分店接收,不能撤销").arg(again.transfer.no));
    // A claimed transfer must still be receivable, or one cut short after the claim could be
    // neither cancelled nor completed.
    QVERIFY(at(m_b).receive(sessionAt(QStringLiteral("02")), again.transfer.no, QStringLiteral("小张")).ok);
    QCOMPARE(heldAtB(QStringLiteral("V200")), 2);
}

// Each row gives a number and a part of the expected message. The value "other" is no number but a
// marker: the test makes that transfer itself, since its number is known only after the send.
void TestTransfers::receivesThatAreRefused_data()
{
    QTest::addColumn<QString>("no");
    QTest::addColumn<QString>("said");
    QTest::newRow("not a transfer number") << "12345"
                                           << "调拨单号无效: 12345";
    QTest::newRow("quotes in the branch") << "A'-1"
                                          << "调拨单号无效: A'-1";
    QTest::newRow("sent by no branch of the chain") << "Z9-000001"
                                                    << "分店Z9没有加入连锁";
    QTest::newRow("not sent") << "A-999999"
                              << "分店A没有调拨单A-999999";
    // B sends nothing in this program, so the refusal has to come from the prefix and not from a
    // stored transfer.
    QTest::newRow("sent here") << "B-000001"
                               << "调拨单B-000001是本店调出的";
    QTest::newRow("sent to another branch") << "other"
                                            << "是调往C分店的,不是本店";
}

void TestTransfers::receivesThatAreRefused()
{
    QFETCH(QString, no);
    QFETCH(QString, said);
    if (no == QLatin1String("other")) {
        const QList<qint64> ids = cardAtA(QStringLiteral("A300"), QStringLiteral("V300"), {1});
        ChainTransfers::SendRequest r;
        r.session = sessionAt(QStringLiteral("01"));
        r.cardNo = QStringLiteral("A300");
        // The send to C succeeds although C is not in the chain; the refusal is left to the branch
        // that tries to receive.
        r.lineIds = ids;
        r.toBranch = QStringLiteral("C");
        const ChainTransfers::Outcome sent = at(m_a).send(r);
        QVERIFY(sent.ok);
        no = sent.transfer.no;
    }
    const ChainTransfers::Outcome o = at(m_b).receive(sessionAt(QStringLiteral("02")), no, QStringLiteral("小张"));
    QVERIFY(!o.ok);
    // Looks for a part of the message only, because the text for "other" contains a number made
    // during the run.
    QVERIFY2(o.failure.text().contains(said), qPrintable(o.failure.text()));
    // Binds the number instead of building the text with arg as elsewhere: "A'-1" has a quote that
    // would end the literal early. Whatever the reason for refusing, B must have no incoming row.
    QSqlQuery q(m_b.db->handle());
    QVERIFY(q.prepare(QStringLiteral("SELECT COUNT(*) FROM StoreWineTransferIn WHERE SWX_No=?")));
    q.addBindValue(no);
    QVERIFY(q.exec() && q.next());
    QCOMPARE(q.value(0).toInt(), 0);
}

// The first column picks how the test spoils an otherwise good request; the second is the full
// message, compared exactly.
void TestTransfers::sendsThatAreRefused_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("said");
    QTest::newRow("to its own branch") << "own"
                                       << "请选择调入的分店!";
    QTest::newRow("no line") << "none"
                             << "请选择要调出的存酒!";
    QTest::newRow("a line already taken") << "taken"
                                          << "存酒已取过或不在这张登记卡上,不能调出!";
    QTest::newRow("a guest who is no member") << "guest"
                                              << "只有会员的存酒可以调往其他分店";
}

// Nothing leaves the card when the send is refused, not even the lines
// read before the one that stops it.
void TestTransfers::sendsThatAreRefused()
{
    QFETCH(QString, what);
    QFETCH(QString, said);
    // Each data row runs against the same database, so the counter gives each a new card, A401,
    // A402 and so on.
    static int run = 0;
    const QString card = QStringLiteral("A4%1").arg(++run, 2, 10, QLatin1Char('0'));
    QList<qint64> ids = cardAtA(card, what == QLatin1String("guest") ? QString() : QStringLiteral("V400"), {1, 2});
    ChainTransfers::SendRequest r;
    r.session = sessionAt(QStringLiteral("01"));
    r.cardNo = card;
    r.lineIds = ids;
    r.toBranch = what == QLatin1String("own") ? QStringLiteral("A") : QStringLiteral("B");
    if (what == QLatin1String("none"))
        r.lineIds.clear();
    // Sets a real NULL, whatever the insert made of the empty member id.
    if (what == QLatin1String("guest"))
        QVERIFY(m_a.db->exec(QStringLiteral("UPDATE StoredWineMain SET SWM_VIPID=NULL WHERE SWM_No=:no"),
                             {{QStringLiteral("no"), card}}));
    // Spoils the second line and leaves the first one good, so the send meets a valid line before
    // the one that stops it. Only the flag is set, not the note, so the count of notes at the end
    // stays 0 unless the send wrote one.
    if (what == QLatin1String("taken"))
        QVERIFY(m_a.db->exec(QStringLiteral("UPDATE StoredWine SET SW_Resumed=1 WHERE SW_ID=:id"),
                             {{QStringLiteral("id"), ids[1]}}));
    const ChainTransfers::Outcome o = at(m_a).send(r);
    QVERIFY(!o.ok);
    QCOMPARE(o.failure.text(), said);
    QCOMPARE(count(*m_a.db,
                   QStringLiteral("SELECT COUNT(*) FROM StoredWine WHERE SWM_No='%1' AND SW_ResumeNote IS NOT NULL")
                       .arg(card)),
             0);
}

// Writes the tool's settings file, with v as its own database and m_centre as the centre. For the
// centre itself both sections name the same server. The file is closed, and so flushed, when f
// goes out of scope on return; an empty path means it could not be opened.
QString TestTransfers::config(const QString &name, Venue &v)
{
    const QString path = QDir(m_centre.cluster.dir.path()).filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    auto section = [&](const char *title, const DbSettings &s) {
        f.write(QStringLiteral("[%1]\nEngine=postgres\nHost=%2\nPort=%3\nCatalog=%4\nUser=%5\n")
                    .arg(QLatin1String(title), s.host)
                    .arg(s.port)
                    .arg(s.catalog, s.user)
                    .toUtf8());
    };
    section("Database", v.db->settings());
    section("CenterDatabase", m_centre.db->settings());
    return path;
}

// The receiving worker killed with SIGKILL at random moments, again and
// again: no transfer is lost or received twice, check names each one cut
// short as its state says, and one more run completes them all.
void TestTransfers::aKilledReceiverNeitherLosesNorDoubles()
{
    QVERIFY2(QFile::exists(m_ctl), qPrintable(m_ctl));
    const QString atB = config(QStringLiteral("b.ini"), m_b), atCentre = config(QStringLiteral("centre.ini"), m_centre);
    QStringList numbers;
    // That is 360 transfers. The bottle sum at the end assumes the product divides by 3, since the
    // lines hold 1, 2 and 3 bottles in turn: 120 of each make 720. Card numbers have three digits
    // for the counter, so the total must also stay within 1000.
    const int rounds = 12, perRound = 30, transfers = rounds * perRound;
    // Member numbers run from V50 to V56, so several transfers meet on one member's card at B. The
    // final sum finds them by the pattern V5_, which allows one digit only. If cardAtA() fails it
    // gives no ids, and the send then refuses, which ends the round as a failure.
    auto sendMore = [&](int round) {
        for (int i = round * perRound; i < (round + 1) * perRound; ++i) {
            const QString card = QStringLiteral("A5%1").arg(i, 3, 10, QLatin1Char('0'));
            const ChainTransfers::Outcome sent
                = sendToB(card, cardAtA(card, QStringLiteral("V5%1").arg(i % 7), {1 + i % 3}));
            if (!sent.ok)
                return false;
            numbers << sent.transfer.no;
        }
        return true;
    };
    // Runs the tool's check with the centre's settings and gives its exit code. During the rounds
    // the code is ignored, because unfinished transfers are expected then; only the last call must
    // return 0.
    auto check = [&](QString *out) {
        QProcess p;
        p.start(m_ctl, {QStringLiteral("--config"), atCentre, QStringLiteral("check")});
        p.waitForFinished(60000);
        *out = QString::fromUtf8(p.readAllStandardOutput());
        return p.exitCode();
    };
    int killed = 0, cutShort = 0;
    for (int round = 0; round < rounds; ++round) {
        QVERIFY(sendMore(round));
        QProcess worker;
        // Each run gets all numbers sent so far. It therefore repeats those already received,
        // resumes those cut short, and takes on the new ones.
        worker.start(m_ctl,
                     QStringList{QStringLiteral("--config"), atB, QStringLiteral("chain"), QStringLiteral("receive")}
                         + numbers);
        QVERIFY(worker.waitForStarted());
        // The worker starts in about 100 ms and receives a transfer in a
        // few: most kills land inside a receive.
        if (!worker.waitForFinished(int(QRandomGenerator::global()->bounded(60, 400)))) {
            // Reached when the worker is still busy after a random 60 to 399 ms; a worker that
            // finishes sooner is not counted as killed. Waiting again makes sure the process has
            // gone before the rows are read.
            worker.kill(); // SIGKILL
            worker.waitForFinished();
            ++killed;
        }
        // What check names is what the rows say.
        QString said;
        check(&said);
        QSqlQuery q(m_a.db->handle());
        // State 1 at A means claimed but not marked as received. Whether B has its incoming row
        // tells the two cases apart: with it the kill fell after B's write, without it before.
        QVERIFY(q.exec(QStringLiteral("SELECT SWX_No FROM StoreWineTransfer WHERE SWX_State=1 ORDER BY SWX_No")));
        while (q.next()) {
            const QString no = q.value(0).toString();
            const bool here
                = count(*m_b.db, QStringLiteral("SELECT COUNT(*) FROM StoreWineTransferIn WHERE SWX_No='%1'").arg(no))
                == 1;
            // The text must match the tool's output word for word, so a change of wording there
            // has to be made here too.
            QVERIFY2(said.contains(no + QStringLiteral(" 分店A→分店B: ")
                                   + (here ? QLatin1String("received, not marked")
                                           : QLatin1String("claimed, not "
                                                           "received"))),
                     qPrintable(said));
            ++cutShort;
        }
        // Never twice: each number received once, each line once.
        QCOMPARE(count(*m_b.db,
                       QStringLiteral("SELECT COUNT(*) FROM StoredWine WHERE SW_StoreNote LIKE '%调拨单号A-%' "
                                      "GROUP BY SW_StoreNote, FD_No HAVING COUNT(*)>1")),
                 -1);
    }
    qInfo("%d of %d runs killed, %d transfers found cut short", killed, rounds, cutShort);
    // If no run was killed, the rounds have shown nothing about recovery, and the test must not
    // pass on them.
    QVERIFY(killed > 0);
    QProcess last;
    // The same command once more, left to finish: no separate repair step may be needed.
    last.start(m_ctl,
               QStringList{QStringLiteral("--config"), atB, QStringLiteral("chain"), QStringLiteral("receive")}
                   + numbers);
    QVERIFY(last.waitForFinished(120000));
    QVERIFY2(last.exitCode() == 0, last.readAllStandardError().constData());
    QString said;
    QCOMPARE(check(&said), 0);
    QVERIFY2(said.contains(QStringLiteral("未完成的分店调拨单: 0")), qPrintable(said));
    // Joins the numbers as 'A-…','A-…' for the IN lists, so the two counts cover this test's
    // transfers and none of the earlier ones.
    const QString list = QLatin1Char('\'') + numbers.join(QStringLiteral("','")) + QLatin1Char('\'');
    // All must stand at 2, received, at A, and B must hold one incoming row for each; together
    // they show that neither side lags behind the other.
    QCOMPARE(
        count(*m_a.db,
              QStringLiteral("SELECT COUNT(*) FROM StoreWineTransfer WHERE SWX_State=2 AND SWX_No IN (%1)").arg(list)),
        qint64(transfers));
    QCOMPARE(count(*m_b.db, QStringLiteral("SELECT COUNT(*) FROM StoreWineTransferIn WHERE SWX_No IN (%1)").arg(list)),
             qint64(transfers));
    // Every bottle sent is at B once: a third of the transfers each of 1, 2 and 3.
    QCOMPARE(count(*m_b.db,
                   QStringLiteral("SELECT SUM(SW_Quantity) FROM StoredWine WHERE SW_StoreNote LIKE '调入自A分店 "
                                  "调拨单号A-%' AND SWM_No IN (SELECT SWM_No FROM StoredWineMain WHERE SWM_VIPID "
                                  "LIKE 'V5_')")),
             qint64(transfers / 3 * (1 + 2 + 3)));
}

// The totals of each branch, as the desk's totals screen reads them,
// against a model kept apart: a send is a retrieval at A, a receive a
// deposit at B, a cancel undoes the send.
void TestTransfers::totalsFollowTheBottles()
{
    // A drink no other test uses, so the bottles left behind by earlier tests stay out of the
    // totals.
    const QString drink = QStringLiteral("30001");
    for (Venue *v : {&m_a, &m_b})
        QVERIFY(v->db->exec(
            QStringLiteral("INSERT INTO Food (FD_No,FD_Name,FD_CanStore) VALUES ('%1','轩尼诗VSOP',1)").arg(drink)));
    // Loads the totals for today and this drink and picks one figure from the first row. A failed
    // load or an empty result gives -1, which no figure of the model can equal.
    auto totals = [&](Venue &v, const char *figure) {
        StoredWineTotals t(*v.db);
        StoredWineTotals::Filter f;
        f.begin = f.end = QDate::currentDate();
        f.businessDate = f.end.toString(Qt::ISODate);
        f.foodNo = drink;
        // Created without a parent, so the unique_ptr alone owns it.
        std::unique_ptr<RecordModel> into(StoredWineTotals::newModel(nullptr));
        if (!t.load(f, into.get()) || into->rowCount() == 0)
            return -1.0;
        return into->value(0, QLatin1String(figure)).toDouble();
    };
    // The model never reads the database; it follows only what each step should do. Three bottles
    // received leave heldA at 0 and raise sentAway, heldB and arrived by 3; cancelled, they stay
    // in heldA and the other three do not change.
    std::map<QString, int> heldA, heldB; // the model: bottles per branch
    int sentAway = 0, arrived = 0;
    // A fixed seed gives the same series of sizes and outcomes on each run, so a failure can be
    // repeated.
    QRandomGenerator rng(20270103);
    for (int i = 0; i < 12; ++i) {
        // One to four bottles.
        const int bottles = 1 + int(rng.bounded(4));
        const QString card = QStringLiteral("A6%1").arg(i, 2, 10, QLatin1Char('0'));
        const QList<qint64> ids = cardAtA(card, QStringLiteral("V6%1").arg(i % 3), {bottles}, drink);
        QCOMPARE(ids.size(), 1);
        heldA[drink] += bottles;
        const ChainTransfers::Outcome sent = sendToB(card, ids);
        QVERIFY(sent.ok);
        heldA[drink] -= bottles;
        sentAway += bottles;
        switch (rng.bounded(3)) {
        case 0: // cancelled at A
            QVERIFY(at(m_a).cancel(sessionAt(QStringLiteral("01")), sent.transfer.no).ok);
            heldA[drink] += bottles;
            sentAway -= bottles;
            break;
        // Neither branch holds these: they are already off heldA and counted in sentAway, but not
        // yet in heldB.
        case 1: // on its way
            break;
        default:
            QVERIFY(at(m_b).receive(sessionAt(QStringLiteral("02")), sent.transfer.no, QStringLiteral("小张")).ok);
            heldB[drink] += bottles;
            arrived += bottles;
        }
    }
    // The first of each pair is the stock left, the second today's movement. A's retrievals
    // include transfers still on their way, so they may exceed B's deposits. The lines count as
    // deposited today at B, although cardAtA() dated them ten days back at A.
    QCOMPARE(totals(m_a, "ZQM_JieCun"), double(heldA[drink]));
    QCOMPARE(totals(m_a, "ZQ_Qu"), double(sentAway));
    QCOMPARE(totals(m_b, "ZQM_JieCun"), double(heldB[drink]));
    QCOMPARE(totals(m_b, "ZC_Cun"), double(arrived));
}

QTEST_GUILESS_MAIN(TestTransfers)
#include "tst_transfers.moc"
