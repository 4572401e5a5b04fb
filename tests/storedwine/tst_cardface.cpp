/*
 * Tests how a stored-wine card's face is composed and printed, once against a driver that only
 * records calls and once against a simulated printer. The database tests fill a fresh database
 * with venue(), put a CardFace over it and a driver, then compare the code from print() with what
 * the driver received. Code 0 means printed, 5 a serial refused before the printer is touched, and
 * 2, 3, 6 and 7 name the printer step that failed. The last two tests leave CardFace out and drive
 * the simulated printer by text commands, first in this process and then from a separate one over
 * its socket.
 */
#include "devices/SimulatedCardPrinter.h"
#include "storedwine/CardFace.h"

#include "base/Gbk.h"

#include "support/TestDb.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace sw;
using namespace sw::test;

namespace {

// Records every call and fails the step it is told to.
class FakePrinter : public CardPrinterDriver
{
public:
    // Compared as a prefix, since recorded calls carry their arguments: "CardInOver" matches
    // "CardInOver 9 15". Left empty, no step fails.
    QString failing; // the operation that answers "not done"
    QStringList calls;
    QByteArray text;
    // Stays -1 until the text step is reached, which lets printerCalls() tell "no text sent" from
    // "text of length 0".
    qint32 length = -1;

    // Records the call before deciding its answer, so a failing step still shows up in calls. The
    // isEmpty() test is needed because every string starts with the empty string, and without it
    // an unset failing would fail each step.
    qint32 answer(const QString &call)
    {
        calls << call;
        return call.startsWith(failing) && !failing.isEmpty() ? 0 : kDone;
    }
    qint32 CommOpen(qint32 port, qint32 baud) override
    {
        // Opening and closing bypass answer(), so neither can be made to fail. The handle 9
        // differs from the ports used here, and its return in the later calls proves that the
        // opened handle is passed on.
        calls << QStringLiteral("CommOpen %1 %2").arg(port).arg(baud);
        return 9;
    }
    void CommClose(qint32 handle) override { calls << QStringLiteral("CommClose %1").arg(handle); }
    qint32 FirstTrackRead(qint32, char *, qint32, qint32) override { return answer(QStringLiteral("FirstTrackRead")); }
    qint32 CardInOver(qint32 h, qint32 w) override { return answer(QStringLiteral("CardInOver %1 %2").arg(h).arg(w)); }
    qint32 PrintBufferClear(qint32 h, qint32 w) override
    {
        return answer(QStringLiteral("PrintBufferClear %1 %2").arg(h).arg(w));
    }
    qint32 PrintCharacterDataSetting(qint32 h, qint32 mode, qint32 left, qint32 top, const char *t, qint32 n,
                                     qint32 w) override
    {
        // The pointer is the caller's buffer, so n bytes are copied here to outlive the call. The
        // text stays out of the recorded call and is compared separately.
        text = QByteArray(t, n);
        length = n;
        return answer(
            QStringLiteral("PrintCharacterDataSetting %1 %2 %3 %4 %5").arg(h).arg(mode).arg(left).arg(top).arg(w));
    }
    qint32 ErasePrintDischarge(qint32 h, qint32 a, qint32 b, qint32 c, qint32 w) override
    {
        return answer(QStringLiteral("ErasePrintDischarge %1 %2 %3 %4 %5").arg(h).arg(a).arg(b).arg(c).arg(w));
    }
    qint32 Dischange(qint32 h, qint32 m, qint32 w) override
    {
        return answer(QStringLiteral("Dischange %1 %2 %3").arg(h).arg(m).arg(w));
    }
};

// Card 0000010 with a whole and an opened line; card 0000011 without any;
// serial S-OLD on a written-off card not yet retrieved, S-DONE on a
// retrieved one, S-PREV on the card 0000010 continues.
bool venue(TestDb &db)
{
    auto card = [](const char *no, const char *serial, int resumed) {
        return Params{
            {"SWM_No", no}, {"SWM_GuestName", "孙先生"}, {"SWM_StoreCardID", serial}, {"SWM_Resumed", resumed}};
    };
    // Both lines go on card 0000010. They carry only a food number, so the names expected on the
    // face have to come from the Food rows inserted below.
    auto line = [](const char *no, const char *food, int opened, int bottles, double rest) {
        return Params{{"SW_No", no},
                      {"SWM_No", "0000010"},
                      {"FD_No", food},
                      {"SW_OpenedFlag", opened},
                      {"SW_Quantity", bottles},
                      {"SW_SpareQuantity", rest},
                      {"SW_StoreDate", "2026-12-13"},
                      {"SW_EndDate", "2027-03-13"}};
    };
    QList<Params> cards{card("0000001", "S-OLD", 0), card("0000002", "S-DONE", 1), card("0000009", "S-PREV", 0),
                        card("0000010", "S-OWN", 0), card("0000011", "", 0)};
    // Written off but with SWM_Resumed 0, card 0000001 still blocks S-OLD. The flag is set by
    // position, so this card must stay first in the list.
    cards[0].insert("SWM_IfWriteOff", 1);
    // The inserts stop at the first that fails, and the callers' QVERIFY(venue(db)) then ends the
    // test before it works on half the data.
    return db.insert(QStringLiteral("Food"),
                     {{{"FD_No", "10001"}, {"FD_Name", "芝华士12年"}}, {{"FD_No", "20002"}, {"FD_Name", "拉菲传奇"}}})
        && db.insert(QStringLiteral("StoredWineMain"), cards)
        && db.insert(QStringLiteral("StoredWine"),
                     {line("0000101", "10001", 0, 3, 0), line("0000102", "20002", 1, 0, 0.5)});
}

// The values follow the member order of CardFace::Card: number, guest, mobile, previous card,
// serial, table. QLatin1String limits the char arguments to Latin-1; Chinese text needs
// QStringLiteral as used for the guest.
CardFace::Card cardOf(const char *no, const char *serial, const char *previous = "")
{
    return {QLatin1String(no),       QStringLiteral("孙先生"), QStringLiteral("13900000001"),
            QLatin1String(previous), QLatin1String(serial),    QStringLiteral("V01")};
}

} // namespace

// Tests whose data come from the engine rows run once per database engine. printerCalls() picks
// SQLite itself, so its table varies only the failing step.
class TestCardFace : public QObject
{
    Q_OBJECT

private slots:
    void faceText_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void faceText();
    void freeCard_data();
    void freeCard();
    void printerCalls_data();
    void printerCalls();
    void simulatedPrinter_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void simulatedPrinter();
    void socketCommands();
    void storewinectlReachesARunningPrinter();
};

// Line by line as the card shows it; an opened half bottle prints 50%; a
// card without lines prints the dates empty.
void TestCardFace::faceText()
{
    SW_ENGINE_DB(db);
    QVERIFY(venue(db));
    FakePrinter printer;
    CardFace face(db.db(), printer, {});
    const QStringList lines = face.faceText(cardOf("0000010", "S-OWN")).split(QStringLiteral("\r\n"));
    // Each drink has an empty line before and after it, which makes two between neighbours.
    // split() keeps empty parts, so a missing or extra blank line fails here, as would a line
    // break after the last line.
    QCOMPARE(lines,
             (QStringList{"单号:0000010", "贵宾:孙先生", "手机:13900000001", "台号:V01", "", "酒名:芝华士12年",
                          "存量:3", "", "", "酒名:拉菲传奇", "存量:50%", "", "日期:2026-12-13", "到期:2027-03-13", "",
                          "该卡不记名不挂失", "请妥善保管"}));
    // The serial S-NEW is in no row of the fixture, and the face is composed all the same. mid(3)
    // skips number, guest and mobile; without drinks the date follows the table directly, with no
    // blank line between.
    const QStringList empty = face.faceText(cardOf("0000011", "S-NEW")).split(QStringLiteral("\r\n"));
    QCOMPARE(empty.mid(3), (QStringList{"台号:V01", "日期:", "到期:", "", "该卡不记名不挂失", "请妥善保管"}));
}

void TestCardFace::freeCard_data()
{
    addEngineColumn();
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("previous");
    QTest::addColumn<int>("result");
    // Each case is repeated for each engine, with the engine name in the row's title so that a
    // failure shows which database it came from.
    for (Engine e : testEngines()) {
        const QByteArray n = engineName(e).toLatin1();
        QTest::addRow("%s written off, not retrieved", n.constData()) << e << "0000011"
                                                                      << "S-OLD"
                                                                      << "" << 5;
        QTest::addRow("%s retrieved card", n.constData()) << e << "0000011"
                                                          << "S-DONE"
                                                          << "" << 0;
        QTest::addRow("%s its own serial", n.constData()) << e << "0000010"
                                                          << "S-OWN"
                                                          << "" << 0;
        QTest::addRow("%s the continued card's", n.constData()) << e << "0000010"
                                                                << "S-PREV"
                                                                << "0000009" << 0;
        // Naming a previous card frees only that card's serial. Here 0000009 is continued, but
        // S-OLD belongs to 0000001, so the answer is still 5.
        QTest::addRow("%s another card's, continuing", n.constData()) << e << "0000010"
                                                                      << "S-OLD"
                                                                      << "0000009" << 5;
        QTest::addRow("%s unknown serial", n.constData()) << e << "0000011"
                                                          << "S-NEW"
                                                          << "" << 0;
    }
}

// A refused serial leaves the printer untouched.
void TestCardFace::freeCard()
{
    SW_ENGINE_DB(db);
    QFETCH(QString, card);
    QFETCH(QString, serial);
    QFETCH(QString, previous);
    QFETCH(int, result);
    QVERIFY(venue(db));
    FakePrinter printer;
    CardFace face(db.db(), printer, {});
    QCOMPARE(face.print({card, QStringLiteral("孙先生"), {}, previous, serial, {}}), result);
    // Checks both directions: with result 5 nothing was called, not even CommOpen, and with result
    // 0 the printer really was used.
    QCOMPARE(printer.calls.isEmpty(), result == 5);
}

void TestCardFace::printerCalls_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("calls");
    // The 9 after each name is the handle FakePrinter returned from CommOpen. The port 7, the
    // speed 9600 and the offsets 12 and 34 come from the settings in printerCalls(), all different
    // so that swapped arguments would show.
    const QString open = QStringLiteral("CommOpen 7 9600"), close = QStringLiteral("CommClose 9");
    const QString in = QStringLiteral("CardInOver 9 15"), clear = QStringLiteral("PrintBufferClear 9 15");
    const QString text = QStringLiteral("PrintCharacterDataSetting 9 0 12 34 15");
    const QString finish = QStringLiteral("ErasePrintDischarge 9 1 1 1 15");
    QTest::newRow("printed") << "" << 0 << QStringList{open, in, clear, text, finish, close};
    QTest::newRow("not taken in") << "CardInOver" << 2 << QStringList{open, in, close};
    // The failures do not unwind alike. When the buffer is not cleared, the text is skipped but
    // ErasePrintDischarge still runs and the result stays 3; when the text is refused,
    // ErasePrintDischarge is left out and only the close follows.
    QTest::newRow("buffer not cleared") << "PrintBufferClear" << 3 << QStringList{open, in, clear, finish, close};
    QTest::newRow("text refused") << "PrintCharacterDataSetting" << 6 << QStringList{open, in, clear, text, close};
    QTest::newRow("print failed") << "ErasePrintDischarge" << 7 << QStringList{open, in, clear, text, finish, close};
}

// The calls in their order with the configured port and offsets; the port
// is closed whatever fails; the text goes as GBK with its byte length.
void TestCardFace::printerCalls()
{
    QFETCH(QString, failing);
    QFETCH(int, result);
    QFETCH(QStringList, calls);
    TestDb db(Engine::Sqlite);
    QVERIFY(venue(db));
    FakePrinter printer;
    printer.failing = failing;
    CardFace face(db.db(), printer, {7, 9600, 12, 34});
    QCOMPARE(face.print(cardOf("0000010", "S-OWN")), result);
    QCOMPARE(printer.calls, calls);
    // The rows that fail at CardInOver or PrintBufferClear never send text, so there is nothing to
    // compare for them.
    if (printer.length >= 0) {
        QCOMPARE(printer.text, toGbk(face.faceText(cardOf("0000010", "S-OWN"))));
        QCOMPARE(printer.length, int(printer.text.size()));
        // A Chinese character is one QString unit but two GBK bytes: "单号:0000010" has 10 units and
        // 12 bytes. Passing the character count as the length would cut the text short.
        QVERIFY(printer.length > face.faceText(cardOf("0000010", "S-OWN")).size()); // bytes, not characters
    }
}

// Through the simulated printer: the card takes the face and comes out; a
// second print erases the first face; the face can be looked at as PNG.
void TestCardFace::simulatedPrinter()
{
    SW_ENGINE_DB(db);
    QVERIFY(venue(db));
    // The process id in the name keeps test programs running at the same time apart.
    SimulatedCardPrinter printer(
        QStringLiteral("storewine-cardprinter-test-%1").arg(QCoreApplication::applicationPid()));
    CardFace face(db.db(), printer, {});
    QString error;
    QCOMPARE(face.print(cardOf("0000010", "S-OWN")), 2); // no card in the printer
    QVERIFY(ReadCardSerial(printer, {}, &error).isEmpty());
    QCOMPARE(error, QStringLiteral("读序列号失败!"));
    QVERIFY(printer.insertCard(QStringLiteral("S-OWN")));
    QCOMPARE(ReadCardSerial(printer, {}, &error), QStringLiteral("S-OWN"));
    QCOMPARE(face.print(cardOf("0000010", "S-OWN")), 0);
    QVERIFY(printer.cardInside().isEmpty());
    // The face is sent with CRLF and read back from the simulated printer with plain LF, so the
    // expected text is converted before comparing.
    QCOMPARE(printer.face(QStringLiteral("S-OWN")),
             face.faceText(cardOf("0000010", "S-OWN")).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    QCOMPARE(printer.opened(), 0);
    const QImage picture = printer.faceImage(QStringLiteral("S-OWN"));
    QCOMPARE(picture.size(), QSize(1011, 638));
    int inked = 0; // the text, not only the card's outline
    // Samples every second pixel of an area inset from the edges, 280 rows by 425 columns or
    // 119000 points. Each one darker than mid-grey adds 1, so the limit of 2000 asks for under 2%
    // ink: enough to prove text, with room for font differences.
    for (int y = 40; y < 600; y += 2)
        for (int x = 50; x < 900; x += 2)
            inked += picture.pixelColor(x, y).lightness() < 128;
    QVERIFY2(inked > 2000, qPrintable(QString::number(inked)));
    // Printing has put the card out, so it must go in again before it can be erased. Its face is
    // kept under the serial in between.
    QVERIFY(printer.insertCard(QStringLiteral("S-OWN")));
    QVERIFY(EraseCardFace(printer, {}, &error));
    QCOMPARE(printer.face(QStringLiteral("S-OWN")), QString());
    QCOMPARE(printer.cardInside(), QStringLiteral("S-OWN")); // erased, still in
    QVERIFY(EjectCard(printer, {}, &error));
    // The first eject emptied the printer, so the second must fail and give its reason in error.
    QVERIFY(!EjectCard(printer, {}, &error));
    QCOMPARE(error, QStringLiteral("出卡失败!"));
}

// What storewinectl sends: insert, show as JSON, png, eject, and the errors.
void TestCardFace::socketCommands()
{
    // listen() is not called: handleCommand() is asked directly, and the socket name plays no
    // part.
    SimulatedCardPrinter printer(QStringLiteral("unused"));
    QCOMPARE(printer.handleCommand("show"), QByteArray("error: no card has been in the printer"));
    // A second argument makes the whole line an unknown command, while a single argument with a
    // forbidden character is reported as a bad serial number.
    QCOMPARE(printer.handleCommand("insert 12 34"), QByteArray("error: unknown command"));
    QCOMPARE(printer.handleCommand("insert ../x"),
             QByteArray("error: a serial number is 1 to 32 letters, digits, - or _"));
    QCOMPARE(printer.handleCommand("insert A1B2"), QByteArray("ok"));
    QVERIFY(printer.handleCommand("insert C3").startsWith("error: a card is already in the printer"));
    const QByteArray shown = printer.handleCommand("show");
    QVERIFY(shown.startsWith("ok "));
    // Skips the three characters "ok " in front of the JSON.
    const QJsonObject card = QJsonDocument::fromJson(shown.mid(3)).object();
    QCOMPARE(card.value(QStringLiteral("serial")).toString(), QStringLiteral("A1B2"));
    QCOMPARE(card.value(QStringLiteral("inside")).toBool(), true);
    QTemporaryDir dir;
    QCOMPARE(printer.handleCommand("png " + dir.filePath(QStringLiteral("face.png")).toUtf8()), QByteArray("ok"));
    QVERIFY(!QImage(dir.filePath(QStringLiteral("face.png"))).isNull());
    QCOMPARE(printer.handleCommand("eject"), QByteArray("ok"));
    QCOMPARE(printer.handleCommand("eject"), QByteArray("error: no card in the printer"));
}

// The operator's commands, from another process, against a printer running
// in this one: a card goes in, the desk reads its serial, the face shows as
// text and as a picture, the card comes out.
void TestCardFace::storewinectlReachesARunningPrinter()
{
    const QString socket = QStringLiteral("storewine-test-cardprinter-%1").arg(QCoreApplication::applicationPid());
    SimulatedCardPrinter printer(socket);
    QVERIFY(printer.listen());
    // STOREWINE_BIN_DIR must name the directory that holds tools/storewinectl.
    const QString ctl = QDir(qEnvironmentVariable("STOREWINE_BIN_DIR")).filePath(QStringLiteral("tools/storewinectl"));
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("sysconf.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Devices]\nCardPrinterSocket=" + socket.toUtf8() + "\n");
    // Closing flushes the settings to disk before the other process reads them.
    ini.close();
    QString out;
    // Runs one card command and returns its exit code, or -1 if it is still running after ten
    // seconds. Standard output and then standard error go to out, which each call overwrites.
    auto card = [&](const QStringList &args) -> int {
        QProcess p;
        p.start(ctl, QStringList{QStringLiteral("--config"), ini.fileName(), QStringLiteral("card")} + args);
        // The printer answers from this process's event loop.
        QDeadlineTimer deadline(10000);
        while (p.state() != QProcess::NotRunning && !deadline.hasExpired())
            QTest::qWait(20);
        // A Windows program's lines end in CRLF.
        out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())
                  .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return p.state() == QProcess::NotRunning ? p.exitCode() : -1;
    };
    QCOMPARE(card({QStringLiteral("insert"), QStringLiteral("A0F3")}), 0);
    QString error;
    QCOMPARE(ReadCardSerial(printer, {}, &error), QStringLiteral("A0F3"));
    // The face is written through the driver calls themselves, so this test needs no database.
    const QByteArray face = toGbk(QStringLiteral("单号:0000010\r\n贵宾:孙先生"));
    const qint32 h = printer.CommOpen(0, 0);
    QCOMPARE(printer.PrintCharacterDataSetting(h, 0, 0, 0, face.constData(), qint32(face.size()), 15), 32);
    // The last flag is 0 here, where CardFace passes 1, and the card stays inside: the show
    // command below still reports it in the printer.
    QCOMPARE(printer.ErasePrintDischarge(h, 1, 1, 0, 15), 32);
    printer.CommClose(h);
    const QString png = dir.filePath(QStringLiteral("face.png"));
    QCOMPARE(card({QStringLiteral("show"), QStringLiteral("--png"), png}), 0);
    QVERIFY2(out.contains(QStringLiteral("序列号: A0F3 (在打印机内)\n单号:0000010\n贵宾:孙先生")), qPrintable(out));
    QVERIFY(!QImage(png).isNull());
    QCOMPARE(card({QStringLiteral("eject")}), 0);
    QVERIFY(printer.cardInside().isEmpty());
    QCOMPARE(card({QStringLiteral("eject")}), 1);
    QVERIFY2(out.contains(QStringLiteral("模拟可视卡打印机里没有卡")), qPrintable(out));
}

// The face is drawn as text on an image, which needs a GUI application object and not just a core
// one.
QTEST_MAIN(TestCardFace)
#include "tst_cardface.moc"
