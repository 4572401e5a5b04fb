// The PC/SC reader backend against the real daemon: Debian's pcscd with the
// vpcd virtual reader, and an M1 card of our own on vpcd's socket.
#include "devices/M1Driver.h"
#include "devices/PcscM1Driver.h"
#include "support/VirtualM1Card.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace sw;

namespace {

const QString kPcscd = QStringLiteral("/usr/sbin/pcscd");
const QString kVpcd = QStringLiteral("/usr/lib/pcsc/drivers/serial/libifdvpcd.so");
const QString kSocket = QStringLiteral("/run/pcscd/pcscd.comm");

bool portFree(quint16 port)
{
    QTcpServer probe;
    return probe.listen(QHostAddress::Any, port);
}

// vpcd opens two slots, on a port and the next one.
quint16 freePortPair()
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            continue;
        const quint16 port = probe.serverPort();
        probe.close();
        if (port < 65535 && portFree(port) && portFree(port + 1))
            return port;
    }
    return 0;
}

// A pcscd of the test's own, in the foreground, with vpcd on `port` or with
// no reader at all.
class Pcscd
{
public:
    explicit Pcscd(const QString &dir)
        : m_dir(dir)
    {
    }
    ~Pcscd() { stop(); }

    bool start(quint16 port)
    {
        const QString conf = m_dir + QStringLiteral("/reader.conf.d");
        QDir(conf).removeRecursively();
        QDir().mkpath(conf);
        if (port != 0) {
            QFile f(conf + QStringLiteral("/vpcd"));
            if (!f.open(QIODevice::WriteOnly))
                return false;
            f.write(QStringLiteral("FRIENDLYNAME \"Virtual PCD\"\nDEVICENAME /dev/null:0x%1\nLIBPATH %2\n"
                                   "CHANNELID 0x%1\n")
                        .arg(port, 0, 16)
                        .arg(kVpcd)
                        .toUtf8());
        }
        m_process.setProgram(kPcscd);
        m_process.setArguments({QStringLiteral("--foreground"), QStringLiteral("--config"), conf});
        m_process.setStandardOutputFile(m_dir + QStringLiteral("/pcscd.log"), QIODevice::Append);
        m_process.setStandardErrorFile(m_dir + QStringLiteral("/pcscd.log"), QIODevice::Append);
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return false;
        // Ready once its socket is there; vpcd's port opens in the same start.
        for (int i = 0; i < 100 && !QFile::exists(kSocket); ++i)
            QTest::qWait(50);
        QTest::qWait(300);
        return m_process.state() == QProcess::Running && QFile::exists(kSocket);
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }

    QString log() const
    {
        QFile f(m_dir + QStringLiteral("/pcscd.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll().right(2000)) : QString();
    }

private:
    QString m_dir;
    QProcess m_process;
};

// The card's number as the desk reads it from a reader of model 0.
QString cardOn(M1Driver &driver, qint32 handle)
{
    return ReadCardNo(driver, 0, handle);
}

} // namespace

class TestPcscd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cardsComeAndGo_data();
    void cardsComeAndGo();
    void readerMissing();
    void daemonStoppedAndBack();

private:
    QTemporaryDir m_dir;
    quint16 m_port = 0;
};

void TestPcscd::initTestCase()
{
    const bool ci = qEnvironmentVariableIsSet("CI");
    if (!QFile::exists(kPcscd) || !QFile::exists(kVpcd)) {
        if (ci)
            QFAIL("pcscd or vsmartcard-vpcd is not installed (scripts/install-deps)");
        QSKIP("pcscd or vsmartcard-vpcd is not installed");
    }
    // Another pcscd serving this machine would lose its socket to ours; the
    // files of one that died are only left over.
    QFile pidFile(QStringLiteral("/run/pcscd/pcscd.pid"));
    if (pidFile.open(QIODevice::ReadOnly)) {
        const QByteArray pid = pidFile.readAll().trimmed();
        QFile comm(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(pid)));
        if (!pid.isEmpty() && comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "pcscd") {
            if (ci)
                QFAIL("a pcscd is already running");
            QSKIP("a pcscd is already running on this machine");
        }
    }
    m_port = freePortPair();
    QVERIFY(m_port != 0);
}

// Each row is a night at the reader: cards put down ("+UID", LSB first as
// the reader sends it), taken away ("-"), and what the desk reads after each
// step ("" for no card).
void TestPcscd::cardsComeAndGo_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("read");
    QTest::newRow("present, then removed") << QStringList{QStringLiteral("+f0113c5a"), QStringLiteral("-")}
                                           << QStringList{QStringLiteral("1513886192"), QString()};
    QTest::newRow("swapped without a pause")
        << QStringList{QStringLiteral("+f0113c5a"), QStringLiteral("+01020304"), QStringLiteral("-")}
        << QStringList{QStringLiteral("1513886192"), QStringLiteral("0067305985"), QString()};
    QTest::newRow("a seven-byte UID reads its first four bytes")
        << QStringList{QStringLiteral("+04a1b2c3d4e580")} << QStringList{QStringLiteral("3283263748")};
    QTest::newRow("the same card again after removal")
        << QStringList{QStringLiteral("+f0113c5a"), QStringLiteral("-"), QStringLiteral("+f0113c5a")}
        << QStringList{QStringLiteral("1513886192"), QString(), QStringLiteral("1513886192")};
}

void TestPcscd::cardsComeAndGo()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, read);
    Pcscd daemon(m_dir.path());
    QVERIFY2(daemon.start(m_port), qPrintable(daemon.log()));
    PcscM1Driver driver;
    qint32 handle = 0;
    QVERIFY2(OpenCardReader(driver, 0, 0, &handle), qPrintable(daemon.log()));
    QCOMPARE(cardOn(driver, handle), QString());

    VirtualM1Card card;
    for (int i = 0; i < steps.size(); ++i) {
        if (steps[i] == QLatin1String("-"))
            card.remove();
        else
            QVERIFY2(card.insert(m_port, QByteArray::fromHex(steps[i].mid(1).toLatin1())), qPrintable(daemon.log()));
        QTRY_COMPARE_WITH_TIMEOUT(cardOn(driver, handle), read[i], 5000);
    }
}

void TestPcscd::readerMissing()
{
    Pcscd daemon(m_dir.path());
    QVERIFY2(daemon.start(0), qPrintable(daemon.log()));
    PcscM1Driver driver;
    qint32 handle = 0;
    QVERIFY(!OpenCardReader(driver, 0, 0, &handle));
    quint32 serial = 0;
    QCOMPARE(driver.check_card(handle, 0, &serial), qint16(1));
}

// The desk opens the reader once a session; a daemon restarted under it (an
// update, a reader plugged back in) must not leave it blind until the next
// login.
void TestPcscd::daemonStoppedAndBack()
{
    Pcscd daemon(m_dir.path());
    QVERIFY2(daemon.start(m_port), qPrintable(daemon.log()));
    PcscM1Driver driver;
    qint32 handle = 0;
    QVERIFY(OpenCardReader(driver, 0, 0, &handle));
    VirtualM1Card card;
    QVERIFY(card.insert(m_port, QByteArray::fromHex("f0113c5a")));
    QTRY_COMPARE_WITH_TIMEOUT(cardOn(driver, handle), QStringLiteral("1513886192"), 5000);

    daemon.stop();
    card.remove();
    QCOMPARE(cardOn(driver, handle), QString());
    QCOMPARE(cardOn(driver, handle), QString());
    PcscM1Driver fresh;
    QCOMPARE(fresh.open_reader(0, 0), -1);

    QVERIFY2(daemon.start(m_port), qPrintable(daemon.log()));
    QVERIFY(card.insert(m_port, QByteArray::fromHex("01020304")));
    QTRY_COMPARE_WITH_TIMEOUT(cardOn(driver, handle), QStringLiteral("0067305985"), 5000);
}

QTEST_GUILESS_MAIN(TestPcscd)
#include "tst_pcscd.moc"
