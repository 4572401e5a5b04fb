/*
 * Tests how a member is found and how long a member's card extends the keeping of stored wine. The
 * search is run through the dialog and also directly on MemberLookup, including over-long input
 * and a member centre that cannot be opened. The extension is worked out by GetVipStoreExtension
 * from a wine card: a linked member is read from the database, otherwise the card's WeChat user is
 * looked up through an HttpGetter. Most of those cases use a getter with a canned reply that
 * counts requests; one goes through a local HTTP server to check the address itself. The tests
 * share the rows that members() inserts.
 */
#include "session/FindVipfrm.h"
#include "session/MemberLookup.h"

#include "support/EnterKeys.h"
#include "support/Screenshot.h"
#include "support/TestSysset.h"

#include <QAbstractItemView>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>

using namespace sw;
using namespace sw::test;

namespace {

// The rows are chosen to be told apart by their extension: member 11 has card type 01, giving 1
// month and 10 days, and member 12 has type 02, giving -1 and 0. Member 13 is written off, and 14
// has a card number stored with a trailing blank.
bool members(TestSysset &t)
{
    // Wine card 0000001 has both a linked member and a WeChat user, 0000002 only a WeChat user,
    // 0000003 neither. The characters &, = and + in the second user id would break an address
    // built without escaping.
    return t.db.insert(QStringLiteral("VipCardType"),
                       {{{"VCT_No", "01"}, {"VCT_CunJiuYanQiYueShu", 1}, {"VCT_CunJiuYanQiTianShu", 10}},
                        {{"VCT_No", "02"}, {"VCT_CunJiuYanQiYueShu", -1}, {"VCT_CunJiuYanQiTianShu", 0}}})
        && t.db.insert(QStringLiteral("VIPCardMaster"),
                       {{{"VCM_ID", "11"},
                         {"VCM_CardNo", "88001"},
                         {"VCM_GuestName", "张三"},
                         {"VCM_MobileNo", "13900000001"},
                         {"VCT_No", "01"}},
                        {{"VCM_ID", "12"},
                         {"VCM_CardNo", "88002"},
                         {"VCM_GuestName", "张三丰"},
                         {"VCM_MobileNo", "13900000002"},
                         {"VCT_No", "02"}},
                        {{"VCM_ID", "13"},
                         {"VCM_CardNo", "88003"},
                         {"VCM_GuestName", "张飞"},
                         {"VCM_MobileNo", "13900000003"},
                         {"VCM_IfWriteOff", 1},
                         {"VCT_No", "01"}},
                        {{"VCM_ID", "14"},
                         {"VCM_CardNo", "88004 "},
                         {"VCM_GuestName", "李四"},
                         {"VCM_MobileNo", "13900000004"},
                         {"VCT_No", "01"}}})
        && t.db.insert(QStringLiteral("StoredWineMain"),
                       {{{"SWM_No", "0000001"}, {"SWM_VIPID", "11"}, {"SWM_WXUserID", "o-user"}},
                        {{"SWM_No", "0000002"}, {"SWM_WXUserID", "o-user&x=1 +"}},
                        {{"SWM_No", "0000003"}}});
}

// Counts the calls and answers with a fixed body.
class CountingGetter : public HttpGetter
{
public:
    bool get(const QUrl &url, int, QByteArray *body) override
    {
        // Recorded before the outcome is decided, so a call that fails counts as well.
        urls << url;
        *body = reply;
        // The body is filled even when ok is false; the caller has to go by the return value.
        return ok;
    }
    QList<QUrl> urls;
    QByteArray reply;
    bool ok = true;
};

} // namespace

// The search tests and the extension tests are independent of each other, as each slot starts from
// a fresh TestSysset.
class TestMember : public QObject
{
    Q_OBJECT

private slots:
    void enterWalksTheSearch();
    void search_data();
    void search();
    void centreUnreachable();
    void oversizedSearchAsksNothing_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void oversizedSearchAsksNothing();
    void extension_data();
    void extension();
    void extensionThroughARealService();
    void unreadExtensionIsNotNone_data();
    void unreadExtensionIsNotNone();
};

void TestMember::search_data()
{
    QTest::addColumn<sw::Engine>("engine");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("mobile");
    QTest::addColumn<QStringList>("found");
    for (Engine e : testEngines()) {
        const QByteArray n = engineName(e).toLatin1();
        // Three members' names start with 张: 11, 12 and 13. Member 13 is written off, which leaves
        // 11 and 12.
        QTest::addRow("name prefix, written-off left out/%s", n.constData()) << e << "张"
                                                                             << ""
                                                                             << "" << QStringList{"11", "12"};
        // The filled boxes narrow the search together: the name alone finds 11 and 12, and the
        // mobile number leaves 12.
        QTest::addRow("name and mobile/%s", n.constData()) << e << "张"
                                                           << ""
                                                           << "13900000002" << QStringList{"12"};
        QTest::addRow("card number/%s", n.constData()) << e << ""
                                                       << "88001"
                                                       << "" << QStringList{"11"};
        QTest::addRow("card typed with its blank/%s", n.constData()) << e << ""
                                                                     << "88004 "
                                                                     << "" << QStringList{"14"};
        // 50,001 characters, far more than any name: the dialog must answer with an empty list and
        // not with an error.
        QTest::addRow("name pasted 50,000 long/%s", n.constData())
            << e << QStringLiteral("张") + QString(50000, u'x') << ""
            << "" << QStringList{};
        // Asking for the exact card number does not bring a written-off member back either.
        QTest::addRow("written-off card by number/%s", n.constData()) << e << ""
                                                                      << "88003"
                                                                      << "" << QStringList{};
    }
}

void TestMember::search()
{
    QFETCH(QString, name);
    QFETCH(QString, card);
    QFETCH(QString, mobile);
    QFETCH(QStringList, found);
    SW_ENGINE_SYS(t);
    QVERIFY(members(t));
    TfrmFindVip dialog(t.sys, t.services.pickers.members);
    QVERIFY(fitsTheBar(dialog));
    // Chinese cannot be typed key by key in a test; the boxes take it whole.
    dialog.findChild<QLineEdit *>(QStringLiteral("edtGuestName"))->setText(name);
    dialog.findChild<QLineEdit *>(QStringLiteral("edtCardNo"))->setText(card);
    dialog.findChild<QLineEdit *>(QStringLiteral("edtMobileNo"))->setText(mobile);
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnQuery")), Qt::LeftButton);
    auto *grid = dialog.findChild<QAbstractItemView *>(QStringLiteral("grdFindVip"));
    QStringList ids;
    // The cast is unchecked, so it holds only as long as the grid shows a RecordModel directly,
    // with no proxy model in between.
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        ids << static_cast<RecordModel *>(grid->model())->text(r, QStringLiteral("VCM_ID"));
    // The comparison is about which members are found, not about the order in which the grid shows
    // them.
    ids.sort();
    QCOMPARE(ids, found);
    // No row is clicked first, so Select takes the row the search left current. With an empty list
    // it must not close the dialog as accepted.
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnSelect")), Qt::LeftButton);
    QCOMPARE(dialog.result() == QDialog::Accepted, !found.isEmpty());
    // For the name search with two hits this means member 11, so the lowest id has to be the
    // current row.
    if (!found.isEmpty())
        QCOMPARE(dialog.value(QStringLiteral("VCM_ID")), found.first());
}

// The service is reached by more than the dialog: a value longer than its
// column is answered without a query, and the connection stays usable.
void TestMember::oversizedSearchAsksNothing()
{
    SW_ENGINE_SYS(t);
    QVERIFY(members(t));
    MemberLookup lookup(t.sys);
    // The model gets no parent, so nothing else frees it and the test deletes it at the end.
    RecordModel *model = MemberLookup::newModel(nullptr);
    // True with no rows means "nobody found". False would mean the search failed, which is not the
    // case for a value that cannot match.
    QVERIFY(lookup.search(QStringLiteral("张") + QString(50000, u'x'), {}, {}, model));
    QCOMPARE(model->rowCount(), 0);
    // The limit holds for the card number too, here with 31 plain digits.
    QVERIFY(lookup.search({}, QString(31, u'8'), {}, model));
    QCOMPARE(model->rowCount(), 0);
    QVERIFY(t.prompter.shown().isEmpty());
    // An ordinary search on the same lookup must still find members 11 and 12 after the two that
    // were turned away.
    QVERIFY(lookup.search(QStringLiteral("张"), {}, {}, model));
    QCOMPARE(model->rowCount(), 2);
    delete model;
}

void TestMember::centreUnreachable()
{
    TestSysset t(Engine::Sqlite);
    // Both parameters are set before the dialog is built, because it tries the centre in its
    // constructor: the message is expected before any click.
    t.sys.params.vipWithCenter = true;
    t.sys.params.centerDb = t.db.dir(); // a folder: SQLite cannot open it
    TfrmFindVip dialog(t.sys, t.services.pickers.members);
    QCOMPARE(t.prompter.texts(), QStringList{QStringLiteral("连接到会员中心的服务器失败!")});
    // Nothing typed: the query does nothing.
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnQuery")), Qt::LeftButton);
    // Still the one message from opening the dialog; the empty query adds none.
    QCOMPARE(t.prompter.shown().size(), 1);
}

void TestMember::extension_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("csId");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("serviceUp");
    QTest::addColumn<int>("months");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("calls");
    // The card also has a WeChat user, but the linked member 11 takes precedence: type 01 gives 1
    // month and 10 days without a request.
    QTest::newRow("linked member: no service call") << "0000001"
                                                    << "XH01" << QByteArray() << true << 1 << 10 << 0;
    // The service names member 12, whose type 02 holds -1 months. The value is handed on as stored
    // and is not taken for "no extension".
    QTest::newRow("wechat member") << "0000002"
                                   << "XH01" << QByteArray(R"({"result":[{"WVM_VCM_ID":"12"}]})") << true << -1 << 0
                                   << 1;
    // The id may arrive as a JSON number as well as a string; 11 leads to type 01 and so to 1 and
    // 10.
    QTest::newRow("numeric id") << "0000002"
                                << "XH01" << QByteArray(R"({"result":[{"WVM_VCM_ID":11}]})") << true << 1 << 10 << 1;
    // Without a venue id the question cannot be put, so the answer is (0, 0) and no request goes
    // out.
    QTest::newRow("no venue id: no call") << "0000002"
                                          << "" << QByteArray() << true << 0 << 0 << 0;
    QTest::newRow("no wechat user") << "0000003"
                                    << "XH01" << QByteArray() << true << 0 << 0 << 0;
    // From here on the request is made and counted, but a failed call, an empty list, a body that
    // is not JSON or an id without a member row each end in (0, 0).
    QTest::newRow("service down") << "0000002"
                                  << "XH01" << QByteArray() << false << 0 << 0 << 1;
    QTest::newRow("empty list") << "0000002"
                                << "XH01" << QByteArray(R"({"result":[]})") << true << 0 << 0 << 1;
    QTest::newRow("not json") << "0000002"
                              << "XH01" << QByteArray("<html>") << true << 0 << 0 << 1;
    QTest::newRow("unknown member") << "0000002"
                                    << "XH01" << QByteArray(R"({"result":[{"WVM_VCM_ID":"99"}]})") << true << 0 << 0
                                    << 1;
}

void TestMember::extension()
{
    QFETCH(QString, card);
    QFETCH(QString, csId);
    QFETCH(QByteArray, reply);
    QFETCH(bool, serviceUp);
    QFETCH(int, months);
    QFETCH(int, days);
    QFETCH(int, calls);
    TestSysset t(Engine::Sqlite);
    QVERIFY(members(t));
    QVERIFY(t.db.insert(QStringLiteral("Sys_SysInfo"), {{{"SI_CS_ID", csId}}}));
    // conf is a local copy; the changed host takes effect only once it is handed back with
    // setConf().
    SysConf conf = t.sys.conf();
    conf.weChatHost = QStringLiteral("127.0.0.1:9");
    t.sys.setConf(conf);
    QVERIFY(t.sys.acZuVor().open());
    CountingGetter http;
    http.reply = reply;
    http.ok = serviceUp;
    // The getter is passed in, so nothing connects to the host set above. The count of recorded
    // addresses then shows whether the service was asked.
    const VipExtension e = GetVipStoreExtension(t.sys, http, card);
    QCOMPARE(e.months, months);
    QCOMPARE(e.days, days);
    QCOMPARE(http.urls.size(), calls);
}

void TestMember::unreadExtensionIsNotNone_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("gone"); // the table the database cannot read
    QTest::addColumn<int>("calls");
    // The member row itself can be read, and only the step from it to the card type fails.
    QTest::newRow("linked member's card type") << "0000001"
                                               << "VipCardType" << 0;
    // The venue id is needed to form the request, so the failure comes before any call.
    QTest::newRow("wechat venue id") << "0000002"
                                     << "Sys_SysInfo" << 0;
}

// A member whose extension cannot be read is not a guest without one: the
// expiry worked out from (0, 0) would store the wine for less than is due.
void TestMember::unreadExtensionIsNotNone()
{
    QFETCH(QString, card);
    QFETCH(QString, gone);
    QFETCH(int, calls);
    TestSysset t(Engine::Sqlite);
    QVERIFY(members(t));
    QVERIFY(t.db.insert(QStringLiteral("Sys_SysInfo"), {{{"SI_CS_ID", "XH01"}}}));
    SysConf conf = t.sys.conf();
    conf.weChatHost = QStringLiteral("127.0.0.1:9");
    t.sys.setConf(conf);
    QVERIFY(t.sys.acZuVor().open());
    // arg() fills both places: "VipCardType" becomes "VipCardTypeGone". The rename runs on the
    // connection that the lookup reads through, which is therefore opened first.
    QVERIFY(execOwn(t.sys.acZuVor(), QStringLiteral("ALTER TABLE %1 RENAME TO %1Gone").arg(gone)));
    CountingGetter http;
    // A usable reply is ready, so a result of 0 cannot be blamed on the service.
    http.reply = QByteArray(R"({"result":[{"WVM_VCM_ID":"12"}]})");
    const VipExtension e = GetVipStoreExtension(t.sys, http, card);
    // The months are 0 here just as for a guest without an extension. Only this flag tells the two
    // apart, so callers must look at it before using the numbers.
    QVERIFY(e.unread);
    QCOMPARE(e.months, 0);
    QCOMPARE(http.urls.size(), calls);
    QVERIFY(t.sys.dbFailure().isFailure());
}

void TestMember::extensionThroughARealService()
{
    TestSysset t(Engine::Sqlite);
    QVERIFY(members(t));
    // The blank in the venue id has to survive the trip through the address as well.
    QVERIFY(t.db.insert(QStringLiteral("Sys_SysInfo"), {{{"SI_CS_ID", "XH 01"}}}));
    QHttpServer service;
    QString seenOpenId, seenCsId;
    // The handler keeps what it was asked in the two captured strings, so they must outlive the
    // service's last answer.
    service.route(QStringLiteral("/baas/myself/cswxplane/getWxCardByOpenID"), [&](const QHttpServerRequest &request) {
        const QUrlQuery query(request.url());
        seenOpenId = query.queryItemValue(QStringLiteral("openid"), QUrl::FullyDecoded);
        seenCsId = query.queryItemValue(QStringLiteral("CS_ID"), QUrl::FullyDecoded);
        return QByteArray(R"({"result":[{"WVM_VCM_ID":"11"}]})");
    });
    // Port 0 lets the system pick a free port and returns it; a result of 0 means that listening
    // failed. The host can therefore be configured only after this call.
    const quint16 port = service.listen(QHostAddress::LocalHost, 0);
    QVERIFY(port != 0);
    SysConf conf = t.sys.conf();
    conf.weChatHost = QStringLiteral("127.0.0.1:%1").arg(port);
    t.sys.setConf(conf);
    QVERIFY(t.sys.acZuVor().open());
    NetworkHttpGetter http;
    // The server runs on this same thread and can answer only while events are processed, so the
    // getter has to keep the event loop going while it waits.
    const VipExtension e = GetVipStoreExtension(t.sys, http, QStringLiteral("0000002"));
    QCOMPARE(e.months, 1);
    QCOMPARE(e.days, 10);
    // The guest's id reaches the service whole, not split at '&' or '+'.
    QCOMPARE(seenOpenId, QStringLiteral("o-user&x=1 +"));
    QCOMPARE(seenCsId, QStringLiteral("XH 01"));
}

// Name, card number, mobile, then the query button, with Enter alone.
void TestMember::enterWalksTheSearch()
{
    TestSysset t(Engine::Sqlite);
    QVERIFY(members(t));
    TfrmFindVip dialog(t.sys, t.services.pickers.members);
    // Three steps from the name box: the last lands on the query button without pressing it.
    QCOMPARE(walkWithEnter(dialog, dialog.findChild<QWidget *>(QStringLiteral("edtGuestName")), 3),
             (QStringList{"edtCardNo", "edtMobileNo", "btnQuery"}));
}

// The search dialog is a widget, so this main() has to create a QApplication.
QTEST_MAIN(TestMember)
#include "tst_member.moc"
