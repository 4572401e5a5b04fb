/*
 * Checks the functions that open a card reader, read a card and beep, by running them on a driver
 * that records its calls and comparing those calls for different reader models. Card numbers are
 * checked both ways, serial to text and text to serial, and the PC/SC answer parser is checked on
 * raw bytes. The last test uses no recorder: it opens a simulated reader in this process and
 * starts the command line tool as a second process to put a card on it and take it off. That test
 * finds the tool through STOREWINE_BIN_DIR.
 */
#include "devices/M1Driver.h"
#include "devices/PcscM1Driver.h"
#include "devices/SimulatedM1Driver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace sw;

namespace {

// Records every call; answers as a reader of the given speed would.
class FakeDriver : public M1Driver
{
public:
    qint32 answeringBaud = 57600; // the speed the reader really runs at
    quint32 serial = 0;
    bool card = false;
    QStringList calls;

    qint32 open_reader(qint16 port, qint32 baud) override
    {
        calls << QStringLiteral("open_reader %1 %2").arg(port).arg(baud);
        return baud == answeringBaud ? 7 : 3; // a handle either way; only the right speed answers
    }
    qint16 check_card(qint32 handle, quint8, quint32 *s) override
    {
        calls << QStringLiteral("check_card %1").arg(handle);
        // Returns before writing, so without a card the caller's serial keeps its old value.
        if (!card)
            return 1;
        *s = serial;
        return 0;
    }
    qint16 cmd_beep(qint32 handle, quint16 duration, quint8 times) override
    {
        calls << QStringLiteral("cmd_beep %1 %2 %3").arg(handle).arg(duration).arg(times);
        // Handle 3, given for a wrong speed, is refused here; for model 2 that failed beep is what
        // leads to a second open.
        return handle == 7 ? 0 : 1;
    }
    qint32 rf_init(qint16 port, qint32 baud) override
    {
        calls << QStringLiteral("rf_init %1 %2").arg(port).arg(baud);
        // A value open_reader never gives, so the open test can tell which call the handle came
        // from.
        return 9;
    }
    qint16 rf_card(qint32 handle, quint8, quint32 *s) override
    {
        calls << QStringLiteral("rf_card %1").arg(handle);
        if (!card)
            return 1;
        *s = serial;
        return 0;
    }
    qint16 rf_beep(qint32 handle, quint16 duration) override
    {
        calls << QStringLiteral("rf_beep %1 %2").arg(handle).arg(duration);
        return 0;
    }
};

} // namespace

class TestM1Reader : public QObject
{
    Q_OBJECT

private slots:
    void open_data();
    void open();
    void cardNumbers_data();
    void cardNumbers();
    void noCardReadsEmptyAndNeverBeeps();
    void beepByModel();
    void pcscUid_data();
    void pcscUid();
    void swipeReachesARunningReader();
};

void TestM1Reader::open_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("answeringBaud");
    QTest::addColumn<int>("handle");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("model 0") << 0 << 57600 << 7 << QStringList{"open_reader 2 57600"};
    QTest::newRow("model 1") << 1 << 57600 << 9 << QStringList{"rf_init 2 115200"};
    QTest::newRow("model 2 answers at 19200: first handle kept")
        << 2 << 19200 << 7 << QStringList{"open_reader 2 19200", "cmd_beep 7 10 1"};
    // The reader runs at 57600, so the open at 19200 gives handle 3, the beep on 3 returns 1, and
    // the open at 57600 gives 7.
    QTest::newRow("model 2 silent at 19200: reopened at 57600")
        << 2 << 57600 << 7 << QStringList{"open_reader 2 19200", "cmd_beep 3 10 1", "open_reader 2 57600"};
    // An unknown model must not touch the driver, and must still set the handle to 0.
    QTest::newRow("unknown model") << 5 << 57600 << 0 << QStringList{};
}

void TestM1Reader::open()
{
    QFETCH(int, model);
    QFETCH(int, answeringBaud);
    QFETCH(int, handle);
    QFETCH(QStringList, calls);
    FakeDriver d;
    d.answeringBaud = answeringBaud;
    // Starts at -1 so that the unknown model's expected 0 proves the handle was written.
    qint32 h = -1;
    QCOMPARE(OpenCardReader(d, model, 2, &h), handle > 0);
    QCOMPARE(h, handle);
    QCOMPARE(d.calls, calls);
}

void TestM1Reader::cardNumbers_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<quint32>("serial");
    QTest::addColumn<QString>("number");
    // The largest quint32 has ten digits, so padding to ten gives each serial the same width.
    QTest::newRow("padded") << 0 << quint32(42) << "0000000042";
    QTest::newRow("seven digits") << 2 << quint32(1234567) << "0001234567";
    QTest::newRow("largest, unpadded") << 1 << quint32(4294967295u) << "4294967295";
    // Serial 0 is still a card and reads as ten zeros, unlike the empty text for no card.
    QTest::newRow("zero") << 0 << quint32(0) << "0000000000";
}

void TestM1Reader::cardNumbers()
{
    QFETCH(int, model);
    QFETCH(quint32, serial);
    QFETCH(QString, number);
    FakeDriver d;
    d.card = true;
    d.serial = serial;
    QCOMPARE(ReadCardNo(d, model, 7), number);
    QCOMPARE(d.calls.first().startsWith(model == 1 ? QStringLiteral("rf_card") : QStringLiteral("check_card")), true);
    // No row uses serial 1, so a serialOf that succeeds without writing fails here, also in the
    // zero row.
    quint32 back = 1;
    QVERIFY(serialOf(number, &back));
    QCOMPARE(back, serial);
}

void TestM1Reader::noCardReadsEmptyAndNeverBeeps()
{
    FakeDriver d;
    for (int i = 0; i < 3; ++i)
        QCOMPARE(ReadCardNo(d, 0, 7), QString());
    for (const QString &call : d.calls)
        QVERIFY(!call.contains(QLatin1String("beep")));
    quint32 s = 0;
    // One above the largest quint32: it must be refused, not wrapped round to 0.
    QVERIFY(!serialOf(QStringLiteral("4294967296"), &s));
    QVERIFY(!serialOf(QStringLiteral("12a"), &s));
    QVERIFY(!serialOf(QString(), &s));
}

void TestM1Reader::beepByModel()
{
    FakeDriver d;
    ReaderBeep(d, 0, 7);
    ReaderBeep(d, 1, 9);
    ReaderBeep(d, 2, 7);
    // Models 0 and 2 share cmd_beep with a duration of 30, where the probe on opening model 2 uses
    // 10; rf_beep takes no count.
    QCOMPARE(d.calls, (QStringList{"cmd_beep 7 30 1", "rf_beep 9 30", "cmd_beep 7 30 1"}));
}

void TestM1Reader::pcscUid_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<quint32>("serial");
    // The last two bytes are the status, 9000 for success. The UID before it is read lowest byte
    // first, so 2A 00 00 00 is 42.
    QTest::newRow("four-byte uid") << QByteArray::fromHex("2A000000"
                                                          "9000")
                                   << true << quint32(42);
    // 04 11 22 33 gives 0x33221104; 44 55 66 are ignored.
    QTest::newRow("seven-byte uid: first four") << QByteArray::fromHex("04112233445566"
                                                                       "9000")
                                                << true << quint32(0x33221104);
    QTest::newRow("failure status") << QByteArray::fromHex("6A81") << false << quint32(0);
    // The status is good, but only 01 02 come before it, and a serial needs four bytes.
    QTest::newRow("too short") << QByteArray::fromHex("01029000") << false << quint32(0);
}

void TestM1Reader::pcscUid()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, ok);
    QFETCH(quint32, serial);
    quint32 s = 0;
    QCOMPARE(PcscM1Driver::serialFromUid(answer, &s), ok);
    if (ok)
        QCOMPARE(s, serial);
}

void TestM1Reader::swipeReachesARunningReader()
{
    // The process id keeps test runs going on at the same time from sharing a socket name.
    const QString socket = QStringLiteral("storewine-test-reader-%1").arg(QCoreApplication::applicationPid());
    SimulatedM1Driver reader(socket);
    qint32 handle = 0;
    QVERIFY(OpenCardReader(reader, 0, 0, &handle));
    QCOMPARE(ReadCardNo(reader, 0, handle), QString());

    const QString ctl = QDir(qEnvironmentVariable("STOREWINE_BIN_DIR")).filePath(QStringLiteral("tools/storewinectl"));
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("sysconf.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Devices]\nReaderSocket=" + socket.toUtf8() + "\n");
    ini.close();
    QString said;
    // Runs the tool, leaves its output in said and returns its exit code, or -1 if it is still
    // running after 10 seconds. It polls with qWait because a blocking wait would stop the event
    // loop the reader answers from.
    auto swipe = [&](const QString &arg) -> int {
        QProcess p;
        p.start(ctl, {QStringLiteral("--config"), ini.fileName(), QStringLiteral("swipe"), arg});
        // The reader answers from this process's event loop.
        QDeadlineTimer deadline(10000);
        while (p.state() != QProcess::NotRunning && !deadline.hasExpired())
            QTest::qWait(20);
        said = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        return p.state() == QProcess::NotRunning ? p.exitCode() : -1;
    };
    QCOMPARE(swipe(QStringLiteral("1234567")), 0);
    QCOMPARE(said, QStringLiteral("已把卡0001234567放在模拟读卡器上(取走: swipe --remove)"));
    QCOMPARE(ReadCardNo(reader, 0, handle), QStringLiteral("0001234567"));
    QCOMPARE(ReadCardNo(reader, 2, handle), QStringLiteral("0001234567")); // stays until removed
    QCOMPARE(swipe(QStringLiteral("--remove")), 0);
    QCOMPARE(said, QStringLiteral("已从模拟读卡器上取走卡"));
    QCOMPARE(ReadCardNo(reader, 0, handle), QString());
    // Eleven digits are more than a quint32 can hold, so the tool must report failure.
    QCOMPARE(swipe(QStringLiteral("12345678901")), 1);
}

QTEST_GUILESS_MAIN(TestM1Reader)
#include "tst_m1reader.moc"
