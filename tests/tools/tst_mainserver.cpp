#include "support/MainServerProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace sw::test;

namespace {

// Resident memory of a process in KiB, from /proc.
qint64 residentKiB(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression rss(QStringLiteral("VmRSS:\\s+(\\d+) kB"));
    return rss.match(QString::fromLatin1(f.readAll())).captured(1).toLongLong();
}

} // namespace

// The reference server faces whatever connects to it: it must stay small
// and keep its log short.
class TestMainServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void clientThatNeverReads();
    void onlyAnEmptyLineAcknowledges();
    void idleConnectionIsClosed();
    void siteFileIsChecked_data();
    void siteFileIsChecked();

private:
    bool connectTo(QTcpSocket &socket);
    QTemporaryDir m_dir;
    MainServerProcess m_server;
};

void TestMainServer::initTestCase()
{
    QFile logo(m_dir.filePath(QStringLiteral("big.bmp")));
    QVERIFY(logo.open(QIODevice::WriteOnly));
    logo.write(QByteArray(500000, 'L'));
    logo.close();
    QFile site(m_dir.filePath(QStringLiteral("site.ini")));
    QVERIFY(site.open(QIODevice::WriteOnly));
    site.write("[Site]\nTitle=T\nBigLogo=big.bmp\n");
    site.close();
    QString error;
    QVERIFY2(m_server.start({QStringLiteral("--site"), site.fileName()}, &error), qPrintable(error));
}

bool TestMainServer::connectTo(QTcpSocket &socket)
{
    socket.connectToHost(QStringLiteral("127.0.0.1"), m_server.tcpPort());
    return socket.waitForConnected(5000);
}

// Requests and acknowledgements as fast as the socket takes them, nothing
// read back, for three seconds: tens of megabytes of replies are asked for.
void TestMainServer::clientThatNeverReads()
{
    const qint64 before = residentKiB(m_server.pid());
    QVERIFY(before > 0);
    QTcpSocket flood;
    QVERIFY(connectTo(flood));
    const QByteArray burst
        = QByteArray("STREAM_COMPANY_BIGLOGO\r\n").append(QByteArray("\r\n").repeated(30)).repeated(200);
    qint64 offered = 0;
    QDeadlineTimer deadline(3000);
    while (!deadline.hasExpired()) {
        if (flood.bytesToWrite() < 1024 * 1024) {
            flood.write(burst);
            offered += burst.size();
        }
        flood.waitForBytesWritten(50);
    }
    const qint64 after = residentKiB(m_server.pid());
#ifndef STOREWINE_SANITIZED
    // AddressSanitizer's allocator holds freed memory back on purpose, so the
    // bound holds for the real allocator only.
    QVERIFY2(after - before < 32 * 1024,
             qPrintable(QStringLiteral("grew from %1 KiB to %2 KiB").arg(before).arg(after)));
#else
    Q_UNUSED(after);
#endif
    const QString log = m_server.output();
    QVERIFY2(log.size() < 64 * 1024, qPrintable(QStringLiteral("log of %1 bytes").arg(log.size())));
    flood.abort();
    QVERIFY(offered > 0);
}

void TestMainServer::onlyAnEmptyLineAcknowledges()
{
    QTcpSocket s;
    QVERIFY(connectTo(s));
    s.write("STREAM_COMPANY_BIGLOGO\r\n");
    QDeadlineTimer deadline(5000);
    while (s.bytesAvailable() < 4 + 20481 && s.waitForReadyRead(deadline.remainingTime())) { }
    QCOMPARE(s.read(4), QByteArray("\x20\xA1\x07\x00", 4)); // 500000, little-endian
    s.readAll();
    s.write("STREAM_CLIENTINFO\r\n"); // not an acknowledgement
    // Closed at once (the idle time-out here is a minute).
    QVERIFY(s.state() == QAbstractSocket::UnconnectedState || s.waitForDisconnected(5000));
}

void TestMainServer::idleConnectionIsClosed()
{
    MainServerProcess server;
    QString error;
    QVERIFY2(server.start({QStringLiteral("--idle-timeout"), QStringLiteral("500")}, &error), qPrintable(error));
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), server.tcpPort());
    QVERIFY(s.waitForConnected(5000));
    QVERIFY(s.waitForDisconnected(10000));
}

void TestMainServer::siteFileIsChecked_data()
{
    QTest::addColumn<QByteArray>("site");
    QTest::addColumn<QString>("said"); // empty: the server starts
    QTest::newRow("a cipher") << QByteArray("DbPasswordCipher=0A1b2C3d\n") << QString();
    QTest::newRow("a cipher that is not hex")
        << QByteArray("DbPasswordCipher=secret\n") << QStringLiteral("[Site] DbPasswordCipher is not a cipher");
    QTest::newRow("half a byte of cipher")
        << QByteArray("DbPasswordCipher=0A1\n") << QStringLiteral("[Site] DbPasswordCipher is not a cipher");
    QTest::newRow("a logo that is a device")
        << QByteArray("BigLogo=/dev/zero\n") << QStringLiteral("[Site] BigLogo=/dev/zero: not a regular file");
    QTest::newRow("a logo that is a folder")
        << QByteArray("SmallLogo=/tmp\n") << QStringLiteral("[Site] SmallLogo=/tmp: not a regular file");
    QTest::newRow("a logo of 5 MiB") << QByteArray("LoginImage=huge.bmp\n")
                                     << QStringLiteral("huge.bmp: 5242880 bytes, more than the 4194304");
    QTest::newRow("a logo that is not there")
        << QByteArray("UserLogo=gone.bmp\n") << QStringLiteral("gone.bmp: no such file");
}

// A bad site file is said with the file, the key and why, and the server
// does not start; before, a cipher that was none went to every desk and a
// device was read without end.
void TestMainServer::siteFileIsChecked()
{
    QFETCH(QByteArray, site);
    QFETCH(QString, said);
    QTemporaryDir dir;
    QFile huge(dir.filePath(QStringLiteral("huge.bmp")));
    QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(5 * 1024 * 1024));
    huge.close();
    QFile file(dir.filePath(QStringLiteral("site.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Site]\nTitle=T\n" + site);
    file.close();
    QProcess server;
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start(MainServerProcess::program(),
                 {QStringLiteral("--site"), file.fileName(), QStringLiteral("--udp-port"), QStringLiteral("0"),
                  QStringLiteral("--tcp-port"), QStringLiteral("0")});
    QVERIFY(server.waitForStarted(5000));
    if (said.isEmpty()) {
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT((out += server.readAll()).contains("listening on"), 10000);
        server.kill();
        server.waitForFinished(5000);
        return;
    }
    QVERIFY2(server.waitForFinished(10000), "the server did not stop on a bad site file");
    QCOMPARE(server.exitCode(), 1);
    const QString out = QString::fromUtf8(server.readAll());
    QVERIFY2(out.contains(file.fileName()) && out.contains(said), qPrintable(out));
}

QTEST_GUILESS_MAIN(TestMainServer)
#include "tst_mainserver.moc"
