/*
 * Runs the desk's whole start against a reference server process and a scratch database, and
 * checks what the operator is told, what ends up in the system settings and which failures stop
 * it. A test builds a Desk, changes its database or configuration text, starts the server if it
 * wants one and calls run(), which writes sysconf.ini and goes through StartUp. Server and
 * overrides have to be in place before run(), because the file is written from their ports and
 * texts at that moment. Results stay in Desk::sys, the prompter and the recorded steps after
 * StartUp itself is gone.
 */
#include "app/ServerLink.h"
#include "app/StartUp.h"
#include "app/Sysset.h"
#include "base/Codecs.h"
#include "base/Pubs.h"
#include "db/Db.h"
#include "db/Schema.h"

#include "support/Fakes.h"
#include "support/MainServerProcess.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

using namespace sw;
using namespace sw::test;

namespace {

// Port 0 lets the system choose. The socket closes on return, so the number can serve as the
// desk's own port or as an address where nobody answers.
quint16 freeUdpPort()
{
    QUdpSocket s;
    s.bind(QHostAddress::LocalHost, 0);
    return s.localPort();
}

// Gives the configuration a port with no listener behind it when no server was started.
quint16 freeTcpPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// QVERIFY returns from this helper only: after a failed open the calling test is marked failed but
// runs on. The file is flushed and closed when f goes out of scope.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// One desk against one reference server: the venue database, the site file,
// sysconf.ini and the settings module, all in the database's folder.
struct Desk
{
    explicit Desk(Engine engine)
        : db(engine)
    {
    }

    TestDb db;
    MainServerProcess server;
    ScriptedPrompter prompter;
    FixedClock clock;
    RecordingClockSetter clockSetter;
    // Built from the three members above, so they must stay declared before it; they are then also
    // destroyed after it.
    TSysset sys{prompter, clock, clockSetter};
    quint16 deskPort = freeUdpPort();
    // Appended to site.ini as it stands, after the [Site] keys.
    QString siteExtra;
    // Appended to the end of sysconf.ini. Tests repeat a section here to override a key written
    // earlier, such as UDPPORT or the database File, and rely on the later value winning.
    QString confExtra;
    QString serverPortOverride; // discovery goes here instead of the server

    QString path(const QString &name) const { return db.dir() + QLatin1Char('/') + name; }

    // Writes the site file and starts the server on it. The Options text is 50 characters, 40
    // ones, a zero and 9 ones; that single zero is what tells this site from the all-ones preset,
    // and it goes with the reader kind 0 expected after a good start, against 1 for the preset.
    bool startServer(const QStringList &args = {})
    {
        const DbSettings &s = db.settings();
        // For PostgreSQL the stored login carries the user after a carriage return, "pw\rname";
        // for SQLite it is the password alone. SplitStoredLogin has to yield "pw" from both.
        const QString login = s.engine == Engine::Postgres ? QStringLiteral("pw\r") + s.user : QStringLiteral("pw");
        // Larger than two chunks of 20481 bytes, so the logo's transfer takes three.
        QByteArray logo(50000, 'L');
        writeFile(path(QStringLiteral("big.bmp")), logo);
        writeFile(path(QStringLiteral("site.ini")),
                  (QStringLiteral("[Site]\nUserName=星河\nTitle=星河KTV滨江店\nField3=A\nField4=B\n"
                                  "Options=%1\nDbPasswordCipher=%2\nBigLogo=big.bmp\n")
                       .arg(QString(40, QLatin1Char('1')) + QStringLiteral("0") + QString(9, QLatin1Char('1')),
                            EncryptStoredPassword(login.toUtf8(), QStringLiteral("9D4C7F"), 0))
                   + siteExtra)
                      .toUtf8());
        QString error;
        const bool ok
            = server.start(QStringList{QStringLiteral("--site"), path(QStringLiteral("site.ini"))} + args, &error);
        // Callers see only a bool, so the reason is put in the test log here.
        if (!ok)
            qWarning().noquote() << error;
        return ok;
    }

    // Needs the server's ports, so it runs after startServer(). Without a server, TCPPORT becomes
    // a free port and the test supplies the discovery port through serverPortOverride.
    void writeConf()
    {
        const DbSettings &s = db.settings();
        QString database;
        if (s.engine == Engine::Sqlite)
            database = QStringLiteral("Engine=sqlite\nFile=%1\n").arg(s.file);
        else
            database = QStringLiteral("Engine=postgres\nHost=%1\nPort=%2\nCatalog=%3\nSchema=%4\n")
                           .arg(s.host)
                           .arg(s.port)
                           .arg(s.catalog, s.schema);
        const QString discoveryPort
            = serverPortOverride.isEmpty() ? QString::number(server.udpPort()) : serverPortOverride;
        // DiscoveryWaitMs=100 keeps a fruitless search to half a second: the failure test expects
        // waits reported at 0.1 to 0.4 seconds out of at most 0.5. The last two values go in with
        // one arg() call, so a percent sign in the database path is not taken for a place marker.
        // The database text ends with a newline, which puts [Clock] on a line of its own.
        writeFile(path(QStringLiteral("sysconf.ini")),
                  (QStringLiteral("[Server]\nUDPPORT=%1\nTCPPORT=%2\nDiscoveryAddress=127.0.0.1\nDiscoveryPort=%3\n"
                                  "UdpBindAddress=127.0.0.1\nDiscoveryWaitMs=100\n[Database]\n%4[Clock]\nSync=1\n")
                       .arg(deskPort)
                       .arg(server.tcpPort() ? server.tcpPort() : freeTcpPort())
                       .arg(discoveryPort, database)
                   + confExtra)
                      .toUtf8());
    }

    QStringList steps; // what the start said it was doing
    // StartUp lives only for this call, while the UDP listener and the connections belong to sys
    // and stay usable afterwards. Steps are added to the list, not replaced, so a second run on
    // the same Desk would append to the first.
    bool run()
    {
        writeConf();
        StartUp startUp(sys, path(QStringLiteral("sysconf.ini")));
        startUp.setProgress([this](const QString &step) { steps << step; });
        return startUp.RunStartUp();
    }
};

} // namespace

class TestStartUp : public QObject
{
    Q_OBJECT

private slots:
    void discoveryFindsTheServer_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void discoveryFindsTheServer();
    void designatedServerOpensNoListener();
    void failures_data();
    void failures();
    void emptySiteRecordKeepsThePreset();
    void unreadableConfiguration_data();
    void unreadableConfiguration();
    void noticesAfterStartUp();
    void unreachableDatabase();
    void strangerAnsweringDiscoveryIsIgnored();
    void drippingServerCannotHoldTheStart();
    void theMemberCentreIsOpenedAtTheStart_data();
    void theMemberCentreIsOpenedAtTheStart();
};

void TestStartUp::discoveryFindsTheServer()
{
    QFETCH(sw::Engine, engine);
    Desk d(engine);
    QVERIFY2(d.db.isValid(), qPrintable(d.db.error()));
    // The second name is stored with spaces around it, yet storeWineMode must come out as 1, so
    // parameter names have to be matched without them.
    QVERIFY(d.db.insert(
        QStringLiteral("OK_SysPara"),
        {{{"SP_Name", "收银系统版本号"}, {"SP_Value", "620"}}, {{"SP_Name", " 存酒管理模式 "}, {"SP_Value", "1"}}}));
    QVERIFY(d.startServer());
    QVERIFY(d.run());
    QVERIFY2(d.prompter.shown().isEmpty(), qPrintable(d.prompter.texts().join(QLatin1Char('|'))));
    // Each step is said as it begins, in the order the start takes them.
    QStringList begun;
    // Waiting reports depend on how fast the server answers, so they are left out before the order
    // of the steps is compared.
    for (const QString &step : std::as_const(d.steps))
        if (!step.contains(QStringLiteral("已等")))
            begun << step;
    QCOMPARE(begun,
             (QStringList{QStringLiteral("正在查找主服务器(127.0.0.1)…"),
                          QStringLiteral("正在从主服务器127.0.0.1读取场所信息…"), QStringLiteral("正在连接场所数据库…"),
                          QStringLiteral("正在读取场所图片…"), QStringLiteral("正在读取系统参数…")}));
    QCOMPARE(d.sys.mainServerIp, QStringLiteral("127.0.0.1"));
    QCOMPARE(d.sys.clientInfo.text(SiteRecord::Title), QStringLiteral("星河KTV滨江店"));
    // The user name arrives encoded, unlike the title, and has to be decoded before comparing.
    QCOMPARE(DecodePassword(d.sys.clientInfo.text(SiteRecord::UserName)), QStringLiteral("星河"));
    QCOMPARE(SplitStoredLogin(d.sys.saPassword).password, QStringLiteral("pw"));
    QVERIFY(d.sys.acZuVor().isOpen());
    QCOMPARE(d.sys.params.storeWineMode, 1);
    QCOMPARE(d.sys.readerKind, 0);
    // Sync=1 in [Clock] asks for one setting of the clock; the recorder collects the time given.
    QCOMPARE(d.clockSetter.times.size(), 1);
    QVERIFY(d.clockSetter.times[0].isValid());
    // The 50000-byte logo came as 20481 + 20481 + 9038, each acknowledged.
    QCOMPARE(d.sys.companyBigLogo, QByteArray(50000, 'L'));
    // The line comes from another process and may arrive after the start has returned, so it is
    // polled.
    QTRY_VERIFY(
        d.server.output().contains(QStringLiteral("served STREAM_COMPANY_BIGLOGO 50000 bytes in 3 chunks, 3 acks")));
    // site.ini names no small logo, and that must not stop the start.
    QVERIFY(d.sys.companySmallLogo.isEmpty());
}

void TestStartUp::designatedServerOpensNoListener()
{
    Desk d(Engine::Sqlite);
    QVERIFY2(d.db.isValid(), qPrintable(d.db.error()));
    QVERIFY(d.startServer());
    // A server named in the configuration makes the search unnecessary: no UDP port is opened on
    // the desk, and the server's output must show no discovery request.
    d.confExtra = QStringLiteral("[存酒]\n指定服务器=1\n[Server]\n数据服务器IP=127.0.0.1\n");
    QVERIFY(d.run());
    QVERIFY(!d.sys.udpMain().isOpen());
    QCOMPARE(d.sys.mainServerIp, QStringLiteral("127.0.0.1"));
    QVERIFY(d.sys.acZuVor().isOpen());
    QVERIFY(!d.server.output().contains(QStringLiteral("discovery")));
}

// An empty serverArgs starts a plain server and other text is passed to it as its one argument. An
// empty version inserts no cashier version row. A deskVersion of kSchemaVersion leaves the desk's
// tables as they are, 0 drops the version table, and another number is written into it.
void TestStartUp::failures_data()
{
    QTest::addColumn<QString>("serverArgs"); // "none": no server at all
    QTest::addColumn<QString>("confExtra");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("deskVersion"); // the desk's own tables
    QTest::newRow("no server answers") << "none"
                                       << ""
                                       << ""
                                       << "连接主服务器失败,请检查主服务器程序是否开启。" << kSchemaVersion;
    // This text ends in "." where the one for an unanswered search ends in "。". Nothing else tells
    // the two failures apart, so the punctuation must not be evened out.
    QTest::newRow("server refuses the stream") << "--no-streams"
                                               << ""
                                               << ""
                                               << "连接主服务器失败,请检查主服务器程序是否开启." << kSchemaVersion;
    QTest::newRow("empty site record") << "--empty-site"
                                       << ""
                                       << ""
                                       << "SQL Server登录密码不对!" << kSchemaVersion;
    QTest::newRow("old database") << ""
                                  << ""
                                  << "520" << StartUp::versionMessage(520) << kSchemaVersion;
    // The address cannot be resolved, so sending fails at once, and the message names the address
    // and the reason instead of blaming the server.
    QTest::newRow("discovery cannot be sent")
        << "none"
        << "[Server]\nDiscoveryAddress=nonsense\n"
        << ""
        << "连接主服务器失败,无法向nonsense发送查找主服务器的消息: 地址无效" << kSchemaVersion;
    QTest::newRow("port not a number") << ""
                                       << "[Server]\nUDPPORT=abc\n"
                                       << ""
                                       << "配置文件sysconf.ini中[Server]UDPPORT的值\"abc\"不是有效的数字!"
                                       << kSchemaVersion;
    // The cashier version is a good 620 here and in the next row, so the start gets past that
    // check and fails on the desk's own tables.
    QTest::newRow("desk tables of an earlier version") << ""
                                                       << ""
                                                       << "620" << schemaVersionProblem(0) << 0;
    QTest::newRow("desk tables of a later version")
        << ""
        << ""
        << "620" << schemaVersionProblem(kSchemaVersion + 1) << kSchemaVersion + 1;
}

// Prepares the database first, then the server, then the configuration, since the start reads them
// only inside run(). Each row must end in exactly one message, so the start has to stop at its
// first failure.
void TestStartUp::failures()
{
    QFETCH(QString, serverArgs);
    QFETCH(QString, confExtra);
    QFETCH(QString, version);
    QFETCH(QString, message);
    QFETCH(int, deskVersion);
    Desk d(Engine::Sqlite);
    QVERIFY2(d.db.isValid(), qPrintable(d.db.error()));
    if (deskVersion == 0)
        QVERIFY(execOwn(d.db.db(), QStringLiteral("DROP TABLE StoreWineSchemaVersion")));
    else if (deskVersion != kSchemaVersion)
        QVERIFY(execOwn(d.db.db(), QStringLiteral("UPDATE StoreWineSchemaVersion SET SV_Version=%1").arg(deskVersion)));
    if (!version.isEmpty())
        QVERIFY(d.db.insert(QStringLiteral("OK_SysPara"), {{{"SP_Name", "收银系统版本号"}, {"SP_Value", version}}}));
    // Discovery is pointed at a port nobody listens on.
    if (serverArgs == QLatin1String("none"))
        d.serverPortOverride = QString::number(freeUdpPort());
    else
        QVERIFY(d.startServer(serverArgs.isEmpty() ? QStringList() : QStringList{serverArgs}));
    d.confExtra = confExtra;
    QVERIFY(!d.run());
    QCOMPARE(d.prompter.texts(), QStringList{message});
    // The clock may be set only once these checks have passed; a refused start must leave it
    // alone.
    QCOMPARE(d.clockSetter.times.size(), 0);
    // The wait for a server that does not answer is said as it goes.
    if (QTest::currentDataTag() == QByteArrayLiteral("no server answers"))
        QCOMPARE(d.steps.mid(1),
                 (QStringList{QStringLiteral("正在查找主服务器(127.0.0.1)…已等0.1秒,最多0.5秒"),
                              QStringLiteral("正在查找主服务器(127.0.0.1)…已等0.2秒,最多0.5秒"),
                              QStringLiteral("正在查找主服务器(127.0.0.1)…已等0.3秒,最多0.5秒"),
                              QStringLiteral("正在查找主服务器(127.0.0.1)…已等0.4秒,最多0.5秒")}));
}

void TestStartUp::unreadableConfiguration_data()
{
    QTest::addColumn<QByteArray>("bytes"); // empty: the configuration is a folder
    QTest::addColumn<QString>("why");
    // The byte order mark FF FE and the 8 characters of "[Server]" at two bytes each make 18. The
    // length is given because the zero bytes would otherwise end the literal early.
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFE[\0S\0e\0r\0v\0e\0r\0]\0", 18)
                            << "不是GBK或UTF-8文本(UTF-16或二进制文件)";
    // The literal is split after \x7F because E is a hexadecimal digit and would be read as part
    // of the escape.
    QTest::newRow("binary") << QByteArray("\x7F"
                                          "ELF\x02\x01\x01\0\0\0",
                                          10)
                            << "不是GBK或UTF-8文本(UTF-16或二进制文件)";
    QTest::newRow("a folder") << QByteArray() << "是一个文件夹";
}

// The desk says which file it could not read, instead of going on with
// every default and then not finding the main server.
void TestStartUp::unreadableConfiguration()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    Desk d(Engine::Sqlite);
    QVERIFY2(d.db.isValid(), qPrintable(d.db.error()));
    const QString config = d.path(QStringLiteral("sysconf.ini"));
    // Creates a directory that bears the configuration file's own name.
    if (bytes.isEmpty())
        QVERIFY(QDir().mkpath(config));
    else
        writeFile(config, bytes);
    // StartUp is called directly because Desk::run() would first write a readable sysconf.ini. No
    // server is needed, as the start must end before looking for one.
    StartUp startUp(d.sys, config);
    QVERIFY(!startUp.RunStartUp());
    QCOMPARE(d.prompter.texts(), QStringList{QStringLiteral("无法读取配置文件%1: %2").arg(config, why)});
}

void TestStartUp::emptySiteRecordKeepsThePreset()
{
    Desk d(Engine::Sqlite);
    QVERIFY(d.startServer({QStringLiteral("--empty-site")}));
    QVERIFY(!d.run());
    // The site file that startServer() wrote has a zero at position 41, so 50 ones show that the
    // preset was kept and not overwritten by the empty answer.
    QCOMPARE(d.sys.clientInfo.text(SiteRecord::Options), QString(50, QLatin1Char('1')));
    QCOMPARE(d.sys.clientInfo.readerKind(), 1);
    QVERIFY(d.sys.saPasswordCipher.isEmpty());
}

void TestStartUp::noticesAfterStartUp()
{
    Desk d(Engine::Sqlite);
    QVERIFY(d.startServer());
    QVERIFY(d.run());
    QVERIFY(d.sys.udpMain().isOpen());

    // A "202" from the server in use while connected changes nothing.
    QVERIFY(MainServerProcess::notify(QStringLiteral("202"), d.deskPort));
    // Nothing is expected to happen, so there is no condition to poll for; the wait runs the event
    // loop long enough for the datagram to be delivered.
    QTest::qWait(300);
    QVERIFY(d.prompter.shown().isEmpty());

    // After the connection was lost, a "202" from anyone else is ignored…
    d.sys.acZuVor().close();
    // Sent from another loopback address, so only the sender tells it from a genuine notice. It
    // must neither reconnect the desk nor replace the main server's address.
    QVERIFY(MainServerProcess::notify(QStringLiteral("202"), d.deskPort, QStringLiteral("127.0.0.2")));
    QTest::qWait(300);
    QVERIFY(!d.sys.acZuVor().isOpen());
    QVERIFY(d.prompter.shown().isEmpty());
    QCOMPARE(d.sys.mainServerIp, QStringLiteral("127.0.0.1"));

    // …and one from the server in use reconnects and says so.
    QVERIFY(MainServerProcess::notify(QStringLiteral("202 ready"), d.deskPort));
    QTRY_VERIFY(d.sys.acZuVor().isOpen());
    // The prompter keeps what was shown since the start, so a single entry also proves that the
    // two earlier notices stayed silent.
    QCOMPARE(d.prompter.texts(), QStringList{QStringLiteral("网络数据已恢复连接!")});
}

void TestStartUp::unreachableDatabase()
{
    Desk d(Engine::Sqlite);
    QVERIFY(d.startServer());
    // A folder where the database file should be: SQLite cannot open it.
    d.confExtra = QStringLiteral("[Database]\nFile=%1\n").arg(d.db.dir());
    QVERIFY(!d.run());
    // A failed connection is reported but does not end the start by itself; the version check that
    // follows does. value(0) gives an empty text instead of stopping the program if nothing was
    // shown.
    QCOMPARE(d.prompter.texts().value(0), QStringLiteral("连接网络数据库失败，有部分功能暂时不能使用!"));
    QCOMPARE(d.prompter.texts().size(), 2); // then the version check fails with its own text
}

// Discovery asks 127.0.0.1, where nobody answers; 127.0.0.2 answers "910"
// over and over. It must not become the main server.
void TestStartUp::strangerAnsweringDiscoveryIsIgnored()
{
    Desk d(Engine::Sqlite);
    d.serverPortOverride = QString::number(freeUdpPort());
    QUdpSocket stranger;
    QVERIFY(stranger.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0));
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, &stranger,
                     [&] { stranger.writeDatagram("910", QHostAddress(QStringLiteral("127.0.0.1")), d.deskPort); });
    // At 20 ms apart, about 25 answers fit into the half second of searching. The timer shares the
    // test's thread, so they go out while events are processed during the start.
    answer.start(20);
    QVERIFY(!d.run());
    QVERIFY(d.sys.mainServerIp.isEmpty());
    // The same text as when nobody answers at all: the stranger leaves no trace.
    QCOMPARE(d.prompter.texts(), QStringList{QStringLiteral("连接主服务器失败,请检查主服务器程序是否开启。")});
}

// A server that sends one byte a second never trips the read time-out of two
// seconds; the stream's deadline of three seconds ends the start all the same.
void TestStartUp::drippingServerCannotHoldTheStart()
{
    Desk d(Engine::Sqlite);
    // The script prints its port after listen(), so a connection made once the line is read will
    // succeed. It announces 16 bytes and sends one each second, which would take about 16 seconds
    // to complete.
    QProcess drip;
    drip.start(QStringLiteral("python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import socket,sys,time\n"
                               "s=socket.socket(); s.bind(('127.0.0.1',0)); s.listen(1)\n"
                               "print(s.getsockname()[1], flush=True)\n"
                               "c,_=s.accept(); c.recv(100)\n"
                               "c.send(bytes([16,0,0,0]))\n"
                               "for i in range(16):\n"
                               "    c.send(b'x'); time.sleep(1)\n")});
    QVERIFY(drip.waitForReadyRead(10000));
    const QString port = QString::fromLatin1(drip.readLine()).trimmed();
    // Naming the server skips discovery, so the start goes straight to the dripping port. TCPPORT
    // overrides the one that run() writes earlier in the file.
    d.confExtra = QStringLiteral("[存酒]\n指定服务器=1\n[Server]\n数据服务器IP=127.0.0.1\nTCPPORT=%1\n"
                                 "TcpTimeoutMs=2000\nStreamDeadlineMs=3000\n")
                      .arg(port);
    QVERIFY(!d.run());
    QVERIFY(!d.prompter.texts().isEmpty());
    // The message has to name the stream that ran out of time, here the site record.
    QVERIFY2(d.prompter.texts()[0].contains(QStringLiteral("STREAM_CLIENTINFO超时")),
             qPrintable(d.prompter.texts()[0]));
    // The script may still be sleeping between bytes; it is ended and waited for so that QProcess
    // is not destroyed with a running child.
    drip.kill();
    drip.waitForFinished();
}

void TestStartUp::theMemberCentreIsOpenedAtTheStart_data()
{
    QTest::addColumn<bool>("answers");
    QTest::newRow("the centre answers") << true;
    QTest::newRow("the centre does not answer") << false;
}

// A venue whose member cards are kept at the centre reads them, and the
// chain's other branches, from the first card swiped; a centre that does
// not answer stops nothing.
void TestStartUp::theMemberCentreIsOpenedAtTheStart()
{
    QFETCH(bool, answers);
    Desk d(Engine::Sqlite);
    QVERIFY2(d.db.isValid(), qPrintable(d.db.error()));
    TestDb centre(Engine::Sqlite);
    QVERIFY(centre.isValid());
    // SQLite can create a missing file but not a missing folder, so this path is sure to fail; a
    // missing file name alone might open as a new, empty database.
    const QString file = answers ? centre.settings().file : d.path(QStringLiteral("no/such/centre.db"));
    QVERIFY(d.db.insert(QStringLiteral("OK_SysPara"), {{{"SP_Name", "收银系统版本号"}, {"SP_Value", "620"}}}));
    // SI_VIPWithCenter=1 marks the cards as kept at the centre, and SI_CenterDB says where it is;
    // with the sqlite engine set below, that is a file path.
    QVERIFY(d.db.insert(QStringLiteral("Sys_SysInfo"),
                        {{{"SI_BranchNo", "01"}, {"SI_VIPWithCenter", 1}, {"SI_CenterDB", file}}}));
    d.confExtra = QStringLiteral("[CenterDatabase]\nEngine=sqlite\n");
    QVERIFY(d.startServer());
    // Must succeed in both rows; only whether acCenterDB is open may differ.
    QVERIFY(d.run());
    QCOMPARE(d.sys.acCenterDB().isOpen(), answers);
    // The step is said before the attempt, so it appears even when the centre does not answer.
    QVERIFY(d.steps.contains(QStringLiteral("正在连接会员中心…")));
}

QTEST_MAIN(TestStartUp)
#include "tst_startup.moc"
