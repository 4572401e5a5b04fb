/*
 * Exercises venue settings from ini bytes to a live connection: configuration loading, database
 * parameters, UDP codes that move or switch the connection, and the guard against a second desk.
 * The database tests build a fresh Module, seed tables through m.db, call m.sys, then compare the
 * parameters, server addresses and prompter messages left behind. UDP codes go straight into
 * udpMainUDPRead with a chosen sender, so trusted servers, the server in use and the parameters
 * must be set before a code is fed in. The desk tests run real RunOnce guards side by side within
 * one process.
 */
#include "app/RunOnce.h"
#include "app/SysConf.h"
#include "app/Sysset.h"
#include "base/Codecs.h"
#include "base/Gbk.h"
#include "base/IniFile.h"
#include "db/Db.h"
#include "db/Schema.h"

#include "support/TestSysset.h"

#include <QHostAddress>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTcpServer>
#include <QTest>
#include <QThread>

using namespace sw;
using namespace sw::test;

using Module = sw::test::TestSysset;

// Qt Test runs each private slot as a test and pairs a slot X with X_data, repeating X once for
// each row the data slot adds. A new slot is picked up by its declaration here alone, but the
// _data suffix must match exactly or the rows are not found.
class TestSettingsModule : public QObject
{
    Q_OBJECT

private slots:
    void iniEncodings_data();
    void iniEncodings();
    void sysconfDefaults();
    void parameters_data()
    {
        // The column has to exist before rows are added, because a row's values are matched to the
        // columns in order.
        addEngineColumn();
        addEngineRows();
    }
    void parameters();
    void missingParametersKeepDefaults();
    void failedReadKeepsTheParameters();
    void systemDate_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void systemDate();
    void databaseVersion();
    void noticesMoveTheConnectionOnlyForTrustedSenders();
    void discoveryReplies_data();
    void discoveryReplies();
    void trainingDatabase();
    void trainingDatabaseOnSqlServer();
    void centerDatabase();
    void secondInstanceWakesTheFirst();
    void namedInstanceRunsBesideTheDesk();
    void secondDeskIsToldWhere();
    void otherDeskNotice_data();
    void otherDeskNotice();
};

void TestSettingsModule::iniEncodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("gbk");
    // The text mixes what the parser must cope with: Chinese section and key names, spaces around
    // a key and its value, a lower-case udpport and a comment line.
    const QString text
        = QStringLiteral("[存酒]\n指定服务器=1\n读卡器串口号 = 3 \n[server]\nudpport=24000\n; comment\n");
    QTest::newRow("utf-8") << text.toUtf8() << false;
    QTest::newRow("utf-8 with bom") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << false;
    // Replacing bytes after the conversion is sound because the second byte of a GBK character is
    // 0x40 or higher, so a 0x0A byte is a real line end and not half of a character.
    QTest::newRow("gbk, as Windows writes it") << toGbk(text).replace("\n", "\r\n") << true;
}

void TestSettingsModule::iniEncodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, gbk);
    IniFile ini;
    ini.parse(bytes);
    // A byte order mark must not tip the detection: both UTF-8 rows expect false here, and the
    // mark must not hide the first section either, since its keys are read below.
    QCOMPARE(ini.wasGbk(), gbk);
    SysConf conf;
    QString error;
    QVERIFY2(loadSysConf(ini, QStringLiteral("/tmp"), &conf, &error), qPrintable(error));
    QCOMPARE(conf.designatedServer, 1);
    // The file has " = 3 " with blanks on both sides, so this holds only if key and value are
    // trimmed. The port stays text, unlike the numeric settings.
    QCOMPARE(conf.readerComPort, QStringLiteral("3"));
    QCOMPARE(conf.udpPort, 24000); // sections and keys ignore case
}

void TestSettingsModule::sysconfDefaults()
{
    // Nothing is parsed into this ini yet, so the values below are what loadSysConf fills in for
    // absent keys. An empty configuration is accepted, not reported as an error.
    IniFile ini;
    SysConf conf;
    QString error;
    QVERIFY(loadSysConf(ini, QStringLiteral("/tmp"), &conf, &error));
    QCOMPARE(conf.udpPort, 23456);
    QCOMPARE(conf.tcpPort, 34567);
    QCOMPARE(conf.dataServerIp, QStringLiteral("."));
    QCOMPARE(QHostAddress(conf.discoveryAddress), QHostAddress(QHostAddress::Broadcast)); // only read, never sent to
    QCOMPARE(conf.visibleCardPort, qint16(100));
    QVERIFY(conf.syncClock);
    // An absent key gives the default, but a key that is present and not a number fails the load.
    // The error has to name the key, so that whoever edits the ini can find the line.
    ini.parse("[存酒]\n可视卡端口号=x1\n");
    QVERIFY(!loadSysConf(ini, QStringLiteral("/tmp"), &conf, &error));
    QVERIFY(error.contains(QStringLiteral("可视卡端口号")));
}

void TestSettingsModule::parameters()
{
    QFETCH(sw::Engine, engine);
    Module m(engine);
    QVERIFY2(m.db.isValid(), qPrintable(m.db.error()));
    // The first name is padded with blanks and must still match, so names are compared trimmed.
    // The value 256 is 0x100: only its low byte counts, which is 0, so the dynamic password is
    // expected to be off.
    QVERIFY(m.db.insert(QStringLiteral("OK_SysPara"),
                        {{{"SP_Name", " 存酒管理模式 "}, {"SP_Value", "1"}},
                         {{"SP_Name", "存酒卡打印次数"}, {"SP_Value", "0"}},
                         {{"SP_Name", "取酒时需要动态密码"}, {"SP_Value", "256"}}, // low byte 0
                         {{"SP_Name", "培训库主机名"}, {"SP_Value", "train-host"}},
                         {{"SP_Name", "存酒短信提醒开始时间"}, {"SP_Value", "18"}}}));
    QVERIFY(m.db.insert(QStringLiteral("Sys_SysInfo"),
                        {{{"SI_BranchNo", "001"}, {"SI_VIPWithCenter", 1}, {"SI_CenterDB", "VIPCenter"}}}));
    // Number 14 appears twice, switched off with "first" and then on with "second [G]". The
    // deposit flag and template must both come from the second row, never one from each.
    QVERIFY(m.db.insert(QStringLiteral("MobileMsgSet"),
                        {{{"MMS_No", "14"}, {"MMS_UsedFlag", 0}, {"MMS_Msgs", "first"}},
                         {{"MMS_No", "14"}, {"MMS_UsedFlag", 1}, {"MMS_Msgs", "second [G]"}},
                         {{"MMS_No", "15"}, {"MMS_UsedFlag", 1}, {"MMS_Msgs", "retrieve"}}}));
    // The spare unit is taken from the row whose SWM_IfWhole is 0, here 两. With no rows at all it
    // stays "CM", as the next test shows.
    QVERIFY(m.db.insert(QStringLiteral("StoreWineMonad"),
                        {{{"SWM_Monad", "瓶"}, {"SWM_IfWhole", 1}}, {{"SWM_Monad", "两"}, {"SWM_IfWhole", 0}}}));
    QString error;
    QVERIFY2(m.sys.LoadSystemParameters(&error), qPrintable(error));
    QCOMPARE(m.sys.params.storeWineMode, 1);
    QCOMPARE(m.sys.params.cardPrintCount, 0);
    QCOMPARE(m.sys.params.retrieveNeedsDynamicPassword, false);
    QCOMPARE(m.sys.params.trainingDbHost, QStringLiteral("train-host"));
    QCOMPARE(m.sys.params.smsHintBeginHour, 18);
    // No row was inserted for the end hour or for expiryChangeAuth, so these two check that a
    // partly filled table leaves the other parameters at their defaults.
    QCOMPARE(m.sys.params.smsHintEndHour, 16);
    QCOMPARE(m.sys.params.expiryChangeAuth, 1);
    QCOMPARE(m.sys.params.branchNo, QStringLiteral("001"));
    QVERIFY(m.sys.params.vipWithCenter);
    QCOMPARE(m.sys.params.depositSmsEnabled, true);
    QCOMPARE(m.sys.params.depositSmsTemplate, QStringLiteral("second [G]"));
    QCOMPARE(m.sys.params.retrieveSmsTemplate, QStringLiteral("retrieve"));
    QCOMPARE(m.sys.params.spareMonad, QStringLiteral("两"));
}

void TestSettingsModule::missingParametersKeepDefaults()
{
    Module m(Engine::Sqlite);
    // Empty tables are a successful read with nothing in it. That differs from a failed read,
    // which must return false and is covered by the next test.
    QVERIFY(m.sys.LoadSystemParameters());
    QCOMPARE(m.sys.params.storeWineMode, 0);
    QCOMPARE(m.sys.params.cardPrintCount, 1);
    QCOMPARE(m.sys.params.exchangeAuthMode, 1);
    QCOMPARE(m.sys.params.smsHintBeginHour, 15);
    QCOMPARE(m.sys.params.spareMonad, QStringLiteral("CM"));
    QVERIFY(!m.sys.params.depositSmsEnabled);
}

// A re-login whose read fails leaves the venue's parameters as they were:
// the retrieval password stays asked.
void TestSettingsModule::failedReadKeepsTheParameters()
{
    Module m(Engine::Sqlite);
    QVERIFY(m.db.insert(
        QStringLiteral("OK_SysPara"),
        {{{"SP_Name", "存酒管理模式"}, {"SP_Value", "1"}}, {{"SP_Name", "取酒时需要动态密码"}, {"SP_Value", "1"}}}));
    QVERIFY(m.sys.LoadSystemParameters());
    // Renaming the table makes the next SELECT fail while the connection itself stays open, so the
    // failure comes from the query and not from connecting. SQLite ignores case in table names, so
    // this is the OK_SysPara filled above.
    QVERIFY(execOwn(m.db.db(), QStringLiteral("ALTER TABLE OK_SYSPARA RENAME TO OK_SYSPARA_Gone")));
    QString error;
    QVERIFY(!m.sys.LoadSystemParameters(&error));
    QVERIFY(!error.isEmpty());
    // Both values differ from what an empty load gives for the mode, 0, so a load that reset the
    // parameters before reading would be caught here.
    QCOMPARE(m.sys.params.storeWineMode, 1);
    QVERIFY(m.sys.params.retrieveNeedsDynamicPassword);
}

void TestSettingsModule::systemDate()
{
    QFETCH(sw::Engine, engine);
    Module m(engine);
    QVERIFY2(m.db.isValid(), qPrintable(m.db.error()));
    // With no row for the system date the PC's date is used, which is 2026-12-13 in this fixture.
    // The row inserted next is one day earlier, so the two sources cannot be mistaken for each
    // other.
    QCOMPARE(m.sys.GetSystemDate(), QStringLiteral("2026-12-13"));
    QVERIFY(m.db.insert(QStringLiteral("OK_SysPara"), {{{"SP_Name", "系统日期"}, {"SP_Value", "2026-12-12"}}}));
    QCOMPARE(m.sys.GetSystemDate(), QStringLiteral("2026-12-12"));
    // Without a database the PC's date still serves.
    m.sys.acZuVor().close();
    QCOMPARE(m.sys.GetSystemDate(), QStringLiteral("2026-12-13"));
    // Falling back to the PC's date is silent: the lookup must not put a message in front of the
    // user.
    QVERIFY(m.prompter.shown().isEmpty());
}

void TestSettingsModule::databaseVersion()
{
    Module m(Engine::Sqlite);
    // Three outcomes are kept apart: 600 when the row is absent, the stored number when it is
    // there, and -1 with an error text when the database cannot be read. A caller must test for -1
    // before comparing versions.
    QCOMPARE(m.sys.GetDatabaseVersion(), 600);
    QVERIFY(m.db.insert(QStringLiteral("OK_SysPara"), {{{"SP_Name", "收银系统版本号"}, {"SP_Value", "520"}}}));
    QCOMPARE(m.sys.GetDatabaseVersion(), 520);
    m.sys.acZuVor().close();
    QString error;
    QCOMPARE(m.sys.GetDatabaseVersion(&error), -1);
    QVERIFY(!error.isEmpty());
}

// The rows cover two modes. When one server was asked, only that address may answer, whatever the
// trusted list says. When the question was broadcast, the trusted list decides, and an empty list
// admits every sender.
void TestSettingsModule::discoveryReplies_data()
{
    QTest::addColumn<QString>("target"); // where "901" went
    QTest::addColumn<QStringList>("trusted");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<bool>("accepted");
    const QStringList none;
    const QStringList standby{QStringLiteral("127.0.0.9")};
    QTest::newRow("asked server answers") << "127.0.0.1" << none << "127.0.0.1" << true;
    QTest::newRow("stranger answers an asked server's discovery") << "127.0.0.1" << none << "127.0.0.2" << false;
    QTest::newRow("trusted list does not widen an asked server") << "127.0.0.1" << standby << "127.0.0.9" << false;
    QTest::newRow("broadcast, anyone when none listed") << "255.255.255.255" << none << "127.0.0.2" << true;
    QTest::newRow("broadcast, listed server") << "255.255.255.255" << standby << "127.0.0.9" << true;
    QTest::newRow("broadcast, unlisted server") << "255.255.255.255" << standby << "127.0.0.2" << false;
}

// Only the handler is driven here: no datagram is sent anywhere.
void TestSettingsModule::discoveryReplies()
{
    QFETCH(QString, target);
    QFETCH(QStringList, trusted);
    QFETCH(QString, sender);
    QFETCH(bool, accepted);
    Module m(Engine::Sqlite);
    SysConf conf = m.sys.conf();
    // The configuration is copied, changed and set back as a whole, because setConf is the way a
    // change reaches the module.
    conf.trustedServers = trusted;
    m.sys.setConf(conf);
    m.sys.setDiscoveryTarget(QHostAddress(target));
    m.sys.udpMainUDPRead("910", QHostAddress(sender));
    // A refused reply leaves mainServerIp empty, so the desk is still without a server and a
    // later, acceptable answer can be taken.
    QCOMPARE(m.sys.mainServerIp, accepted ? sender : QString());
}

void TestSettingsModule::noticesMoveTheConnectionOnlyForTrustedSenders()
{
    Module m(Engine::Sqlite);
    SysConf conf = m.sys.conf();
    conf.trustedServers = {QStringLiteral("127.0.0.9")};
    m.sys.setConf(conf);
    // These three lines put the module in the state of a desk that is already connected. Without
    // them the codes below would meet a desk still looking for its server, and a 910 could be
    // accepted.
    m.sys.mainServerIp = m.sys.connectedDbServer = QStringLiteral("127.0.0.1");
    m.sys.setServerInUse(QStringLiteral("127.0.0.1"));
    QVERIFY(m.sys.connectVenueDb(QStringLiteral("127.0.0.1"), QStringLiteral("ZUVor")));

    const QHostAddress inUse(QStringLiteral("127.0.0.1"));
    const QHostAddress trusted(QStringLiteral("127.0.0.9"));
    const QHostAddress stranger(QStringLiteral("127.0.0.66"));

    // The four messages must each leave the connection and the prompter untouched, for a different
    // reason. They share one check afterwards, so a failure does not tell which one moved it.
    m.sys.udpMainUDPRead("20", inUse); // too short
    m.sys.udpMainUDPRead("202", inUse); // already connected there
    m.sys.udpMainUDPRead("202", stranger); // not ours
    m.sys.udpMainUDPRead("910", stranger); // discovery is over
    QVERIFY(m.prompter.shown().isEmpty());
    QCOMPARE(m.sys.mainServerIp, QStringLiteral("127.0.0.1"));

    // A trusted second server takes the connection over and says so.
    m.sys.udpMainUDPRead("202 from the standby", trusted);
    QCOMPARE(m.sys.mainServerIp, QStringLiteral("127.0.0.9"));
    // The main server and the database server move together, and the connection is open again
    // before the single message says so.
    QCOMPARE(m.sys.connectedDbServer, QStringLiteral("127.0.0.9"));
    QVERIFY(m.sys.acZuVor().isOpen());
    QCOMPARE(m.prompter.texts(), QStringList{QStringLiteral("网络数据已恢复连接!")});
}

void TestSettingsModule::trainingDatabase()
{
    Module m(Engine::Sqlite);
    // The training database: another file with the venue tables.
    {
        // The settings are copied from the venue's and only the file changes, so the training
        // database has the same engine. The inner scope ends its connection before the module
        // opens the file.
        DbSettings s = m.db.settings();
        s.file = m.db.dir() + QStringLiteral("/training.db");
        Db training(s);
        QString error;
        QVERIFY(training.open(&error));
        QVERIFY2(applySchema(training, &error), qPrintable(error));
        QVERIFY(training.insertRow(QStringLiteral("StoreWineType"), {{"SWT_Name", "培训"}}));
    }
    m.sys.mainServerIp = m.sys.connectedDbServer = QStringLiteral("127.0.0.1");
    m.sys.setServerInUse(QStringLiteral("127.0.0.1"));
    const QHostAddress server(QStringLiteral("127.0.0.1"));
    // The row count tells which database is connected: 0 in the venue's, 1 in the training one.
    // The lambda asks acZuVor on each call, so it follows a switch.
    auto types = [&] { return m.sys.acZuVor().scalar(QStringLiteral("SELECT COUNT(*) FROM StoreWineType")).toInt(); };

    m.sys.udpMainUDPRead("130", server); // not enabled: nothing
    QVERIFY(!m.sys.usingTrainingDb);
    QCOMPARE(types(), 0);
    m.sys.udpMainUDPRead("131", server); // not in training: nothing
    QVERIFY(m.prompter.shown().isEmpty());

    // The venue database's host is configured; the training one has its own.
    SysConf conf = m.sys.conf();
    // The two hosts are made different so that the way back can be checked: leaving training must
    // restore venue-db, not keep train-host.
    conf.database.host = QStringLiteral("venue-db");
    m.sys.setConf(conf);
    QVERIFY(m.sys.acZuVor().open());
    m.sys.params.trainingDbEnabled = true;
    m.sys.params.trainingDbHost = QStringLiteral("train-host");
    // A bare name is enough for SQLite here: the file was created in the venue database's own
    // directory and is found there.
    m.sys.params.trainingDbName = QStringLiteral("training.db");
    m.sys.udpMainUDPRead("130", server);
    QVERIFY(m.sys.usingTrainingDb);
    QCOMPARE(types(), 1);
    QCOMPARE(m.sys.acZuVor().settings().host, QStringLiteral("train-host"));
    // Repeating 130 must not take the training database for the venue's. Otherwise the 131 below
    // would return to the wrong one.
    m.sys.udpMainUDPRead("130", server); // already there: nothing
    QCOMPARE(types(), 1);
    m.sys.udpMainUDPRead("131", server);
    QVERIFY(!m.sys.usingTrainingDb);
    QCOMPARE(types(), 0);
    QCOMPARE(m.sys.acZuVor().settings().host, QStringLiteral("venue-db"));
    // Switching to training changes the database connection only; the server the desk belongs to
    // stays recorded throughout.
    QCOMPARE(m.sys.connectedDbServer, QStringLiteral("127.0.0.1"));
    QVERIFY(m.prompter.shown().isEmpty());
}

// A SQL Server venue: the switch reaches the training catalog on its host
// with the venue's login, and an unreachable one is reported, not hung on.
void TestSettingsModule::trainingDatabaseOnSqlServer()
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
        QSKIP("the Qt ODBC driver is not installed");
    Module m(Engine::Sqlite);
    // Listening on a port of the system's choosing and closing it again yields a local port that
    // is free, so the connection attempt is refused at once instead of waiting for a timeout.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    SysConf conf = m.sys.conf();
    conf.database.engine = Engine::SqlServer;
    conf.database.host = QStringLiteral("venue-db");
    conf.database.port = port;
    m.sys.setConf(conf);
    // The password holds a semicolon and a closing brace, the two characters with a meaning in an
    // ODBC string. Inside braces the semicolon is plain text and the brace is doubled, so pw;}1
    // becomes {pw;}}1}.
    m.sys.saPassword = QStringLiteral("pw;}1");
    m.sys.params.trainingDbEnabled = true;
    m.sys.params.trainingDbHost = QStringLiteral("127.0.0.1");
    m.sys.params.trainingDbName = QStringLiteral("ZUVor_PX");
    // The host and catalog come from the training parameters, while the engine, port and password
    // come from the venue's settings.
    m.sys.SwitchToTrainingDb();
    const DbSettings &s = m.sys.acZuVor().settings();
    QCOMPARE(s.engine, Engine::SqlServer);
    const QString text = s.odbcConnectionString();
#ifdef Q_OS_WIN
    // Windows' SQL Server driver takes the port after the server's name.
    QVERIFY2(
        text.contains(QStringLiteral("SERVER={127.0.0.1,%1};DATABASE={ZUVor_PX};UID={sa};PWD={pw;}}1};").arg(port)),
        qPrintable(text));
#else
    QVERIFY2(text.contains(QStringLiteral("SERVER={127.0.0.1};DATABASE={ZUVor_PX};UID={sa};PWD={pw;}}1};")),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("PORT=%1;").arg(port)));
#endif
    QVERIFY(!m.sys.acZuVor().isOpen());
    QCOMPARE(m.prompter.texts().size(), 1);
    // The failure is shown exactly once, and the driver's text must not carry the password onto
    // the screen.
    QVERIFY(!m.prompter.texts().first().contains(QStringLiteral("pw;")));
}

void TestSettingsModule::centerDatabase()
{
    Module m(Engine::Sqlite);
    m.sys.params.centerDb = QStringLiteral("center.db");
    // The cipher is made with EncryptStoredPassword so that ConnectCenterDB has something it can
    // read back. A literal would tie the test to one particular encoding.
    m.sys.params.centerSaPasswordCipher = EncryptStoredPassword("pw", QStringLiteral("9D4C7F"), 0);
    QVERIFY(m.sys.ConnectCenterDB());
    QVERIFY(m.sys.acCenterDB().isOpen());
    m.sys.params.centerSaPasswordCipher = QStringLiteral("0600"); // damaged: no connection, no message
    QVERIFY(!m.sys.ConnectCenterDB());
    // The earlier successful connection must be gone too: a failed attempt may not leave the
    // center database open under the old settings.
    QVERIFY(!m.sys.acCenterDB().isOpen());
    QVERIFY(m.prompter.shown().isEmpty());
}

void TestSettingsModule::secondInstanceWakesTheFirst()
{
    // The process id keeps this guard apart from a desk or another test run on the same machine.
    const QString name = QStringLiteral("storewine-test-%1").arg(QCoreApplication::applicationPid());
    RunOnce first(name);
    // The first call claims the name, so it must come before the second object asks. A RunOnce
    // that is only constructed does not hold the guard yet.
    QVERIFY(!first.IsAlreadyRunning());
    QSignalSpy woken(&first, &RunOnce::activationRequested);
    RunOnce second(name);
    QVERIFY(second.IsAlreadyRunning());
    // The wake-up arrives through the event loop, so the check retries while events are processed
    // instead of comparing at once.
    QTRY_COMPARE(woken.count(), 1);
}

// A test's desk beside the user's own: an instance named apart owns its
// guard while the user's desk runs, and a second launch of it still finds it.
void TestSettingsModule::namedInstanceRunsBesideTheDesk()
{
    const QByteArray had = qgetenv("STOREWINE_INSTANCE");
    // Runs on each way out, the early return of a failed QVERIFY included. Being declared before
    // the guards, it is destroyed after them, so they are torn down under the test's own value.
    const auto restore = qScopeGuard([&] { qputenv("STOREWINE_INSTANCE", had); });
    qputenv("STOREWINE_INSTANCE", "");
    RunOnce desk; // the user's, whether this one or one already running
    // The answer is ignored on purpose: true if the user's desk is running, false if not, and
    // either way the ordinary name is now taken.
    desk.IsAlreadyRunning();
    // Must be set before testDesk is built, as the default constructor takes no name and depends
    // on this variable.
    qputenv("STOREWINE_INSTANCE", QByteArray("test-") + QByteArray::number(QCoreApplication::applicationPid()));
    RunOnce testDesk;
    QVERIFY(!testDesk.IsAlreadyRunning());
    RunOnce again;
    QVERIFY(again.IsAlreadyRunning());
}

// The running desk answers from its own thread, as another process would:
// the second launch learns its process, display and configuration.
void TestSettingsModule::secondDeskIsToldWhere()
{
    const QString name = QStringLiteral("storewine-test-where-%1").arg(QCoreApplication::applicationPid());
    QThread thread;
    QObject anchor;
    // A queued call runs in the thread its receiver lives in. Moving the anchor is what makes the
    // lambdas below run in the other thread, and so gives the RunOnce created there that thread's
    // event loop.
    anchor.moveToThread(&thread);
    thread.start();
    RunOnce *first = nullptr;
    const DeskInstance running{4242, QStringLiteral(":7"), QStringLiteral("/venues/b/sysconf.ini")};
    // The blocking call returns only when the guard is claimed, so first is set and the
    // description is in place before the second launch asks. Used from the receiver's own thread
    // it would deadlock.
    QMetaObject::invokeMethod(
        &anchor,
        [&] {
            first = new RunOnce(name);
            first->setDescription(running.toLine());
            first->IsAlreadyRunning();
        },
        Qt::BlockingQueuedConnection);
    RunOnce second(name);
    QByteArray told;
    // This waits for the other side's answer in the main thread, which is why the first desk needs
    // an event loop of its own.
    QVERIFY(second.IsAlreadyRunning(&told));
    const DeskInstance other = DeskInstance::fromLine(told);
    // A QObject must be deleted in its own thread, and while that thread's loop still runs, so
    // this comes before quit and wait.
    QMetaObject::invokeMethod(
        &anchor, [&] { delete first; }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
    QCOMPARE(other.pid, 4242);
    QCOMPARE(other.display, QStringLiteral(":7"));
    QCOMPARE(other.config, QStringLiteral("/venues/b/sysconf.ini"));
}

// The told line has three tab-separated fields: process, display and configuration path. The
// notice compares the path with the caller's own, /venues/a/sysconf.ini, to decide whether the
// running desk belongs to another venue.
void TestSettingsModule::otherDeskNotice_data()
{
    QTest::addColumn<QByteArray>("told");
    QTest::addColumn<bool>("otherVenue");
    QTest::addColumn<QString>("says");
    QTest::newRow("same venue") << QByteArray("4242\t:0\t/venues/a/sysconf.ini") << false
                                << QStringLiteral(
                                       "存酒程序已经在运行(进程4242,显示器:0,配置文件/venues/a/sysconf.ini)");
    QTest::newRow("another venue") << QByteArray("4242\t:1\t/venues/b/sysconf.ini") << true
                                   << QStringLiteral("它用的不是/venues/a/sysconf.ini");
    QTest::newRow("an older desk that says nothing")
        << QByteArray() << false << QStringLiteral("存酒程序已经在运行,已请它的窗口到前面来。");
}

void TestSettingsModule::otherDeskNotice()
{
    QFETCH(QByteArray, told);
    QFETCH(bool, otherVenue);
    QFETCH(QString, says);
    // Starting from the opposite of the expected value catches a notice that never writes its
    // output, including for the empty line, where false is expected.
    bool other = !otherVenue;
    const QString notice
        = OtherDeskNotice(DeskInstance::fromLine(told), QStringLiteral("/venues/a/sysconf.ini"), &other);
    QCOMPARE(other, otherVenue);
    QVERIFY2(notice.contains(says), qPrintable(notice));
}

// The tests need an event loop for sockets and queued signals but no window, so a plain
// QCoreApplication is enough and they run without a display.
QTEST_GUILESS_MAIN(TestSettingsModule)
#include "tst_sysset.moc"
