/*
 * Checks the WeChat notices for deposits and retrievals, from the wording of the headline to the
 * JSON message stored in WX_Msg. Two tests call the text functions directly. The third fills a
 * test database with guests(), asks WeChatNotices for a notice on one line after another, and
 * reads the newest message back through lastMessage() and value(). Its steps build on each other:
 * the message count grows as it goes, and the retrieval template is added only after its absence
 * has been tested.
 */
#include "storedwine/WeChatNotice.h"

#include "support/TestSysset.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace sw;
using namespace sw::test;

namespace {

// A WeChat guest's card with a whole line (a drink named with a quote and a
// backslash) and an opened one, a card of a guest without WeChat, and a
// deposit template but no retrieval template.
bool guests(TestSysset &t)
{
    // The inserts are chained, so the first failure ends the fixture and the test stops at its
    // QVERIFY. Card 0000002 differs from the first in having no SWM_WXUserID, which is what makes
    // its notice be skipped.
    return t.db.insert(QStringLiteral("StoredWineMain"),
                       {{{"SWM_No", "0000001"}, {"SWM_GuestName", "孙先生"}, {"SWM_WXUserID", "o-wx-1"}},
                        {{"SWM_No", "0000002"}, {"SWM_GuestName", "周女士"}}})
        && t.db.insert(QStringLiteral("StoredWine"),
                       {{{"SW_No", "0000011"},
                         {"SWM_No", "0000001"},
                         {"SW_FoodName", "芝华士\"12\"年\\限量"},
                         {"SW_Quantity", 2},
                         {"SW_StoreDate", "2026-12-13"},
                         {"SW_EndDate", "2027-06-30"}},
                        {{"SW_No", "0000012"},
                         {"SWM_No", "0000001"},
                         {"SW_FoodName", "拉菲传奇"},
                         {"SW_OpenedFlag", 1},
                         {"SW_SpareQuantity", 0.5},
                         {"SW_StoreDate", "2026-12-13"},
                         {"SW_EndDate", "2026-12-20"}},
                        {{"SW_No", "0000021"},
                         {"SWM_No", "0000002"},
                         {"SW_FoodName", "百威啤酒"},
                         {"SW_Quantity", 6},
                         {"SW_StoreDate", "2026-12-13"}}})
        && t.db.insert(QStringLiteral("WX_MsgTemplate"),
                       {{{"WMT_ID", "T1"},
                         {"WMT_TemplateID", "tpl-cunjiu"},
                         {"WMT_CallBack", "https://example.invalid/cb"},
                         {"WMT_TemplateType", "cunjiu"}}})
        && t.db.insert(QStringLiteral("Sys_SysInfo"), {{{"SI_CS_ID", "CS9"}, {"SI_CS_Name", "星河KTV滨江店"}}});
}

QJsonObject lastMessage(TestSysset &t)
{
    // The highest WM_ID comes first and scalar() takes that row, so this is the message written
    // last. Text that is not valid JSON gives an empty object, which the caller can test for.
    const QString text = t.db.db().scalar(QStringLiteral("SELECT WM_Msg FROM WX_Msg ORDER BY WM_ID DESC")).toString();
    QJsonParseError e;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &e);
    return e.error == QJsonParseError::NoError ? doc.object() : QJsonObject();
}

QString value(const QJsonObject &m, const char *key)
{
    // Walks data, then the key, then value. A missing step reads as an empty object, so a key that
    // is absent and one with an empty value look the same here.
    return m.value(QStringLiteral("data"))
        .toObject()
        .value(QLatin1String(key))
        .toObject()
        .value(QStringLiteral("value"))
        .toString();
}

} // namespace

class TestWeChat : public QObject
{
    Q_OBJECT

private slots:
    void headlines();
    void messageKeepsTheTemplatesOrder();
    void notices_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void notices();
};

void TestWeChat::headlines()
{
    // The flag chooses between "confirmed" and "accepted, waiting for the bar". The notices
    // written further down carry the confirmed wording.
    QCOMPARE(WeChatHeadline(QStringLiteral("cunjiu"), true), QStringLiteral("您的存酒已经确认。"));
    QCOMPARE(WeChatHeadline(QStringLiteral("cunjiu"), false), QStringLiteral("您的存酒已经受理，正等候吧台确认。"));
    QCOMPARE(WeChatHeadline(QStringLiteral("qujiu"), true), QStringLiteral("您的取酒已经确认。"));
    QCOMPARE(WeChatHeadline(QStringLiteral("qujiu"), false), QStringLiteral("您的取酒已经受理，正等候吧台确认。"));
}

void TestWeChat::messageKeepsTheTemplatesOrder()
{
    // Each field has its own short text, so two swapped fields would show. The comparison is on
    // bytes rather than on parsed JSON, which makes the order of the keys and the colours part of
    // the check: the remark is #000000, the four fields before it #0000FF.
    const QByteArray json = WeChatMessageJson({"F", "K1", "K2", "K3", "R", "TPL", "U", "URL"});
    QCOMPARE(json,
             QByteArray("{\"data\":{\"first\":{\"color\":\"#0000FF\",\"value\":\"F\"},\"keyword1\":{\"color\":"
                        "\"#0000FF\",\"value\":\"K1\"},\"keyword2\":{\"color\":\"#0000FF\",\"value\":\"K2\"},"
                        "\"keyword3\":{\"color\":\"#0000FF\",\"value\":\"K3\"},\"remark\":{\"color\":\"#000000\","
                        "\"value\":\"R\"}},\"template_id\":\"TPL\",\"topcolor\":\"#000000\",\"touser\":\"U\","
                        "\"url\":\"URL\"}"));
}

void TestWeChat::notices()
{
    SW_ENGINE_SYS(t);
    QVERIFY(guests(t));
    // The unit given here is what later follows the remainder of an opened line.
    WeChatNotices notices(t.sys.acZuVor(), QStringLiteral("CM"));
    // The whole line: its quote and backslash survive as JSON.
    QCOMPARE(notices.deposit(WeChatNotices::Line::byNo(QStringLiteral("0000011"))), WeChatNotices::Outcome::Written);
    QJsonObject m = lastMessage(t);
    // Stops at a message that did not parse, before its fields are compared one by one.
    QVERIFY(!m.isEmpty());
    QCOMPARE(value(m, "first"), QStringLiteral("您的存酒已经确认。"));
    QCOMPARE(value(m, "keyword1"), QStringLiteral("芝华士\"12\"年\\限量"));
    QCOMPARE(value(m, "keyword2"), QStringLiteral("2"));
    QCOMPARE(value(m, "keyword3"), QStringLiteral("2027-06-30"));
    // Only the beginning is compared, since the time that follows is not set by this test. The
    // shop's name comes from the Sys_SysInfo row.
    QVERIFY(value(m, "remark").startsWith(QStringLiteral("星河KTV滨江店:感谢您的使用。时间:")));
    QCOMPARE(m.value(QStringLiteral("touser")).toString(), QStringLiteral("o-wx-1"));
    QCOMPARE(m.value(QStringLiteral("template_id")).toString(), QStringLiteral("tpl-cunjiu"));
    // The stored row also carries the shop's id and the WMT_ID of the template, T1, rather than
    // the template_id sent in the message.
    QCOMPARE(t.db.count(QStringLiteral("WX_Msg"), QStringLiteral("CS_ID='CS9' AND WMT_ID='T1'")), 1);

    // The opened line by its id: remainder and unit.
    const qint64 opened
        = t.db.db()
              .scalar(QStringLiteral("SELECT SW_ID FROM StoredWine WHERE SW_No=:no"), {{"no", "0000012"}})
              .toLongLong();
    QCOMPARE(notices.deposit(WeChatNotices::Line::byId(opened)), WeChatNotices::Outcome::Written);
    // A whole line gave its bottle count, "2"; an opened one gives 0.5 with the unit behind it.
    QCOMPARE(value(lastMessage(t), "keyword2"), QStringLiteral("0.5CM"));

    // A guest without WeChat, and a retrieval without its template: nothing.
    QCOMPARE(notices.deposit(WeChatNotices::Line::byNo(QStringLiteral("0000021"))), WeChatNotices::Outcome::Skipped);
    // The same line had its deposit notice written above, so only the absent qujiu template can be
    // the cause here.
    QCOMPARE(notices.retrieval(WeChatNotices::Line::byNo(QStringLiteral("0000011"))), WeChatNotices::Outcome::Skipped);
    // Still the two deposit messages: a skipped notice leaves no row.
    QCOMPARE(t.db.count(QStringLiteral("WX_Msg")), 2);

    // With the template, a never-retrieved line's retrieval notice has an
    // empty time.
    QVERIFY(t.db.insert(QStringLiteral("WX_MsgTemplate"),
                        {{{"WMT_ID", "T2"}, {"WMT_TemplateID", "tpl-qujiu"}, {"WMT_TemplateType", "qujiu"}}}));
    // The same notices object now succeeds, so a template added after its construction is picked
    // up. T2 has no callback address, and the notice is written all the same.
    QCOMPARE(notices.retrieval(WeChatNotices::Line::byNo(QStringLiteral("0000011"))), WeChatNotices::Outcome::Written);
    m = lastMessage(t);
    QCOMPARE(value(m, "first"), QStringLiteral("您的取酒已经确认。"));
    // In a deposit this field held the expiry date; in a retrieval it holds the time of retrieval.
    QCOMPARE(value(m, "keyword3"), QString());
}

QTEST_MAIN(TestWeChat)
#include "tst_wechat.moc"
