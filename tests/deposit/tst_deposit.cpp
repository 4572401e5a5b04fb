/*
 * Checks how wine lines deposited on a guest's card are worked out and stored.
 * DepositService::makeLine turns a drink, an amount and a date into a line with its end date and
 * SMS text, and saveNew writes such lines together with their WeChat notices and SMS rows. The two
 * saving tests fill a fresh database through venue, run once per database engine and read the
 * tables back with plain SQL. The makeLine test needs no database. Expected dates count from
 * 2026-12-13, the day handed to makeLine.
 */
#include "deposit/DepositService.h"

#include "support/TestSysset.h"

#include <QTest>

using namespace sw;
using namespace sw::test;

namespace {

// The last two numbers are the days a whole and an opened bottle may stay: 90 days from 2026-12-13
// is 2027-03-13, and 3 days for an opened kLafite is 2026-12-16.
const StorableDrink kChivas{QStringLiteral("10001"), QStringLiteral("芝华士12年"), {}, 90, 7};
const StorableDrink kLafite{QStringLiteral("10002"), QStringLiteral("拉菲传奇"), {}, 60, 3};

// Card 0000001 of a WeChat guest with a phone, card 0000002 without either;
// a deposit template; an older line numbered 0000050.
bool venue(TestSysset &t)
{
    // The && chain stops at the first insert that fails, and the QVERIFY around venue then ends
    // the test instead of letting it run on half the data.
    return t.db.insert(QStringLiteral("StoredWineMain"),
                       {{{"SWM_No", "0000001"},
                         {"SWM_GuestName", "孙先生"},
                         {"SWM_TelNo", "13900000001"},
                         {"SWM_WXUserID", "o-wx-1"}},
                        {{"SWM_No", "0000002"}, {"SWM_GuestName", "周女士"}},
                        {{"SWM_No", "0000003"}, {"SWM_GuestName", "郑女士"}, {"SWM_WXUserID", "o-wx-3"}}})
        && t.db.insert(QStringLiteral("StoredWine"),
                       {{{"SW_No", "0000050"}, {"SWM_No", "0000002"}, {"SW_FoodName", "百威啤酒"}, {"SW_Quantity", 1}}})
        && t.db.insert(QStringLiteral("WX_MsgTemplate"), {{{"WMT_ID", "T1"}, {"WMT_TemplateType", "cunjiu"}}})
        && t.db.insert(QStringLiteral("Sys_SysInfo"), {{{"SI_CS_ID", "CS9"}, {"SI_CS_Name", "星河"}}});
}

DepositLine line(const QString &no, const StorableDrink &drink, bool opened = false)
{
    // Whole gives 2 bottles and no remainder, opened gives no bottles and a remainder of 0.5.
    return DepositService::makeLine(no, drink, opened, opened ? 0 : 2, opened ? 0.5 : 0, {}, QDate(2026, 12, 13), {},
                                    QStringLiteral("0.50"));
}

} // namespace

class TestDeposit : public QObject
{
    Q_OBJECT

private slots:
    void neverExpiringMemberStillGetsThePlainSmsDate();
    void saveWritesLinesNoticesAndSms_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void saveWritesLinesNoticesAndSms();
    void failedSaveWritesNothing_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void failedSaveWritesNothing();
};

void TestDeposit::neverExpiringMemberStillGetsThePlainSmsDate()
{
    // The -1 stands for a member whose drinks do not expire. The stored end date becomes
    // 2999-12-31, while the SMS text still names the drink's own limit, 90 days on.
    const DepositLine l
        = DepositService::makeLine(QStringLiteral("1"), kChivas, false, 3, 0, {}, QDate(2026, 12, 13), {-1, 0}, {});
    QCOMPARE(l.endDate, QDate(2999, 12, 31));
    QCOMPARE(l.smsText, QStringLiteral("芝华士12年/存量:3/到期日期:2027-03-13"));
    // An opened line keeps its own limit and no bottles.
    const DepositLine o = DepositService::makeLine(QStringLiteral("2"), kLafite, true, 4, 0.5, {}, QDate(2026, 12, 13),
                                                   {-1, 0}, QStringLiteral("0.50"));
    // The 3 days of an opened bottle win over the member's -1, and the 4 bottles passed in come
    // back as 0.
    QCOMPARE(o.endDate, QDate(2026, 12, 16));
    QCOMPARE(o.bottles, 0);
}

void TestDeposit::saveWritesLinesNoticesAndSms()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    DepositService deposits(t.sys.acZuVor(), t.sys.clock());
    const Session s = t.sys.session();
    // [G] becomes the guest's name and [CJ] the text of the line. What [T] turns into is left out
    // of the comparison below, which looks at the start and the end only.
    const SmsSettings sms{true, QStringLiteral("[G]您好,[T]存酒:[CJ]")};
    qint64 first = 0;
    Failure failure;
    // Two lines: one shared positive group, a notice and an SMS each.
    QVERIFY2(deposits.saveNew(s, QStringLiteral("0000001"), {line("0000101", kChivas), line("0000102", kLafite, true)},
                              {QStringLiteral("3001"), QStringLiteral("陈静"), QStringLiteral("V01")}, sms,
                              QStringLiteral("CM"), &first, &failure),
             qPrintable(failure.text()));
    QVERIFY(first > 0);
    QCOMPARE(t.db.count(QStringLiteral("StoredWine"), QStringLiteral("SWM_No='0000001'")), 2);
    QCOMPARE(t.db.count(QStringLiteral("StoredWine"), QStringLiteral("SWM_No='0000001' AND SW_InputGroupID > 0")), 2);
    // The count above shows that both groups are positive; this one shows that they are the same
    // group.
    QCOMPARE(
        t.db.db()
            .scalar(QStringLiteral("SELECT COUNT(DISTINCT SW_InputGroupID) FROM StoredWine WHERE SWM_No='0000001'"))
            .toInt(),
        1);
    // The ID handed back is that of the first line in the list, not the last one written.
    QCOMPARE(t.db.db()
                 .scalar(QStringLiteral("SELECT SW_ID FROM StoredWine WHERE SW_No=:no"), {{"no", "0000101"}})
                 .toLongLong(),
             first);
    QCOMPARE(t.db.count(QStringLiteral("WX_Msg")), 2);
    QCOMPARE(t.db.count(QStringLiteral("MobileMsgs"), QStringLiteral("MM_MobileNo='13900000001'")), 2);
    // Ordered by MM_ID, the first value is the SMS of the first line, the whole bottles.
    const QString text = t.db.db().scalar(QStringLiteral("SELECT MM_Msg FROM MobileMsgs ORDER BY MM_ID")).toString();
    QVERIFY2(text.startsWith(QStringLiteral("孙先生您好,"))
                 && text.endsWith(QStringLiteral("存酒:芝华士12年/存量:2/到期日期:2027-03-13")),
             qPrintable(text));
    // The room belongs to the deposit, so the second line must carry it as well as the first.
    QCOMPARE(t.db.db()
                 .scalar(QStringLiteral("SELECT SW_StoreRoomNo FROM StoredWine WHERE SW_No=:no"), {{"no", "0000102"}})
                 .toString(),
             QStringLiteral("V01"));

    // One line on a card without phone or WeChat: group 0, no notice, no SMS.
    QVERIFY(deposits.saveNew(s, QStringLiteral("0000002"), {line("0000103", kChivas)}, {}, sms, QStringLiteral("CM"),
                             &first, &failure));
    QCOMPARE(t.db.db()
                 .scalar(QStringLiteral("SELECT SW_InputGroupID FROM StoredWine WHERE SW_No=:no"), {{"no", "0000103"}})
                 .toInt(),
             0);
    // With no room given the column stays NULL; an empty text would fail here.
    QVERIFY(t.db.db()
                .scalar(QStringLiteral("SELECT SW_StoreRoomNo FROM StoredWine WHERE SW_No=:no"), {{"no", "0000103"}})
                .isNull());
    // Still the two rows of the first save, so this one added none.
    QCOMPARE(t.db.count(QStringLiteral("WX_Msg")), 2);
    QCOMPARE(t.db.count(QStringLiteral("MobileMsgs")), 2);
    // A WeChat guest without a phone: the notice, no SMS.
    QVERIFY(deposits.saveNew(s, QStringLiteral("0000003"), {line("0000104", kLafite, true)}, {}, sms,
                             QStringLiteral("CM"), &first, &failure));
    QCOMPARE(t.db.count(QStringLiteral("WX_Msg"), QStringLiteral("WM_WXUserID='o-wx-3'")), 1);
    QCOMPARE(t.db.count(QStringLiteral("MobileMsgs")), 2);
    // The number just saved counts as taken, one not used so far does not.
    QVERIFY(VenueLookups(t.sys.acZuVor()).wineNoTaken(QStringLiteral("0000103")));
    QVERIFY(!VenueLookups(t.sys.acZuVor()).wineNoTaken(QStringLiteral("0000105")));
}

// The second line's number is taken: the first line, its notice and its SMS
// must not stay; once mended, saving again writes each line once.
void TestDeposit::failedSaveWritesNothing()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    DepositService deposits(t.sys.acZuVor(), t.sys.clock());
    const Session s = t.sys.session();
    const SmsSettings sms{true, QStringLiteral("[G] [CJ]")};
    qint64 first = 0;
    Failure failure;
    // 0000050 sits on card 0000002, so a line number must be unique across cards and not just
    // within one.
    QVERIFY(!deposits.saveNew(s, QStringLiteral("0000001"), {line("0000201", kChivas), line("0000050", kLafite)}, {},
                              sms, QStringLiteral("CM"), &first, &failure));
    QVERIFY(!!failure.failed());
    // The caller's ID is still 0 after the failure, so it cannot be taken for a stored line.
    QCOMPARE(first, 0);
    // The one row left is the older line that venue inserted.
    QCOMPARE(t.db.count(QStringLiteral("StoredWine")), 1);
    QCOMPARE(t.db.count(QStringLiteral("WX_Msg")), 0);
    QCOMPARE(t.db.count(QStringLiteral("MobileMsgs")), 0);
    // 0000201 is used again on purpose: it can be saved now only if the failed attempt left no
    // trace of it.
    QVERIFY(deposits.saveNew(s, QStringLiteral("0000001"), {line("0000201", kChivas), line("0000202", kLafite)}, {},
                             sms, QStringLiteral("CM"), &first, &failure));
    // One older line plus the two new ones.
    QCOMPARE(t.db.count(QStringLiteral("StoredWine")), 3);
    QCOMPARE(t.db.count(QStringLiteral("WX_Msg")), 2);
    QCOMPARE(t.db.count(QStringLiteral("MobileMsgs")), 2);
}

// The class with Q_OBJECT lives in this .cpp, so the generated .moc has to be included after it,
// or the test does not link.
QTEST_MAIN(TestDeposit)
#include "tst_deposit.moc"
