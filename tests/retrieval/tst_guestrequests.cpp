// A guest asks from the phone for bottles to be brought to the room: what is
// written, and every refusal writing nothing.
#include "retrieval/GuestRequests.h"
#include "retrieval/RetrievalPassword.h"

#include "base/Clock.h"
#include "support/TestDb.h"

#include <QTest>

using namespace sw;
using namespace sw::test;

namespace {

const QString kCard = QStringLiteral("0000001");
const QString kDay = QStringLiteral("2026-12-14");

// Time moves only when a test assigns to at, so per-minute limits and the card lock can be crossed
// without waiting. Tests change it after GuestRequests is built and rely on the next call seeing
// the new time.
class FixedClock : public Clock
{
public:
    QDateTime now() const override { return at; }
    QDateTime at{QDate(2026, 12, 14), QTime(22, 0)};
};

// A card with two lines of whole bottles and an opened one, another card,
// a room in use and one checked out.
bool venue(TestDb &t, bool on = true)
{
    // The inserts are chained with &&, so the first failure skips the rest and returns false;
    // callers wrap the call in QVERIFY. The first phone is stored with spaces and must still match
    // a plain "4321". The second card has no phone at all, which the NoPhone row needs.
    return t.insert(QStringLiteral("StoredWineMain"),
                    {{{"SWM_No", "0000001"}, {"SWM_GuestName", "孙先生"}, {"SWM_TelNo", "139 0000 4321"}},
                     {{"SWM_No", "0000002"}, {"SWM_GuestName", "周女士"}}})
        && t.insert(QStringLiteral("StoredWine"),
                    {{{"SW_ID", 11},
                      {"SW_No", "A1"},
                      {"SWM_No", "0000001"},
                      {"SW_FoodName", "芝华士12年"},
                      {"SW_Quantity", 2},
                      {"SW_EndDate", "2027-03-13"}},
                     {{"SW_ID", 12},
                      {"SW_No", "A2"},
                      {"SWM_No", "0000001"},
                      {"SW_FoodName", "百威啤酒"},
                      {"SW_Quantity", 6},
                      {"SW_EndDate", "2027-03-13"}},
                     {{"SW_ID", 13},
                      {"SW_No", "A3"},
                      {"SWM_No", "0000001"},
                      {"SW_FoodName", "拉菲传奇"},
                      {"SW_OpenedFlag", 1},
                      {"SW_Quantity", 1},
                      {"SW_SpareQuantity", 0.5},
                      {"SW_EndDate", "2027-01-01"}},
                     {{"SW_ID", 14},
                      {"SW_No", "A4"},
                      {"SWM_No", "0000001"},
                      {"SW_FoodName", "人头马XO"},
                      {"SW_Quantity", 1},
                      {"SW_EndDate", "2026-12-01"}},
                     {{"SW_ID", 21},
                      {"SW_No", "B1"},
                      {"SWM_No", "0000002"},
                      {"SW_FoodName", "人头马XO"},
                      {"SW_Quantity", 1},
                      {"SW_EndDate", "2027-06-01"}}})
        && t.insert(QStringLiteral("Ok_Room"), {{{"R_No", "A01"}}, {{"R_No", "A02"}}})
        && t.insert(QStringLiteral("Master"),
                    {{{"MT_ID", "M1"}, {"R_No", "A01"}, {"MT_State", "I"}},
                     {{"MT_ID", "M2"}, {"R_No", "A02"}, {"MT_State", "S"}}})
        && t.insert(QStringLiteral("OK_SysPara"),
                    {{{"SP_Name", "存酒自助取酒"}, {"SP_Value", on ? "1" : "0"}},
                     {{"SP_Name", "存酒管理模式"}, {"SP_Value", "0"}},
                     {{"SP_Name", "系统日期"}, {"SP_Value", kDay}}});
}

// Turns "12:2,13:1" into {12: 2, 13: 1}, line id to count. Empty text gives an empty map, a
// repeated id keeps its last count, and text that is no number reads as 0. Signs survive, so
// "11:-1" really asks for -1.
QMap<qint64, int> asked(const QString &text)
{
    QMap<qint64, int> out;
    for (const QString &pair : text.split(u',', Qt::SkipEmptyParts))
        out.insert(pair.section(u':', 0, 0).toLongLong(), pair.section(u':', 1, 1).toInt());
    return out;
}

// What may still be asked of a line.
int most(const GuestRequests::Form &form, qint64 id)
{
    for (const GuestRequests::Line &l : form.lines)
        if (l.id == id)
            return l.most;
    // -1 means the form does not list the line at all, which differs from 0: listed, but nothing
    // left to ask for.
    return -1;
}

} // namespace

// Qt Test calls each slot once for every row its _data partner adds, and pairs the two by name, so
// renaming one means renaming the other. Most tests here vary only by database engine; their _data
// bodies are therefore inline and hold just the engine rows.
class TestGuestRequests : public QObject
{
    Q_OBJECT

private slots:
    void refusedWritesNothing_data();
    void refusedWritesNothing();
    void unreadIsNoAnswer_data();
    void unreadIsNoAnswer();
    void requestJoinsTheQueue_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void requestJoinsTheQueue();
    void visibleCardsAskForTheCard_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void visibleCardsAskForTheCard();
    void wrongAnswersLockTheCard_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void wrongAnswersLockTheCard();
    void limitsPerCardAndAddress_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void limitsPerCardAndAddress();
    void dayPasswordWhereTheVenueAsksIt_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void dayPasswordWhereTheVenueAsksIt();
};

void TestGuestRequests::refusedWritesNothing_data()
{
    // The engine column has to come first, because the row lambda below streams the engine before
    // the other values.
    addEngineColumn();
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("factor");
    // Kept as int, so the tests compare plain numbers and a failure prints both of them.
    QTest::addColumn<int>("refusal");
    using R = GuestRequests::Refusal;
    for (Engine e : testEngines()) {
        const QByteArray n = engineName(e).toLatin1();
        // Adds one row for the current engine. Values must be streamed in the order the columns
        // were added: a wrong type or number stops the test at run time, but two swapped strings,
        // such as card and room, would go unnoticed.
        auto row = [&](const char *name, bool on, const char *card, const char *room, const char *what,
                       const char *factor, R refusal) {
            QTest::addRow("%s, %s", n.constData(), name)
                << e << on << QString::fromUtf8(card) << QString::fromUtf8(room) << QString::fromUtf8(what)
                << QString::fromUtf8(factor) << int(refusal);
        };
        // Apart from the switch, this request is valid: card, room, count and digits are all
        // right. The rows below keep the switch on and mostly spoil one value each, so the refusal
        // points at its cause.
        row("switched off", false, "0000001", "A01", "11:1", "4321", R::Off);
        row("a room that does not exist", true, "0000001", "A09", "11:1", "4321", R::Room);
        row("a room checked out", true, "0000001", "A02", "11:1", "4321", R::Room);
        row("no room", true, "0000001", "", "11:1", "4321", R::Room);
        row("wrong last four digits", true, "0000001", "A01", "11:1", "1234", R::Factor);
        row("no second factor", true, "0000001", "A01", "11:1", "", R::Factor);
        row("more than stored", true, "0000001", "A01", "11:3", "4321", R::Quantity);
        row("an opened bottle twice", true, "0000001", "A01", "13:2", "4321", R::Quantity);
        // The valid 12:2 beside the negative count must not be written either; one bad line
        // refuses the whole request.
        row("a negative count", true, "0000001", "A01", "11:-1,12:2", "4321", R::Quantity);
        row("an expired line", true, "0000001", "A01", "14:1", "4321", R::Quantity);
        row("another card's line", true, "0000001", "A01", "21:1", "4321", R::Quantity);
        // A count of 0 is allowed and simply skipped; with nothing else in the request, the answer
        // is Nothing, not Quantity.
        row("nothing asked", true, "0000001", "A01", "11:0", "4321", R::Nothing);
        // The empty answer must not be reported as a wrong factor here: the card has no digits to
        // compare with.
        row("a card without a phone", true, "0000002", "A01", "21:1", "", R::NoPhone);
    }
}

void TestGuestRequests::refusedWritesNothing()
{
    SW_ENGINE_DB(t);
    QFETCH(bool, on);
    QFETCH(QString, card);
    QFETCH(QString, room);
    QFETCH(QString, asked);
    QFETCH(QString, factor);
    QFETCH(int, refusal);
    QVERIFY(venue(t, on));
    FixedClock clock;
    GuestRequests requests(t.db(), clock, CodecKeys());
    // The leading :: is needed because QFETCH declares a local string named asked, which hides the
    // helper function.
    const GuestRequests::Outcome o = requests.submit(card, room, ::asked(asked), factor, QStringLiteral("127.0.0.7"));
    QCOMPARE(int(o.refusal), refusal);
    // Every refusal must also carry a text for the guest, not just a code.
    QVERIFY(!o.message.isEmpty());
    QCOMPARE(t.count(QStringLiteral("StoredWineCallFromRoom")), 0);
}

// What the database did not answer is neither "switched off" nor "no phone":
// the guest is told to try again and is not counted towards the lock.
void TestGuestRequests::unreadIsNoAnswer_data()
{
    addEngineColumn();
    // The table that cannot be read during the test; one row for the settings and one for the
    // cards.
    QTest::addColumn<QString>("table");
    for (Engine e : testEngines()) {
        const QByteArray n = engineName(e).toLatin1();
        QTest::addRow("%s, the venue's parameters", n.constData()) << e << QStringLiteral("OK_SysPara");
        QTest::addRow("%s, the registration cards", n.constData()) << e << QStringLiteral("StoredWineMain");
    }
}

void TestGuestRequests::unreadIsNoAnswer()
{
    SW_ENGINE_DB(t);
    QFETCH(QString, table);
    QVERIFY(venue(t));
    // Renaming makes each read of the table fail but keeps its rows, so the same data can be
    // brought back further down.
    QVERIFY(execOwn(t.db(), QStringLiteral("ALTER TABLE %1 RENAME TO Unreadable").arg(table)));
    FixedClock clock;
    GuestRequests requests(t.db(), clock, CodecKeys());
    const QString address = QStringLiteral("127.0.0.7");
    // Runs kMaxFailures + 1 times, with the right digits each time. If a failed read were counted
    // as a wrong answer, the card would be locked by the end of the loop.
    for (int i = 0; i <= GuestRequests::kMaxFailures; ++i) {
        clock.at = clock.at.addSecs(61); // past the per-minute limits
        QCOMPARE(int(requests
                         .submit(kCard, QStringLiteral("A01"), asked(QStringLiteral("11:1")), QStringLiteral("4321"),
                                 address)
                         .refusal),
                 int(GuestRequests::Refusal::Failed));
    }
    // Sending a password has to report the failed read too, not claim that the card has no phone.
    QCOMPARE(int(requests.sendPassword(kCard, address).refusal), int(GuestRequests::Refusal::Failed));
    QVERIFY(execOwn(t.db(), QStringLiteral("ALTER TABLE Unreadable RENAME TO %1").arg(table)));
    // The same GuestRequests object now accepts the request. This shows that none of the failures
    // above counted towards the lock.
    QCOMPARE(
        int(requests
                .submit(kCard, QStringLiteral("A01"), asked(QStringLiteral("11:1")), QStringLiteral("4321"), address)
                .refusal),
        int(GuestRequests::Refusal::None));
}

void TestGuestRequests::requestJoinsTheQueue()
{
    SW_ENGINE_DB(t);
    QVERIFY(venue(t));
    FixedClock clock;
    GuestRequests requests(t.db(), clock, CodecKeys());
    GuestRequests::Form form;
    QVERIFY(requests.form(kCard, &form));
    // The default venue: the switch is on, the card has a phone, and the phone's digits are enough
    // without a day password.
    QVERIFY(form.enabled && form.hasPhone && !form.needsPassword);
    // A02 exists but its Master record has state S, so it is not offered.
    QCOMPARE(form.rooms, QStringList{QStringLiteral("A01")});
    QCOMPARE(form.lines.size(), 4);
    QCOMPARE(most(form, 13), 1); // the opened bottle goes whole
    QCOMPARE(most(form, 14), 0); // expired: the bar would refuse it

    // Two of the six beers and the opened bottle, to room a01 as typed.
    const GuestRequests::Outcome o
        = requests.submit(kCard, QStringLiteral("a01"), asked(QStringLiteral("12:2,13:1,11:0")), QStringLiteral("4321"),
                          QStringLiteral("127.0.0.7"));
    QCOMPARE(int(o.refusal), int(GuestRequests::Refusal::None));
    // Three pairs were sent, but 11:0 asks for nothing, so two rows are written.
    QCOMPARE(o.rows, 2);
    // The room is stored as A01 although a01 was typed. Both rows start with flag 0, which the
    // form shows as waiting.
    QCOMPARE(t.count(QStringLiteral("StoredWineCallFromRoom"),
                     QStringLiteral("SWCFR_CallClerk='自助取酒' And SWCFR_RoomNo='A01' And SWCFR_ExecutFlag=0 And "
                                    "SWCFR_IfPrinted=0")),
             2);
    // Register mode: the queue names the line, as a room terminal does.
    QCOMPARE(t.count(QStringLiteral("StoredWineCallFromRoom"),
                     QStringLiteral("SWM_No='12' And SWCFR_LineID=12 And SWCFR_Quantity=2")),
             1);

    // What is on its way is not asked twice; the page shows its state.
    QVERIFY(requests.form(kCard, &form));
    // Six beers less the two just requested leaves 4; the single opened bottle below goes from 1
    // to 0. Stock itself has not changed, so the open requests must be what is subtracted.
    QCOMPARE(most(form, 12), 4);
    QCOMPARE(most(form, 13), 0);
    QCOMPARE(form.sent.size(), 2);
    QCOMPARE(GuestRequests::stateName(form.sent.at(0).state), QStringLiteral("等待送酒"));
    // Sets the outcome directly in the queue: flag 1 reads as delivered, and flag 2, set on the
    // other row, as cancelled.
    QVERIFY(
        execOwn(t.db(), QStringLiteral("Update StoredWineCallFromRoom Set SWCFR_ExecutFlag=1 Where SWCFR_LineID=12")));
    QVERIFY(
        execOwn(t.db(), QStringLiteral("Update StoredWineCallFromRoom Set SWCFR_ExecutFlag=2 Where SWCFR_LineID=13")));
    QVERIFY(requests.form(kCard, &form));
    QCOMPARE(GuestRequests::stateName(form.sent.at(0).state), QStringLiteral("已送达"));
    QCOMPARE(GuestRequests::stateName(form.sent.at(1).state), QStringLiteral("已取消"));
    QCOMPARE(most(form, 13), 1);
}

// A visible-card venue hands a whole card over, as a room terminal asks it.
void TestGuestRequests::visibleCardsAskForTheCard()
{
    SW_ENGINE_DB(t);
    QVERIFY(venue(t));
    // venue() stores mode 0, so the setting is changed before GuestRequests is built.
    QVERIFY(execOwn(t.db(), QStringLiteral("Update OK_SysPara Set SP_Value='1' Where SP_Name='存酒管理模式'")));
    FixedClock clock;
    GuestRequests requests(t.db(), clock, CodecKeys());
    GuestRequests::Form form;
    QVERIFY(requests.form(kCard, &form));
    QVERIFY(form.wholeCard);
    // Sends a request that is right in all but the lines asked for, so the refusal depends on that
    // text alone.
    auto ask = [&](const QString &what) {
        return int(
            requests
                .submit(kCard, QStringLiteral("A01"), asked(what), QStringLiteral("4321"), QStringLiteral("127.0.0.7"))
                .refusal);
    };
    QCOMPARE(ask(QStringLiteral("12:2")), int(GuestRequests::Refusal::Quantity));
    // Id 0 with count 1 stands for the whole card.
    QCOMPARE(ask(QStringLiteral("0:1")), int(GuestRequests::Refusal::None));
    // SWM_No holds the card number here, not a line id as in register mode, and line and quantity
    // stay null.
    QCOMPARE(t.count(QStringLiteral("StoredWineCallFromRoom"),
                     QStringLiteral("SWM_No='0000001' And SWCFR_LineID Is Null And SWCFR_Quantity Is Null")),
             1);
    QCOMPARE(ask(QStringLiteral("0:1")), int(GuestRequests::Refusal::Quantity)); // already on its way
    QVERIFY(requests.form(kCard, &form));
    QCOMPARE(form.sent.size(), 1);
    QCOMPARE(form.sent.at(0).drink, QStringLiteral("全部存酒"));
    // The refused repeat added no second row.
    QCOMPARE(t.count(QStringLiteral("StoredWineCallFromRoom")), 1);
}

void TestGuestRequests::wrongAnswersLockTheCard()
{
    SW_ENGINE_DB(t);
    QVERIFY(venue(t));
    FixedClock clock;
    GuestRequests requests(t.db(), clock, CodecKeys());
    const QString address = QStringLiteral("127.0.0.7");
    // Starts at 1, so it gives kMaxFailures - 1 wrong answers, each still reported as Factor. The
    // clock stands still meanwhile, so kMaxFailures has to stay within the per-minute limits for
    // this test to hold.
    for (int i = 1; i < GuestRequests::kMaxFailures; ++i)
        QCOMPARE(int(requests
                         .submit(kCard, QStringLiteral("A01"), asked(QStringLiteral("11:1")), QStringLiteral("0000"),
                                 address)
                         .refusal),
                 int(GuestRequests::Refusal::Factor));
    // The answer that reaches kMaxFailures reports the lock itself, not one more Factor.
    QCOMPARE(
        int(requests
                .submit(kCard, QStringLiteral("A01"), asked(QStringLiteral("11:1")), QStringLiteral("0000"), address)
                .refusal),
        int(GuestRequests::Refusal::Locked));
    // Locked: the right answer too, from another address, a minute later.
    clock.at = clock.at.addSecs(61);
    // A different address shows that the lock belongs to the card, and the 61 seconds show that it
    // outlasts the per-minute limits.
    QCOMPARE(int(requests
                     .submit(kCard, QStringLiteral("A01"), asked(QStringLiteral("11:1")), QStringLiteral("4321"),
                             QStringLiteral("127.0.0.8"))
                     .refusal),
             int(GuestRequests::Refusal::Locked));
    QCOMPARE(t.count(QStringLiteral("StoredWineCallFromRoom")), 0);
    // Added to the 61 seconds already passed, this puts the clock beyond the end of the lock.
    clock.at = clock.at.addSecs(GuestRequests::kLockMinutes * 60);
    // The attempt made while locked has not extended the lock: the right answer passes again.
    QCOMPARE(
        int(requests
                .submit(kCard, QStringLiteral("A01"), asked(QStringLiteral("11:1")), QStringLiteral("4321"), address)
                .refusal),
        int(GuestRequests::Refusal::None));
    QCOMPARE(t.count(QStringLiteral("StoredWineCallFromRoom")), 1);
}

void TestGuestRequests::limitsPerCardAndAddress()
{
    SW_ENGINE_DB(t);
    QVERIFY(venue(t));
    // A further card with a phone, so the address part below can spread its requests over more
    // than one card.
    QVERIFY(t.insert(QStringLiteral("StoredWineMain"),
                     {{{"SWM_No", "0000003"}, {"SWM_GuestName", "吴先生"}, {"SWM_TelNo", "13900005555"}}}));
    FixedClock clock;
    GuestRequests requests(t.db(), clock, CodecKeys());
    // Room A09 does not exist, so for kCard a request that gets past the limits ends in Room. It
    // writes nothing and, as the digits are right, adds no wrong answer that could lock the card.
    auto wrongRoom = [&](const QString &card, const QString &address) {
        return requests
            .submit(card, QStringLiteral("A09"), asked(QStringLiteral("11:1")), QStringLiteral("4321"), address)
            .refusal;
    };
    // Each request comes from a different address, so only the card's own limit can be reached.
    for (int i = 0; i < GuestRequests::kPerCardPerMinute; ++i)
        QCOMPARE(int(wrongRoom(kCard, QStringLiteral("127.0.0.%1").arg(i))), int(GuestRequests::Refusal::Room));
    // The address is new, so TooMany can only come from the card.
    QCOMPARE(int(wrongRoom(kCard, QStringLiteral("127.0.1.1"))), int(GuestRequests::Refusal::TooMany));
    clock.at = clock.at.addSecs(60);
    // Exactly 60 seconds later the card is free again.
    QCOMPARE(int(wrongRoom(kCard, QStringLiteral("127.0.1.1"))), int(GuestRequests::Refusal::Room));

    // One address trying many cards.
    clock.at = clock.at.addSecs(60);
    const QString address = QStringLiteral("127.0.9.9");
    // Alternates between two cards, so each takes about half of the requests and the address
    // reaches its limit first. The results are not compared, since the digits are wrong for card
    // 0000003.
    for (int i = 0; i < GuestRequests::kPerAddressPerMinute; ++i)
        wrongRoom(i % 2 ? kCard : QStringLiteral("0000003"), address);
    // This card has not been used in this test, so the refusal must come from the address. It also
    // has no phone, yet the limit answers first.
    QCOMPARE(int(wrongRoom(QStringLiteral("0000002"), address)), int(GuestRequests::Refusal::TooMany));
    QCOMPARE(t.count(QStringLiteral("StoredWineCallFromRoom")), 0);
}

void TestGuestRequests::dayPasswordWhereTheVenueAsksIt()
{
    SW_ENGINE_DB(t);
    QVERIFY(venue(t));
    // Added before GuestRequests is built, on top of the settings from venue().
    QVERIFY(t.insert(QStringLiteral("OK_SysPara"), {{{"SP_Name", "取酒时需要动态密码"}, {"SP_Value", "1"}}}));
    FixedClock clock;
    GuestRequests requests(t.db(), clock, CodecKeys());
    GuestRequests::Form form;
    QVERIFY(requests.form(kCard, &form));
    QVERIFY(form.needsPassword);
    // The phone's digits are no answer then.
    QCOMPARE(int(requests
                     .submit(kCard, QStringLiteral("A01"), asked(QStringLiteral("11:1")), QStringLiteral("4321"),
                             QStringLiteral("127.0.0.7"))
                     .refusal),
             int(GuestRequests::Refusal::Factor));
    QCOMPARE(int(requests.sendPassword(kCard, QStringLiteral("127.0.0.7")).refusal), int(GuestRequests::Refusal::None));
    // The highest MM_ID is the newest message, the one sendPassword() just queued.
    const QString sms = t.db().scalar(QStringLiteral("SELECT MM_Msg FROM MobileMsgs ORDER BY MM_ID DESC")).toString();
    // Takes the six characters after the first colon, so this depends on the wording of the SMS.
    const QString password = sms.mid(sms.indexOf(u':') + 1, 6);
    QCOMPARE(password.size(), 6);
    // The earlier wrong answer does not stand in the way: one failure is below the lock.
    QCOMPARE(int(requests
                     .submit(kCard, QStringLiteral("A01"), asked(QStringLiteral("11:1")), password,
                             QStringLiteral("127.0.0.7"))
                     .refusal),
             int(GuestRequests::Refusal::None));
}

// No widgets are used, so the test runs without a GUI application. The moc include below is needed
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestGuestRequests)
#include "tst_guestrequests.moc"
