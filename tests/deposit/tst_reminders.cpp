/*
 * Checks which reminder SMS ExpiryReminders queues for a single stored line on a given day. The
 * seed sets the days left, the guest's wishes for 7 and 3 days ahead, the sending hours and
 * whether the template is on; run is then called and MobileMsgs is read back as text.
 * StoredWineReminder holds a record per reminder queued, which keeps repeated runs from sending
 * twice. Each test runs on every engine that testEngines offers.
 */
#include "deposit/ExpiryReminders.h"

#include "support/Fakes.h"
#include "support/TestDb.h"

#include <QSqlQuery>
#include <QTest>

using namespace sw;
using namespace sw::test;

namespace {

// All days are counted from here: 7 days left is 2026-12-20, 3 days left is 2026-12-16.
const QDate kToday(2026, 12, 13);

// The venue's reminder template, and one guest's line expiring in daysLeft
// days with the wishes given.
bool venue(TestDb &db, int daysLeft, int want7, int want3, int begin = 15, int end = 17, bool on = true)
{
    // The end date is derived from daysLeft, so a negative value gives a line that has already
    // expired. The hours are stored as plain numbers and come back in the queue as 15:00 and
    // 17:00.
    return db.insert(QStringLiteral("MobileMsgSet"),
                     {{{"MMS_No", "16"},
                       {"MMS_UsedFlag", on ? 1 : 0},
                       {"MMS_Msgs", "[G]您好,您存的[CJ]还有[D]天到期([E]),请及时取酒。"}}})
        && db.insert(QStringLiteral("StoredWineMain"),
                     {{{"SWM_No", "0000001"}, {"SWM_GuestName", "孙先生"}, {"SWM_TelNo", "13900000001"}}})
        && db.insert(QStringLiteral("StoredWine"),
                     {{{"SW_No", "0000012"},
                       {"SWM_No", "0000001"},
                       {"FD_No", "10001"},
                       {"SW_FoodName", "芝华士12年"},
                       {"SW_Quantity", 2},
                       {"SW_EndDate", kToday.addDays(daysLeft).toString(Qt::ISODate)},
                       {"SW_ReceiveHintMsgBeforeDays7", want7},
                       {"SW_ReceiveHintMsgBeforeDays3", want3},
                       {"SW_ReceiveHintBeginTime", begin},
                       {"SW_ReceiveHintEndTime", end}}});
}

// Puts each queued SMS into one string, text|phone|begin-end, so that a single comparison covers
// all four columns. Ordering by MM_ID keeps the order of queueing. Missing hours read as empty
// text and leave just the dash.
QStringList queued(TestDb &db)
{
    QStringList out;
    QSqlQuery q(db.db().handle());
    q.exec(QStringLiteral("Select MM_Msg,MM_MobileNo,MM_SendBeginTime,MM_SendEndTime From MobileMsgs Order By MM_ID"));
    while (q.next())
        out << QStringLiteral("%1|%2|%3-%4")
                   .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString());
    return out;
}

} // namespace

class TestReminders : public QObject
{
    Q_OBJECT

private slots:
    void due_data();
    void due();
    void sevenThenThreeDaysAhead_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void sevenThenThreeDaysAhead();
    void lineGoneMeanwhile_data();
    void lineGoneMeanwhile();
};

// What one run on a day queues for a line, by its days left and wishes.
void TestReminders::due_data()
{
    addEngineColumn();
    QTest::addColumn<int>("daysLeft");
    QTest::addColumn<int>("want7");
    QTest::addColumn<int>("want3");
    QTest::addColumn<int>("begin");
    QTest::addColumn<int>("end");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("expected");
    const QString seven = QStringLiteral(
        "孙先生您好,您存的芝华士12年/数量:2还有7天到期(2026-12-20),请及时取酒。|13900000001|15:00-17:00");
    const QString three = QStringLiteral(
        "孙先生您好,您存的芝华士12年/数量:2还有3天到期(2026-12-16),请及时取酒。|13900000001|15:00-17:00");
    struct Row
    {
        const char *name;
        int daysLeft, want7, want3, begin, end;
        bool on;
        QString expected;
    };
    // A wish is met once the days left are at or below its number, not just on the exact day: 2
    // days left still meets a 7-day wish, while 8 does not. With both wishes at 3 days left, one
    // SMS goes out and not two. An empty expected text means that nothing is queued.
    const QList<Row> rows = {
        {"7 days left, 7-day wish", 7, 1, 0, 15, 17, true, seven},
        {"8 days left: not yet", 8, 1, 1, 15, 17, true, {}},
        {"3 days left, 3-day wish", 3, 0, 1, 15, 17, true, three},
        {"3 days left, both wishes: the 3-day one only", 3, 1, 1, 15, 17, true, three},
        {"5 days left, only a 3-day wish: not yet", 5, 0, 1, 15, 17, true, {}},
        {"2 days left, only a 7-day wish missed: still sent", 2, 1, 0, 15, 17, true,
         QStringLiteral(
             "孙先生您好,您存的芝华士12年/数量:2还有2天到期(2026-12-15),请及时取酒。|13900000001|15:00-17:00")},
        {"expired yesterday: nothing", -1, 1, 1, 15, 17, true, {}},
        {"no wish", 3, 0, 0, 15, 17, true, {}},
        {"no window: any time", 7, 1, 0, 0, 0, true,
         QStringLiteral("孙先生您好,您存的芝华士12年/数量:2还有7天到期(2026-12-20),请及时取酒。|13900000001|-")},
        {"template switched off", 7, 1, 0, 15, 17, false, {}},
    };
    // Each case is repeated per engine, and the engine name in front keeps the row names apart.
    for (Engine e : testEngines())
        for (const Row &r : rows)
            QTest::newRow(qPrintable(QStringLiteral("%1/%2").arg(engineName(e), QString::fromUtf8(r.name))))
                << e << r.daysLeft << r.want7 << r.want3 << r.begin << r.end << r.on << r.expected;
}

void TestReminders::due()
{
    SW_ENGINE_DB(db);
    QFETCH(int, daysLeft);
    QFETCH(int, want7);
    QFETCH(int, want3);
    QFETCH(int, begin);
    QFETCH(int, end);
    QFETCH(bool, on);
    QFETCH(QString, expected);
    QVERIFY(venue(db, daysLeft, want7, want3, begin, end, on));
    FixedClock clock;
    ExpiryReminders reminders(db.db(), clock);
    // The day to check is passed in and does not come from the clock.
    const ExpiryReminders::Outcome first = reminders.run(kToday);
    QVERIFY2(first.ok, qPrintable(first.error));
    QCOMPARE(queued(db), expected.isEmpty() ? QStringList() : QStringList{expected});
    // A second run the same day (cron and the desk both) adds nothing.
    const ExpiryReminders::Outcome second = reminders.run(kToday);
    QVERIFY2(second.ok, qPrintable(second.error));
    QCOMPARE(second.queued, 0);
    // What the first run queued, 1 or 0, the second must report as already queued. Cases that
    // queue nothing therefore give 0 both times.
    QCOMPARE(second.alreadyQueued, first.queued);
    QCOMPARE(queued(db).size(), expected.isEmpty() ? 0 : 1);
}

void TestReminders::sevenThenThreeDaysAhead()
{
    SW_ENGINE_DB(db);
    QVERIFY(venue(db, 7, 1, 1));
    FixedClock clock;
    ExpiryReminders reminders(db.db(), clock);
    // The days left fall from 7 to -1. Day 0 queues the 7-day SMS, days 1 to 3 add nothing, day 4
    // with 3 left queues the second, and days 5 to 8 again add nothing, the last of them after
    // expiry.
    for (int day = 0; day <= 8; ++day) {
        const ExpiryReminders::Outcome o = reminders.run(kToday.addDays(day));
        QVERIFY2(o.ok, qPrintable(o.error));
    }
    const QStringList sms = queued(db);
    QCOMPARE(sms.size(), 2);
    QVERIFY(sms[0].contains(QStringLiteral("还有7天")));
    QVERIFY(sms[1].contains(QStringLiteral("还有3天")));
    // One record per SMS: the 7-day and the 3-day reminder are kept apart, or the first would
    // block the second.
    QCOMPARE(db.count(QStringLiteral("StoredWineReminder")), 2);
}

// A line taken, cancelled or confiscated since it was listed queues nothing,
// nor does a reminder another PC queued meanwhile.
void TestReminders::lineGoneMeanwhile_data()
{
    addEngineColumn();
    QTest::addColumn<QString>("change");
    for (Engine e : testEngines())
        for (const char *change : {"Update StoredWine Set SW_Resumed=1", "Update StoredWine Set SW_CanceledFlag=1",
                                   "Update StoredWine Set SW_TurnedStore=1",
                                   "Insert Into StoredWineReminder (SW_ID,SWR_Days) Select SW_ID,7 From StoredWine"})
            QTest::newRow(qPrintable(engineName(e) + QLatin1Char('/') + QString::fromLatin1(change).left(40)))
                << e << QString::fromLatin1(change);
}

void TestReminders::lineGoneMeanwhile()
{
    SW_ENGINE_DB(db);
    QFETCH(QString, change);
    // With 7 days left and a 7-day wish this line is due, so without the change one SMS would be
    // queued.
    QVERIFY(venue(db, 7, 1, 0));
    // The change lands while the run is between reading the lines and
    // queueing: the clock is read only when the record is written.
    class ChangingClock : public Clock
    {
    public:
        TestDb *db = nullptr;
        QString sql;
        // Makes the change happen once, however often the clock is read. It is mutable because
        // now() is const, and it is set before the SQL runs.
        mutable bool done = false;
        QDateTime now() const override
        {
            if (!done) {
                done = true;
                execOwn(db->db(), sql);
            }
            return QDateTime(kToday, QTime(21, 5, 33));
        }
    } clock;
    // Both must be set before the run, since the first reading of the clock uses them.
    clock.db = &db;
    clock.sql = change;
    const ExpiryReminders::Outcome o = ExpiryReminders(db.db(), clock).run(kToday);
    QVERIFY2(o.ok, qPrintable(o.error));
    // A line lost on the way is no error: the run stays ok and queues nothing. This also shows
    // that the clock was read in time, because otherwise the change would not have landed and the
    // count would be 1.
    QCOMPARE(o.queued, 0);
    QCOMPARE(queued(db), QStringList());
}

// No widgets are used here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestReminders)
#include "tst_reminders.moc"
