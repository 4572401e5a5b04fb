#include "support/MainServerProcess.h"

#include <QDeadlineTimer>
#include <QFile>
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

QTEST_GUILESS_MAIN(TestMainServer)
#include "tst_mainserver.moc"
