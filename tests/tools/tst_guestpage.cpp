// The page behind a slip's QR code, served by the reference main server:
// the right token shows the card's bottles, any other token gets 404; the
// page is looked at in headless Chromium as a guest's phone would.
#include "base/CodecKeys.h"
#include "base/Codecs.h"
#include "base/GuestToken.h"

#include "support/ChainFixture.h"
#include "support/MainServerProcess.h"
#include "support/Screenshot.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <memory>
#include <vector>

using namespace sw;
using namespace sw::test;

namespace {

// The servers read this secret encrypted from their ini files, while the tests sign tokens with it
// in clear. Both must stay the same, or the good tokens below would get 404.
const QByteArray kSecret("venue-guest-secret-1");

// A status of 0 means that no HTTP answer came, because the attribute is then an invalid QVariant
// and its toInt() gives 0.
struct Reply
{
    int status = 0;
    QString body;
};

// Blocks in a local event loop until the reply finishes or ten seconds pass, so a server that
// hangs fails the caller's status check and doesn't stall the run. The manager is new on each
// call, so no kept-alive connection carries over from one request to the next.
Reply get(const QUrl &url)
{
    QNetworkAccessManager net;
    QNetworkReply *r = net.get(QNetworkRequest(url));
    QEventLoop loop;
    QObject::connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    Reply out{r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), QString::fromUtf8(r->readAll())};
    delete r;
    return out;
}

// Sends raw bytes on a fresh connection and reads until the server closes it
// or the wait runs out.
QByteArray exchange(quint16 port, const QByteArray &request, bool *closed = nullptr, int waitMs = 5000)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return {};
    socket.write(request);
    // The result is left unchecked: a server may refuse a long request, such as the 1 MiB header,
    // before it has taken the whole of it, and its answer still counts.
    socket.waitForBytesWritten(5000);
    QByteArray answer;
    QElapsedTimer timer;
    timer.start();
    // Waiting in steps of 100 ms lets the socket notice the server's close soon after it happens.
    // A connection the server keeps open costs the full waitMs and is reported as not closed.
    while (socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < waitMs) {
        socket.waitForReadyRead(100);
        answer += socket.readAll();
    }
    // Bytes that came together with the close are still in the socket's buffer once the loop has
    // ended.
    answer += socket.readAll();
    if (closed)
        *closed = socket.state() != QAbstractSocket::ConnectedState;
    return answer;
}

// A connection from one address of the loopback range: 127.0.0.2 is another
// client to the server than 127.0.0.1.
std::unique_ptr<QTcpSocket> connectFrom(const QString &from, quint16 port)
{
    auto s = std::make_unique<QTcpSocket>();
    if (!s->bind(QHostAddress(from), 0))
        return nullptr;
    s->connectToHost(QHostAddress::LocalHost, port);
    if (!s->waitForConnected(5000))
        return nullptr;
    return s;
}

// Resident memory of a process, in KiB.
qint64 residentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A line "VmRSS:   5120 kB" loses its first six characters and the padding, and the first word
    // left gives 5120. The result is -1 when the process is gone or has no such line.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// A new venue database as storewinectl makes it, from a sysconf.ini.
bool initDb(const QString &config)
{
    QProcess ctl;
    ctl.start(QDir(qEnvironmentVariable("STOREWINE_BIN_DIR")).filePath(QStringLiteral("tools/storewinectl")),
              {QStringLiteral("--config"), config, QStringLiteral("init-db")});
    // The exit status is checked beside the code because the code means nothing after a crash.
    return ctl.waitForFinished(60000) && ctl.exitStatus() == QProcess::NormalExit && ctl.exitCode() == 0;
}

QString chromium()
{
    for (const char *name : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
        if (QFile::exists(QString::fromLatin1(name)))
            return QString::fromLatin1(name);
    return {};
}

} // namespace

// The test slots share one server and one database, both set up in initTestCase(), and Qt Test
// runs them in the order declared here. Tests that hold many connections or pipeline requests
// mostly come from loopback addresses of their own, so that limits counted by address don't spill
// into other tests. m_server is declared after m_dir and so is destroyed before the folder with
// its database is removed.
class TestGuestPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tokens_data();
    void tokens();
    void inChromium();
    void httpRules_data();
    void httpRules();
    void headAnswersHeadersOnly();
    void slowClientsAreClosed();
    void floodStaysBounded();
    void pipelinedWithoutReading();
    void oneAddressTakesItsShare();
    void connectionEndsAfterItsRequests();
    void healthReloadAndStop();
    void aMembersBottlesAtEveryBranch();

private:
    QUrl pageOf(const QString &token) const;

    QTemporaryDir m_dir;
    MainServerProcess m_server;
};

// The order matters: the ini names the database file, init-db creates its tables from that ini,
// the rows go in, and only then does the server start. Card 0000001 has two bottles still held and
// one taken (SW_Resumed 1); card 0000002 supplies a bottle that must not show on the first card's
// page.
void TestGuestPage::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString cipher = EncryptStoredPassword(kSecret, CodecKeys().dbPasswordKey, 0);
    QFile ini(m_dir.filePath(QStringLiteral("sysconf.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Database]\nEngine=sqlite\nFile=venue.db\n[GuestPage]\nUrl=http://127.0.0.1/\n"
                             "SecretCipher=%1\n")
                  .arg(cipher)
                  .toUtf8());
    ini.close();
    QVERIFY(initDb(ini.fileName()));
    {
        // This block ends before removeDatabase() because the connection and the query must both
        // be gone by then; otherwise Qt warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(m_dir.filePath(QStringLiteral("venue.db")));
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const char *sql :
             {"INSERT INTO StoredWineMain (SWM_No, SWM_GuestName, SWM_TelNo) VALUES ('0000001', '孙先生', "
              "'13900000001')",
              "INSERT INTO StoredWineMain (SWM_No, SWM_GuestName) VALUES ('0000002', '周女士')",
              "INSERT INTO StoredWine (SW_No, SWM_No, SW_FoodName, SW_Quantity, SW_EndDate, SW_StoreClerk) VALUES "
              "('A1', '0000001', '芝华士12年', 2, '2027-03-13', '张伟')",
              "INSERT INTO StoredWine (SW_No, SWM_No, SW_FoodName, SW_OpenedFlag, SW_SpareQuantity, SW_EndDate) "
              "VALUES ('A2', '0000001', '拉菲传奇', 1, 0.5, '2026-12-20')",
              "INSERT INTO StoredWine (SW_No, SWM_No, SW_FoodName, SW_Quantity, SW_Resumed, SW_EndDate) VALUES "
              "('A3', '0000001', '百威啤酒<b>', 6, 1, '2027-01-01')",
              "INSERT INTO StoredWine (SW_No, SWM_No, SW_FoodName, SW_Quantity, SW_EndDate) VALUES "
              "('B1', '0000002', '人头马XO', 1, '2027-06-01')",
              // Card numbers typed at the register.
              "INSERT INTO StoredWineMain (SWM_No, SWM_GuestName) VALUES ('A-01', '王先生')",
              "INSERT INTO StoredWineMain (SWM_No, SWM_GuestName) VALUES ('张三01', '张三')",
              "INSERT INTO StoredWineMain (SWM_No, SWM_GuestName) VALUES ('VIP.8', '贵宾八')",
              "INSERT INTO StoredWineMain (SWM_No, SWM_GuestName) VALUES ('卡 号/12?&#%x', '怪号')"})
            QVERIFY2(q.exec(QString::fromUtf8(sql)), qPrintable(q.lastError().text()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    QString error;
    // Port 0 lets the system pick free ports, so a run doesn't collide with a server already on
    // the machine. The HTTP port actually taken is read back through httpPort().
    QVERIFY2(m_server.start({QStringLiteral("--guest-page"), ini.fileName(), QStringLiteral("--http-port"),
                             QStringLiteral("0"), QStringLiteral("--tcp-port"), QStringLiteral("0"),
                             QStringLiteral("--udp-port"), QStringLiteral("0")},
                            &error),
             qPrintable(error));
    QVERIFY(m_server.httpPort() > 0);
}

QUrl TestGuestPage::pageOf(const QString &token) const
{
    QUrl url(QStringLiteral("http://127.0.0.1:%1/GetWine.aspx").arg(m_server.httpPort()));
    // A null token leaves the query off altogether, which is the "no token" row; an empty but
    // non-null one would still send "t=". Percent-encoding works on the UTF-8 bytes and yields
    // plain ASCII, so fromLatin1 loses nothing.
    if (!token.isNull())
        url.setQuery(QStringLiteral("t=") + QString::fromLatin1(QUrl::toPercentEncoding(token)));
    return url;
}

// Each row is a token a phone may send; only the venue's own open a page.
void TestGuestPage::tokens_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<int>("status");
    // A token is the card part, a dot and a code. The rows below cut good at its dot and join the
    // pieces with other card parts, so that each half is well formed and only the pairing is
    // wrong.
    const QString good = GuestToken(QStringLiteral("0000001"), kSecret);
    QString altered = good;
    // Picks a character that differs from the one there: a token ending in 0 ends in 1 afterwards,
    // and one ending in 7 ends in 0.
    altered[altered.size() - 1] = altered.endsWith(QLatin1Char('0')) ? QLatin1Char('1') : QLatin1Char('0');
    QTest::newRow("the card's token") << good << 200;
    QTest::newRow("one character changed") << altered << 404;
    // Card 0000002 exists and has a bottle, so only the code that doesn't belong to it can bring
    // the 404.
    QTest::newRow("another card, this card's code")
        << QStringLiteral("0000002") + good.mid(good.indexOf(QLatin1Char('.'))) << 404;
    QTest::newRow("signed with another secret") << GuestToken(QStringLiteral("0000001"), "guess") << 404;
    QTest::newRow("a card number alone") << QStringLiteral("0000001") << 404;
    QTest::newRow("no token") << QString() << 404;
    QTest::newRow("SQL in the card number")
        << QStringLiteral("0000001' OR '1'='1.0123456789abcdef0123456789abcdef") << 404;
    // Here the code is right and the lookup finds no card. The phone gets the same 404 as for a
    // bad code, so the status doesn't tell which card numbers exist.
    QTest::newRow("a card that is not there, well signed") << GuestToken(QStringLiteral("0009999"), kSecret) << 404;
    for (const char *typed : {"A-01", "张三01", "VIP.8", "卡 号/12?&#%x"})
        QTest::addRow("typed card %s", typed) << GuestToken(QString::fromUtf8(typed), kSecret) << 200;
    const QString typed = GuestToken(QStringLiteral("A-01"), kSecret);
    QTest::newRow("typed card, another card's code")
        << GuestToken(QStringLiteral("A-02"), kSecret).section(u'.', 0, 0) + typed.mid(typed.indexOf(u'.')) << 404;
    // "~" + base64url of "0000001": a second spelling of a plain number.
    QTest::newRow("plain card spelt in base64") << QStringLiteral("~MDAwMDAwMQ") + good.mid(good.indexOf(u'.')) << 404;
    QTest::newRow("thirteen characters") << GuestToken(QStringLiteral("张三01234567890"), kSecret) << 404;
    QTest::newRow("not base64") << QStringLiteral("~!!!!") + good.mid(good.indexOf(u'.')) << 404;
}

void TestGuestPage::tokens()
{
    QFETCH(QString, token);
    QFETCH(int, status);
    const Reply r = get(pageOf(token));
    QCOMPARE(r.status, status);
    if (status != 200) {
        QVERIFY(!r.body.contains(QStringLiteral("孙先生")));
        return;
    }
    // The typed cards have no bottles, so for them the status is the whole check. The dot in the
    // prefix ties the rest to card 0000001.
    if (!token.startsWith(QLatin1String("0000001.")))
        return;
    // These texts follow from the rows of initTestCase(): quantity 2 shows as "2 瓶", and the
    // opened bottle with 0.5 left shows as "开封 余0.5".
    for (const QString &shown :
         {QStringLiteral("孙先生"), QStringLiteral("0000001"), QStringLiteral("芝华士12年"), QStringLiteral("2 瓶"),
          QStringLiteral("2027-03-13"), QStringLiteral("拉菲传奇"), QStringLiteral("开封 余0.5")})
        QVERIFY2(r.body.contains(shown), qPrintable(shown));
    // What was taken, other cards, the staff and the phone stay out.
    for (const QString &hidden :
         {QStringLiteral("百威"), QStringLiteral("人头马"), QStringLiteral("张伟"), QStringLiteral("13900000001")})
        QVERIFY2(!r.body.contains(hidden), qPrintable(hidden));
}

void TestGuestPage::inChromium()
{
    const QString browser = chromium();
    if (browser.isEmpty()) {
        // On a CI machine a lacking browser fails the test, since a skip there could go unnoticed;
        // elsewhere it only skips.
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("chromium is not installed (scripts/install-deps)");
        QSKIP("chromium is not installed");
    }
    const QString profile = m_dir.filePath(QStringLiteral("chromium-profile"));
    // The profile lies in the test's folder, so the run neither reads nor changes a user's own
    // browser data. Chromium refuses to start as root with its sandbox on, as is common in
    // containers. The window is 390 pixels wide, about a phone's width.
    const QStringList common = {QStringLiteral("--headless"),
                                QStringLiteral("--no-sandbox"),
                                QStringLiteral("--disable-gpu"),
                                QStringLiteral("--disable-quic"),
                                QStringLiteral("--no-first-run"),
                                QStringLiteral("--disable-background-networking"),
                                QStringLiteral("--disable-component-update"),
                                QStringLiteral("--disable-sync"),
                                QStringLiteral("--user-data-dir=") + profile,
                                QStringLiteral("--window-size=390,700")};
    const QString url = pageOf(GuestToken(QStringLiteral("0000001"), kSecret)).toString();
    QProcess dom;
    // --dump-dom prints the document as the browser parsed it, so this checks more than the bytes
    // get() sees.
    dom.start(browser, common + QStringList{QStringLiteral("--dump-dom"), url});
    QVERIFY(dom.waitForFinished(60000));
    const QString text = QString::fromUtf8(dom.readAllStandardOutput());
    QVERIFY2(text.contains(QStringLiteral("我的存酒")) && text.contains(QStringLiteral("芝华士12年")),
             qPrintable(text.left(2000) + QString::fromUtf8(dom.readAllStandardError()).left(2000)));
    // With the variable set, the picture outlives the run; by default it goes into m_dir and
    // disappears with it.
    const QString shotDir = qEnvironmentVariable("STOREWINE_SCREENSHOT_DIR", m_dir.path());
    QDir().mkpath(shotDir);
    const QString shot = QDir(shotDir).filePath(QStringLiteral("guest-page.png"));
    QProcess png;
    png.start(browser, common + QStringList{QStringLiteral("--screenshot=") + shot, url});
    QVERIFY(png.waitForFinished(60000));
    // QFileInfo gives size 0 for a file that isn't there, so this also catches a browser that
    // wrote no picture.
    QVERIFY2(QFileInfo(shot).size() > 1000, qPrintable(QString::fromUtf8(png.readAllStandardError()).left(2000)));
}

// What a phone or a scanner may send besides a plain GET: each gets its
// status and the connection is closed.
void TestGuestPage::httpRules_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("status");
    for (const char *method : {"PUT", "DELETE", "OPTIONS", "PATCH", "TRACE"})
        QTest::addRow("%s", method) << QByteArray(method) + " /GetWine.aspx HTTP/1.1\r\nHost: a\r\n\r\n"
                                    << QByteArray("405");
    const QByteArray form = "Content-Type: application/x-www-form-urlencoded\r\n";
    QTest::newRow("POST without a length") << "POST /GetWine.aspx HTTP/1.1\r\nHost: a\r\n" + form + "\r\n"
                                           << QByteArray("411");
    QTest::newRow("POST of JSON") << QByteArray(
        "POST /GetWine.aspx HTTP/1.1\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}")
                                  << QByteArray("415");
    // The limit is 8 × 1024 = 8192 bytes. The 9000 announced are really sent, so the refusal is
    // about size and not about a body that stops short.
    QTest::newRow("POST over 8 KiB") << "POST /GetWine.aspx HTTP/1.1\r\n" + form + "Content-Length: 9000\r\n\r\n"
            + QByteArray(9000, 'x') << QByteArray("413");
    // Read as a floating-point number, 1e3 would be 1000; a length may hold digits only.
    QTest::newRow("POST of a length that is no number")
        << "POST /GetWine.aspx HTTP/1.1\r\n" + form + "Content-Length: 1e3\r\n\r\nx" << QByteArray("400");
    // Rows that send Connection: close ask for the close that httpRules() insists on. In the
    // others the server has to close of its own accord.
    QTest::newRow("POST to the photos") << "POST /GetPhoto.aspx HTTP/1.1\r\nConnection: close\r\n" + form
            + "Content-Length: 1\r\n\r\nx"
                                        << QByteArray("405");
    QTest::newRow("POST of a token that is not the venue's")
        << "POST /GetWine.aspx?t=0000001 HTTP/1.1\r\nConnection: close\r\n" + form + "Content-Length: 8\r\n\r\nroom=A01"
        << QByteArray("404");
    QTest::newRow("headers over 16 KiB") << "GET /GetWine.aspx HTTP/1.1\r\nHost: a\r\nX-Pad: "
            + QByteArray(17 * 1024, 'x')
            + "\r\n\r\n" << QByteArray("431");
    // No blank line ever ends this head, so the 431 has to come while the header is still
    // arriving; a server waiting for the end would leave exchange() to time out.
    QTest::newRow("a 1 MiB header never finished")
        << "GET /GetWine.aspx HTTP/1.1\r\nX-Pad: " + QByteArray(1024 * 1024, 'x') << QByteArray("431");
    QTest::newRow("a body") << QByteArray("GET /GetWine.aspx HTTP/1.1\r\nHost: a\r\nContent-Length: 5\r\n\r\nhello")
                            << QByteArray("413");
    QTest::newRow("a chunked body") << QByteArray(
        "GET /GetWine.aspx HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n")
                                    << QByteArray("413");
    QTest::newRow("not HTTP") << QByteArray("HELLO\r\n\r\n") << QByteArray("400");
    // A request hidden in a body, for whatever reads the lengths otherwise.
    const QByteArray hidden = "GET /health HTTP/1.1\r\nHost: a\r\n\r\n";
    // The first length, 8, covers "room=A01"; the second, 8 + 33 = 41, covers the hidden GET as
    // well. Whoever goes by the first would find a second request after the body, so the pair is
    // refused and neither is chosen.
    QTest::newRow("two lengths") << "POST /GetWine.aspx HTTP/1.1\r\n" + form
            + "Content-Length: 8\r\nContent-Length: " + QByteArray::number(8 + hidden.size()) + "\r\n\r\nroom=A01"
            + hidden << QByteArray("400");
    // Two lengths that agree are refused as well, so the rule is one Content-Length and not one
    // value.
    QTest::newRow("the same length twice")
        << "POST /GetWine.aspx HTTP/1.1\r\n" + form + "Content-Length: 8\r\nContent-Length: 8\r\n\r\nroom=A01"
        << QByteArray("400");
    // By the chunked coding the body is the five bytes of the zero chunk and the hidden GET
    // follows it. By the length of 3 it ends after "0" and its line break, in the middle of that
    // end mark.
    QTest::newRow("a coding beside a length") << "POST /GetWine.aspx HTTP/1.1\r\n" + form
            + "Transfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\n0\r\n\r\n"
            + hidden << QByteArray("400");
    QTest::newRow("a chunked form") << "POST /GetWine.aspx HTTP/1.1\r\n" + form
            + "Transfer-Encoding: chunked\r\n\r\n8\r\nroom=A01\r\n0\r\n\r\n"
                                    << QByteArray("400");
    // A length of 0 makes the hidden GET the next request, while the coding makes it chunk data.
    // The two readings disagree, hence 400, where a GET with the coding alone gets 413.
    QTest::newRow("a GET with a coding and a length")
        << "GET /GetWine.aspx HTTP/1.1\r\nTransfer-Encoding: chunked\r\nContent-Length: 0\r\n\r\n" + hidden
        << QByteArray("400");
    // A parser that skipped this line as an unknown header would see no length and could take
    // "room=A01" for the start of another request.
    QTest::newRow("a space before the colon")
        << "POST /GetWine.aspx HTTP/1.1\r\n" + form + "Content-Length : 8\r\n\r\nroom=A01" << QByteArray("400");
    // The leading space makes the second line a continuation of X-A in the old folded form, while
    // a parser that trims it sees a Content-Length of 8.
    QTest::newRow("a folded header") << "POST /GetWine.aspx HTTP/1.1\r\n" + form
            + "X-A: 1\r\n Content-Length: 8\r\n\r\nroom=A01"
                                     << QByteArray("400");
    QTest::newRow("GET, closed") << QByteArray("GET /GetWine.aspx HTTP/1.1\r\nConnection: close\r\n\r\n")
                                 << QByteArray("404");
}

void TestGuestPage::httpRules()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, status);
    bool closed = false;
    const QByteArray answer = exchange(m_server.httpPort(), request, &closed);
    // The space after the status makes the match cover the whole code, and an empty answer from a
    // failed connection fails here too.
    QVERIFY2(answer.startsWith("HTTP/1.1 " + status + ' '), answer.left(200).constData());
    QVERIFY(closed);
    // One answer: nothing sent after the refused head is taken as a request.
    QVERIFY2(answer.indexOf("HTTP/1.", 1) < 0, answer.constData());
    // HTTP requires an Allow header with a 405. The match is on the start of the list, so further
    // methods after HEAD would pass as well.
    if (status == "405")
        QVERIFY(answer.contains("Allow: GET, HEAD"));
    QVERIFY(!answer.contains("孙先生"));
}

// A HEAD gets the headers of the page and no body, so the next answer on a
// kept-alive connection starts where it should.
void TestGuestPage::headAnswersHeadersOnly()
{
    // Without scheme and authority only the path and the query remain, "/GetWine.aspx?t=...",
    // which is the form a request line takes.
    const QByteArray target
        = pageOf(GuestToken(QStringLiteral("0000001"), kSecret)).toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
    // Both requests leave in one write on one connection. Only the second asks for the close,
    // which ends the wait in exchange() once it is answered.
    const QByteArray answer = exchange(m_server.httpPort(),
                                       "HEAD " + target + " HTTP/1.1\r\nHost: a\r\n\r\nGET " + target
                                           + " HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n");
    // Searching from position 1 passes over the first status line and finds the start of the GET's
    // answer.
    const qsizetype second = answer.indexOf("HTTP/1.1 200", 1);
    QVERIFY2(answer.startsWith("HTTP/1.1 200 ") && second > 0, answer.left(300).constData());
    const QByteArray head = answer.left(second);
    // Everything before the second answer belongs to the HEAD, so if it ends with the blank line,
    // no body followed its headers.
    QVERIFY2(head.endsWith("\r\n\r\n"), head.constData());
    const QByteArray get = answer.mid(second);
    const qsizetype body = get.indexOf("\r\n\r\n") + 4;
    QVERIFY(get.mid(body).contains(QStringLiteral("孙先生").toUtf8()));
    // The HEAD has to announce the length the GET really sends: the number in its header is
    // compared with the count of bytes after the GET's blank line.
    const QRegularExpression length(QStringLiteral("Content-Length: (\\d+)"));
    QCOMPARE(length.match(QString::fromLatin1(head)).captured(1).toInt(), get.size() - body);
    // The page runs no script, sits in no other site's frame and sends its
    // form nowhere else.
    QVERIFY(head.contains("Content-Security-Policy: default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; "
                          "frame-ancestors 'none'"));
}

// A client that sends nothing, or its headers a byte a second, is closed
// after 10 s; one that sends a whole request in time is answered.
void TestGuestPage::slowClientsAreClosed()
{
    QTcpSocket idle, dripping;
    for (QTcpSocket *s : {&idle, &dripping}) {
        s->connectToHost(QHostAddress::LocalHost, m_server.httpPort());
        QVERIFY(s->waitForConnected(5000));
    }
    // The text is 85 bytes long and lacks the blank line. At one byte a second it would take over
    // a minute and still not be a whole request, so only the server's deadline can end this
    // connection.
    const QByteArray request = "GET /GetWine.aspx HTTP/1.1\r\nHost: a\r\nX-Slow: " + QByteArray(40, 'x');
    QElapsedTimer timer;
    timer.start();
    int sent = 0;
    while (
        timer.elapsed() < 14000
        && (idle.state() == QAbstractSocket::ConnectedState || dripping.state() == QAbstractSocket::ConnectedState)) {
        // The byte with index n goes out once n seconds have passed: the first almost at once, the
        // sixth after five. The client therefore stays active, and a limit on idle time alone
        // would not close it.
        if (dripping.state() == QAbstractSocket::ConnectedState && sent < request.size()
            && timer.elapsed() > sent * 1000) {
            dripping.write(request.mid(sent++, 1));
            dripping.flush();
        }
        // qWait runs the event loop, without which neither socket would notice the server's close
        // and both would look connected until the 14 seconds were over.
        QTest::qWait(100);
        idle.readAll();
        dripping.readAll();
    }
    QCOMPARE(idle.state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(dripping.state(), QAbstractSocket::UnconnectedState);
    // The loop ends with the later of the two closes. The lower bound shows that they came from
    // the deadline and not from an early refusal; one second is allowed for timing.
    QVERIFY2(timer.elapsed() >= 9000, qPrintable(QString::number(timer.elapsed())));
}

// Three hundred half-sent requests at once: at most 256 are held, the rest
// are told the server is busy, and the server's memory stays small.
void TestGuestPage::floodStaysBounded()
{
    const qint64 before = residentKb(m_server.pid());
    QVERIFY(before > 0);
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    for (int i = 0; i < 300; ++i) {
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(QHostAddress::LocalHost, m_server.httpPort());
        QVERIFY(s->waitForConnected(5000));
        // The 15 KiB of padding stay under the 16 KiB header limit, so no 431 comes, and without a
        // blank line the request remains open. Together the clients offer about 300 × 15 = 4500
        // KiB.
        s->write("GET /GetWine.aspx HTTP/1.1\r\nX-Pad: " + QByteArray(15 * 1024, 'x'));
        clients.push_back(std::move(s));
    }
    QElapsedTimer timer;
    timer.start();
    int busy = 0;
    // A client counts as turned away when it was closed or has bytes to read, since an unfinished
    // request gets no page. Five seconds is shorter than the ten-second deadline for slow clients,
    // whose closes would otherwise be counted too.
    while (timer.elapsed() < 5000) {
        QTest::qWait(100);
        busy = 0;
        for (auto &s : clients)
            if (s->state() != QAbstractSocket::ConnectedState || s->bytesAvailable() > 0)
                ++busy;
        // 300 clients less the 256 that may be held leaves 44. It is a minimum, as a stricter
        // limit by address may turn away more.
        if (busy >= 44)
            break;
    }
    QVERIFY2(busy >= 44, qPrintable(QString::number(busy)));
    const qint64 after = residentKb(m_server.pid());
    // Both figures are in KiB, so the bound is 32 MiB, well above the 4500 KiB of padding sent.
    QVERIFY2(after - before < 32 * 1024, qPrintable(QStringLiteral("%1 → %2 KiB").arg(before).arg(after)));
    clients.clear();
    // Serving again as soon as it has seen the flood go.
    QTRY_COMPARE_WITH_TIMEOUT(get(pageOf(GuestToken(QStringLiteral("0000001"), kSecret))).status, 200, 10000);
}

// A client that pipelines pages and reads none of them for five seconds:
// the server takes no more of its requests than it can answer into the
// socket, does not grow, and gives the connection back after its requests
// or its deadline, whichever comes first.
void TestGuestPage::pipelinedWithoutReading()
{
    const QByteArray target
        = pageOf(GuestToken(QStringLiteral("0000001"), kSecret)).toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
    const QByteArray burst = ("GET " + target + " HTTP/1.1\r\nHost: a\r\n\r\n").repeated(200);
    const qint64 before = residentKb(m_server.pid());
    auto s = connectFrom(QStringLiteral("127.0.0.4"), m_server.httpPort());
    QVERIFY(s);
    s->setReadBufferSize(1); // the client's own side stops taking answers too
    qint64 offered = 0;
    QElapsedTimer timer;
    timer.start();
    qint64 grown = 0;
    while (timer.elapsed() < 5000 && s->state() == QAbstractSocket::ConnectedState) {
        // Tops up the client's own send buffer only below 1 MiB. There is thus always more waiting
        // than the server takes, while the test's own memory stays bounded when the server stops
        // reading.
        if (s->bytesToWrite() < 1024 * 1024) {
            s->write(burst);
            offered += burst.size();
        }
        s->waitForBytesWritten(50);
        // Keeps the peak and not the last value, so memory that grew and was given back still
        // counts. A reading of -1 from a process that is gone can't raise it.
        grown = qMax(grown, residentKb(m_server.pid()) - before);
    }
    // Guards the test itself: if little was offered, the small growth below would prove nothing.
    // The figure counts bytes handed to the client's socket, not bytes the server read.
    QVERIFY2(offered > 1024 * 1024, qPrintable(QString::number(offered)));
#ifndef STOREWINE_SANITIZED
    // Left out of sanitizer builds, where the tool's own bookkeeping swells the resident memory
    // and the bound would say little about the server.
    QVERIFY2(grown < 16 * 1024, qPrintable(QStringLiteral("grew by %1 KiB").arg(grown)));
#endif
    // The answers it would not take do not keep it.
    QElapsedTimer closing;
    closing.start();
    // Fifteen seconds leave room for the server's ten-second deadline to pass, even if it started
    // only as the client stopped sending.
    while (s->state() == QAbstractSocket::ConnectedState && closing.elapsed() < 15000)
        s->waitForDisconnected(200);
    QCOMPARE(s->state(), QAbstractSocket::UnconnectedState);
    qInfo(
        "offered %lld bytes of requests in %lld ms; the server grew by at most %lld KiB; closed after %lld ms more: %s",
        offered, timer.elapsed(), grown, closing.elapsed(), qPrintable(s->errorString()));
}

// One address holding every connection it may: it gets 16, the rest are
// told the server is busy, and a guest at another address is served.
void TestGuestPage::oneAddressTakesItsShare()
{
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int i = 0; i < 40; ++i) {
        auto s = connectFrom(QStringLiteral("127.0.0.2"), m_server.httpPort());
        QVERIFY(s);
        held.push_back(std::move(s));
    }
    int busy = 0;
    QElapsedTimer timer;
    timer.start();
    // These clients have sent nothing, so readable bytes can only be the busy answer. The loop
    // stops by five seconds, before the deadline for silent clients could close the held ones and
    // add to the count.
    while (timer.elapsed() < 5000 && busy < 24) {
        QTest::qWait(100);
        busy = 0;
        for (auto &s : held)
            if (s->state() != QAbstractSocket::ConnectedState || s->bytesAvailable() > 0)
                ++busy;
    }
    // 40 connections less the 16 allowed make 24. The match is exact: a smaller count means that
    // the address got more than its share, a larger one that it got less.
    QCOMPARE(busy, 24);
    // Those held ask now and then, as a siege would; another guest is served
    // every time.
    const QByteArray page
        = pageOf(GuestToken(QStringLiteral("0000001"), kSecret)).toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
    int served = 0;
    // Each held connection sends at most one request a round, 40 in total. That stays below the
    // hundred after which the server would close it and free its place.
    for (int i = 0; i < 40; ++i) {
        for (auto &s : held)
            if (s->state() == QAbstractSocket::ConnectedState && s->bytesAvailable() == 0)
                s->write("GET /health HTTP/1.1\r\nHost: a\r\n\r\n");
        auto guest = connectFrom(QStringLiteral("127.0.0.3"), m_server.httpPort());
        QVERIFY(guest);
        guest->write("GET " + page + " HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n");
        QByteArray answer;
        // The wait returns false on a close as well as on a timeout; what arrived with the close
        // is picked up by the readAll() after the loop.
        while (guest->state() == QAbstractSocket::ConnectedState && guest->waitForReadyRead(5000))
            answer += guest->readAll();
        if ((answer + guest->readAll()).startsWith("HTTP/1.1 200 "))
            ++served;
        // Emptying the buffers lets the held clients ask again in the next round, because they
        // write only while nothing is waiting to be read.
        for (auto &s : held)
            s->readAll();
    }
    QCOMPARE(served, 40);
}

// A kept-alive connection is given back after its hundredth request.
void TestGuestPage::connectionEndsAfterItsRequests()
{
    auto s = connectFrom(QStringLiteral("127.0.0.5"), m_server.httpPort());
    QVERIFY(s);
    // Sends 20 requests more than the limit in one write, so the server already has further
    // requests in hand when it decides to close.
    s->write(QByteArray("GET /health HTTP/1.1\r\nHost: a\r\n\r\n").repeated(120));
    QByteArray answers;
    while (s->state() == QAbstractSocket::ConnectedState && s->waitForReadyRead(5000))
        answers += s->readAll();
    answers += s->readAll();
    // Exactly one hundred answers, of which a single one announces the close, and the last body
    // arrives whole. A close that cut off the final answer would fail the check on "ok".
    QCOMPARE(answers.count("HTTP/1.1 200 "), 100);
    QCOMPARE(answers.count("Connection: close"), 1);
    QVERIFY(answers.endsWith("ok\n"));
}

// What the service manager relies on: /health answers while the database
// does, SIGHUP reads the settings again (a broken file keeps the old ones),
// and SIGTERM ends the server cleanly.
void TestGuestPage::healthReloadAndStop()
{
    // This test overwrites its ini, so it works on a copy and starts a server of its own; the
    // shared one keeps its settings. The copy lies in the same folder, so its relative
    // File=venue.db still names the filled database.
    const QString config = m_dir.filePath(QStringLiteral("service.ini"));
    QVERIFY(QFile::copy(m_dir.filePath(QStringLiteral("sysconf.ini")), config));
    MainServerProcess server;
    QString error;
    QVERIFY2(server.start({QStringLiteral("--guest-page"), config, QStringLiteral("--http-port"), QStringLiteral("0")},
                          &error),
             qPrintable(error));
    const QUrl health(QStringLiteral("http://127.0.0.1:%1/health").arg(server.httpPort()));
    Reply r = get(health);
    QCOMPARE(r.status, 200);
    QCOMPARE(r.body, QStringLiteral("ok\n"));
    QProcess check;
    // Runs the server's program a second time, as a probe of the port: exit code 0 stands for a
    // healthy server.
    check.start(MainServerProcess::program(), {QStringLiteral("--check"), QString::number(server.httpPort())});
    QVERIFY(check.waitForFinished(10000));
    QCOMPARE(check.exitCode(), 0);

    QFile broken(config);
    QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("[Database]\nEngine=sqlite\nFile=venue.db\n"); // no secret
    broken.close();
    // kill() reports only that the signal was sent. The reload happens later in the other process,
    // so the test waits for its line in the output before it asks for a page.
    QVERIFY(::kill(pid_t(server.pid()), SIGHUP) == 0);
    QTRY_VERIFY(server.output().contains(QStringLiteral("reload failed, the previous settings stay")));
    // The token is signed with the old secret, so a 200 shows that the failed reload left that
    // secret in use.
    QCOMPARE(get(pageOf(GuestToken(QStringLiteral("0000001"), kSecret))).status, 200);

    // QFile::copy doesn't overwrite an existing file, so the broken ini has to go first.
    QFile::remove(config);
    QVERIFY(QFile::copy(m_dir.filePath(QStringLiteral("sysconf.ini")), config));
    QVERIFY(::kill(pid_t(server.pid()), SIGHUP) == 0);
    QTRY_VERIFY(server.output().contains(QStringLiteral("reloaded the guest page's settings")));
    QCOMPARE(get(health).status, 200);

    QCOMPARE(server.terminate(), 0);
    QVERIFY(server.output().contains(QStringLiteral("stopped")));
}

// A member's page at a branch of a chain lists the bottles held at the
// other branches under each branch's name, read through the member centre.
void TestGuestPage::aMembersBottlesAtEveryBranch()
{
    if (!testEngines().contains(Engine::Postgres))
        QSKIP("a chain's member centre is PostgreSQL (STOREWINE_TEST_PG)");
    TestDb centre(Engine::Postgres, false);
    TestDb far(Engine::Postgres);
    QVERIFY(centre.isValid() && far.isValid());
    // Card F01 at the far branch carries the member number M77, as does card 0000009 in the local
    // database further down. The shared number, not the card number, joins the bottles of the two
    // venues.
    QVERIFY(far.insert(QStringLiteral("StoredWineMain"), {{{"SWM_No", "F01"}, {"SWM_VIPID", "M77"}}}));
    // FW1 is still held and has to appear with its three bottles; FW2 is marked as taken and has
    // to stay off the page.
    QVERIFY(far.insert(QStringLiteral("StoredWine"),
                       {{{"SW_No", "FW1"},
                         {"SWM_No", "F01"},
                         {"SW_FoodName", "轩尼诗VSOP"},
                         {"SW_Quantity", 3},
                         {"SW_EndDate", "2027-04-01"}},
                        {{"SW_No", "FW2"},
                         {"SWM_No", "F01"},
                         {"SW_FoodName", "马爹利蓝带"},
                         {"SW_Quantity", 1},
                         {"SW_Resumed", 1},
                         {"SW_EndDate", "2027-04-01"}}}));
    ChainBranches chain(centre.db(), CodecKeys());
    Failure failure;
    const ChainBranches::Branch b = branchOf(far, runBranchNo("G"), QStringLiteral("西湖店"));
    QVERIFY2(chain.add(b, &failure), qPrintable(failure.text()));

    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("sysconf.ini"));
    QFile ini(config);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    const DbSettings c = centre.settings();
    // The centre's connection is split over two places: engine, port and schema stand in this ini,
    // while host, database and login go into the branch's Sys_SysInfo row below.
    ini.write(QStringLiteral("[Database]\nEngine=sqlite\nFile=venue.db\n[CenterDatabase]\nEngine=postgres\nPort=%1\n"
                             "Schema=%2\n[GuestPage]\nUrl=http://127.0.0.1/\nSecretCipher=%3\n")
                  .arg(c.port)
                  .arg(c.schema, EncryptStoredPassword(kSecret, CodecKeys().dbPasswordKey, 0))
                  .toUtf8());
    ini.close();
    QVERIFY(initDb(config));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("branch"));
        db.setDatabaseName(dir.filePath(QStringLiteral("venue.db")));
        QVERIFY(db.open());
        QSqlQuery q(db);
        // Clears the settings init-db may have left, so that the row inserted next is the only one
        // the server can read.
        QVERIFY(q.exec(QStringLiteral("DELETE FROM Sys_SysInfo")));
        // The centre's login as the suite keeps it: password, CR, user (the
        // test cluster trusts loopback, so any password).
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO Sys_SysInfo (SI_BranchNo,SI_VIPWithCenter,SI_CenterServer,"
                                         "SI_CenterDB,SI_SaPassWord) VALUES ('01',1,?,?,?)")));
        q.addBindValue(c.host);
        q.addBindValue(c.catalog);
        q.addBindValue(EncryptStoredPassword("trusted\r" + c.user.toUtf8(), CodecKeys().dbPasswordKey, 0));
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO StoredWineMain (SWM_No,SWM_GuestName,SWM_VIPID) VALUES "
                                      "('0000009','孙先生','M77')")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO StoredWine (SW_No,SWM_No,SW_FoodName,SW_Quantity,SW_EndDate) "
                                      "VALUES ('H1','0000009','芝华士12年',1,'2027-02-01')")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("branch"));
    MainServerProcess server;
    QString error;
    QVERIFY2(server.start({QStringLiteral("--guest-page"), config, QStringLiteral("--http-port"), QStringLiteral("0"),
                           QStringLiteral("--tcp-port"), QStringLiteral("0"), QStringLiteral("--udp-port"),
                           QStringLiteral("0")},
                          &error),
             qPrintable(error));
    const Reply r = get(
        QUrl(QStringLiteral("http://127.0.0.1:%1/GetWine.aspx?t=%2")
                 .arg(server.httpPort())
                 .arg(QString::fromLatin1(QUrl::toPercentEncoding(GuestToken(QStringLiteral("0000009"), kSecret))))));
    QCOMPARE(r.status, 200);
    // The heading is matched with its markup, so the far branch's name has to stand as a section
    // title of its own and not just somewhere in the text.
    for (const QString &shown : {QStringLiteral("芝华士12年"), QStringLiteral("其他分店的存酒"),
                                 QStringLiteral("<h2 class=\"branch\">西湖店</h2>"), QStringLiteral("轩尼诗VSOP"),
                                 QStringLiteral("3 瓶"), QStringLiteral("2027-04-01")})
        QVERIFY2(r.body.contains(shown),
                 qPrintable(shown + QLatin1Char('\n') + r.body.section(QStringLiteral("<body>"), 1)));
    QVERIFY(!r.body.contains(QStringLiteral("马爹利"))); // taken there
    QVERIFY2(chain.remove(b.no, &failure), qPrintable(failure.text()));
}

// A QCoreApplication is enough: the sockets and timers need an event loop but no window, and the
// browser runs as a separate process.
QTEST_GUILESS_MAIN(TestGuestPage)
#include "tst_guestpage.moc"
