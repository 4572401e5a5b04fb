// A guest on a phone asks from the slip's page for two bottles brought to the
// room; the request reaches a real main window's queue, its slip prints, the
// bar hands the two bottles over and the page says they were brought. The
// page is a real one in headless Chromium at a phone's width, served by the
// reference main server on loopback.
#include "base/Codecs.h"
#include "base/GuestToken.h"
#include "db/DemoData.h"
#include "desk/Mainfrm.h"
#include "reports/DefaultDesigns.h"
#include "reports/PdfFolderSink.h"
#include "retrieval/ResumeStoreWinefrm.h"

#include "support/Browser.h"
#include "support/MainServerProcess.h"
#include "support/PdfText.h"
#include "support/Screenshot.h"
#include "support/TestModalRunner.h"
#include "support/TestSysset.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

using namespace sw;
using namespace sw::test;

namespace {

// The test signs card tokens with this and start() writes the same value, encrypted, into the
// server's ini. The two have to match, or the server cannot accept the links that pageUrl() and
// post() build.
const QByteArray kSecret("venue-guest-secret-34");
const QString kCard = QStringLiteral("0000001"); // 孙先生, 13900000001: 3 bottles of 芝华士12年

// The demo venue on the test's database, with the day the desk's clock has,
// and the main server serving its guest page.
struct Venue
{
    explicit Venue(TestSysset &t)
        : t(t)
    {
    }

    // Prepares the database first and starts the server last, so the server's first read already
    // finds the designs, the demo cards and the system date. Returns false at the first step that
    // fails, and the tests stop there.
    bool start(QString *error)
    {
        // The slip check later casts the print sink to PdfFolderSink without testing it, so this
        // has to run before anything prints.
        t.printToFolder();
        DemoResult demo;
        // The system date row carries the same day as the demo data, and it is inserted before
        // LoadSystemParameters so that the desk's parameters are loaded with it in place.
        if (!installDefaultDesigns(t.db.db(), error)
            || !loadDemoData(t.db.db(), CodecKeys(), QDate(2026, 12, 13), QStringLiteral("BAR-PC1"), &demo, error)
            || !t.db.insert(QStringLiteral("OK_SysPara"), {{{"SP_Name", "系统日期"}, {"SP_Value", "2026-12-13"}}})
            || !t.sys.LoadSystemParameters(error))
            return false;
        // The server is a separate process, so it gets the test's own database through the ini: a
        // file path for SQLite, or host, port, catalog and schema for PostgreSQL. What the page
        // writes is then what the desk and the count queries read.
        const DbSettings &s = t.db.settings();
        const QString database = s.engine == Engine::Sqlite
            ? QStringLiteral("Engine=sqlite\nFile=%1\n").arg(s.file)
            : QStringLiteral("Engine=postgres\nHost=%1\nPort=%2\nCatalog=%3\nSchema=%4\nUser=%5\n")
                  .arg(s.host)
                  .arg(s.port)
                  .arg(s.catalog, s.schema, s.user);
        QFile ini(QDir(t.db.dir()).filePath(QStringLiteral("server.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        // The database text ends with a newline, which puts [GuestPage] on a line of its own. Both
        // values go into one arg() call, so a percent sign inside the first cannot be taken for a
        // place marker of the second.
        ini.write(QStringLiteral("[Database]\n%1[GuestPage]\nUrl=http://127.0.0.1/\nSecretCipher=%2\n")
                      .arg(database, EncryptStoredPassword(kSecret, CodecKeys().dbPasswordKey, 0))
                      .toUtf8());
        // Closing flushes the text to disk before the server process opens the file.
        ini.close();
        // Port 0 lets the system pick free ports, so runs side by side do not collide. The HTTP
        // port is therefore known only from server.httpPort() once this has succeeded.
        return server.start({QStringLiteral("--guest-page"), ini.fileName(), QStringLiteral("--http-port"),
                             QStringLiteral("0"), QStringLiteral("--tcp-port"), QStringLiteral("0"),
                             QStringLiteral("--udp-port"), QStringLiteral("0")},
                            error);
    }

    // Needs a started server for the port. The token is percent-encoded because it travels as a
    // query value, where a character such as + or & would change its meaning.
    QString pageUrl(const QString &card = kCard) const
    {
        return QStringLiteral("http://127.0.0.1:%1/GetWine.aspx?t=%2")
            .arg(server.httpPort())
            .arg(QString::fromLatin1(QUrl::toPercentEncoding(GuestToken(card, kSecret))));
    }

    // A form posted as a crafted client would: the status line and body.
    QByteArray post(const QString &card, const QByteArray &form, const QString &from = QStringLiteral("127.0.0.1"))
    {
        QTcpSocket socket;
        // Binding before connecting fixes the source address the server sees and logs, which lets
        // one test play several clients on loopback. Port 0 leaves the source port to the system.
        // A failure returns an empty answer, which fails the callers' status checks.
        if (!socket.bind(QHostAddress(from), 0))
            return {};
        socket.connectToHost(QHostAddress::LocalHost, server.httpPort());
        if (!socket.waitForConnected(5000))
            return {};
        const QByteArray path = "/GetWine.aspx?t=" + QUrl::toPercentEncoding(GuestToken(card, kSecret));
        // Content-Length counts the bytes of the form as it is already encoded, so callers must
        // percent-encode their values themselves.
        socket.write("POST " + path
                     + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                       "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
                     + QByteArray::number(form.size()) + "\r\n\r\n" + form);
        QByteArray answer;
        // The request asks for Connection: close, so the end of the connection marks the end of
        // the answer. The wait also gives up after five silent seconds. The last readAll() picks
        // up bytes that arrived together with the disconnect, when the loop no longer runs.
        while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
            answer += socket.readAll();
        return answer + socket.readAll();
    }

    // The card's page as the server answers it: the status line and body.
    QByteArray fetch(const QString &card = kCard)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server.httpPort());
        if (!socket.waitForConnected(5000))
            return {};
        // Takes path and query from pageUrl(), so this asks for exactly the address the browser
        // opens; scheme and host are cut off because a request line carries just the path.
        socket.write("GET " + QUrl(pageUrl(card)).toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority)
                     + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        QByteArray page;
        while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
            page += socket.readAll();
        return page + socket.readAll();
    }

    // The form value the page gives now.
    QByteArray formValue(const QString &card = kCard)
    {
        const QByteArray page = fetch(card);
        const qsizetype at = page.indexOf("name=\"f\" value=\"");
        if (at < 0)
            return {};
        // 16 is the length of the searched text name="f" value=", so from points at the first
        // character of the value and the next quote ends it.
        const qsizetype from = at + 16;
        return page.mid(from, page.indexOf('"', from) - from);
    }

    qint64 lineId(const QString &wineNo)
    {
        return t.db.db()
            .scalar(QStringLiteral("Select SW_ID From StoredWine Where SW_No=:no"), {{QStringLiteral("no"), wineNo}})
            .toLongLong();
    }

    // Counts requests by the clerk name that guest requests carry, whether or not they are carried
    // out yet. The demo data has none, so 0 means nothing was written.
    int guestRows()
    {
        return t.db.count(QStringLiteral("StoredWineCallFromRoom"), QStringLiteral("SWCFR_CallClerk='自助取酒'"));
    }

    // Held by reference, so the TestSysset must outlive the Venue; the tests declare t first,
    // which destroys the Venue before it.
    TestSysset &t;
    MainServerProcess server;
};

// Pictures go to the folder named by the environment variable, or to the temporary folder without
// it. The folder is created if needed.
QString shotPath(const QString &name)
{
    const QString dir = qEnvironmentVariable("STOREWINE_SCREENSHOT_DIR", QDir::tempPath());
    QDir().mkpath(dir);
    return QDir(dir).filePath(name);
}

} // namespace

// Qt Test calls the _data slot first and then runs the test of the same name once for each row.
// Every test builds its own TestSysset and Venue, so locks, counters and rows from one do not
// reach the next.
class TestGuestRequest : public QObject
{
    Q_OBJECT

private slots:
    void fromThePhoneToTheRoom_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void fromThePhoneToTheRoom();
    void craftedFormsWriteNothing_data();
    void craftedFormsWriteNothing();
    void floodOfBadFormsKeepsTheAcceptedInTheLog_data()
    {
        // One fixed row, so this test runs on SQLite alone, whatever engines the others are run
        // on.
        addEngineColumn();
        QTest::newRow("sqlite") << Engine::Sqlite;
    }
    void floodOfBadFormsKeepsTheAcceptedInTheLog();
    void aWholeCardAskedShowsNoCount_data()
    {
        addEngineColumn();
        QTest::newRow("sqlite") << Engine::Sqlite;
    }
    void aWholeCardAskedShowsNoCount();
    void anUnreadCardIsUnavailableNotUnknown_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void anUnreadCardIsUnavailableNotUnknown();
};

void TestGuestRequest::fromThePhoneToTheRoom()
{
    if (Browser::program().isEmpty()) {
        // On CI a missing browser is a failure, because a skip there would let the whole guest
        // path go untested unnoticed. On a developer's machine it is just skipped.
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("chromium is not installed (scripts/install-deps)");
        QSKIP("chromium is not installed");
    }
    SW_ENGINE_SYS(t);
    Venue venue(t);
    QString error;
    QVERIFY2(venue.start(&error), qPrintable(error));
    const qint64 line = venue.lineId(QStringLiteral("0000001"));

    // The guest fills the form on the phone.
    Browser phone;
    QVERIFY2(phone.start(QDir(t.db.dir()).filePath(QStringLiteral("phone")), 390, 844, &error), qPrintable(error));
    QVERIFY2(phone.open(venue.pageUrl(), &error), qPrintable(error));
    // The double negation turns the element, or null, into a plain true or false that can come
    // back from the browser as a value.
    QVERIFY(phone.evaluate(QStringLiteral("!!document.getElementById('q%1')").arg(line)).toBool());
    QVERIFY(phone.screenshot(shotPath(QStringLiteral("guest-request-form.png")), &error));
    // Fills the real form and clicks its button, so the page's own script and form value are used.
    // The trailing true gives the script a result, which isValid() then checks.
    QVERIFY2(phone
                 .evaluate(QStringLiteral("document.getElementById('q%1').value='2';"
                                          "document.getElementById('room').value='A01';"
                                          "document.getElementById('code').value='0001';"
                                          "document.getElementById('ask').click(); true")
                               .arg(line),
                           &error)
                 .isValid(),
             qPrintable(error));
    // The click loads an answer, so the message element may not exist yet while this polls; the &&
    // keeps the expression from reading a property of null. On failure the page's visible text is
    // shown.
    QVERIFY2(phone.waitFor(QStringLiteral("document.getElementById('message') && "
                                          "document.getElementById('message').textContent.includes('已通知吧台')")),
             qPrintable(phone.evaluate(QStringLiteral("document.body.innerText")).toString()));
    QVERIFY(phone.evaluate(QStringLiteral("document.getElementById('sent').innerText.includes('等待送酒')")).toBool());
    QVERIFY(phone.screenshot(shotPath(QStringLiteral("guest-request-sent.png")), &error));
    QCOMPARE(venue.guestRows(), 1);
    QVERIFY(venue.server.output().contains(QStringLiteral("guest request card 0000001 room \"A01\" from 127.0.0.1: "
                                                          "accepted, 1 rows")));

    // The bar: the request is in the queue and its slip prints.
    TestModalRunner runner;
    // Stays -1 if the resume dialog never opens or has no 续存 column, so the later comparison with
    // 1 also proves that the dialog was shown.
    int kept = -1;
    // Stands in for the bar's clerk: reads the quantity to be kept from the first row, then
    // presses OK. The reading comes first, while the grid still holds the proposal. The column is
    // found by its heading, so the column order may change. Other dialogs are left unpressed and
    // return the result they already have.
    runner.setHandler([&](QDialog &d) {
        if (qobject_cast<TfrmResumeStoreWine *>(&d)) {
            auto *grid = d.findChild<QAbstractItemView *>(QStringLiteral("dbgrdhDanJuMingXi"));
            const QAbstractItemModel *m = grid->model();
            for (int c = 0; c < m->columnCount(); ++c)
                if (m->headerData(c, Qt::Horizontal).toString() == QStringLiteral("续存"))
                    kept = m->index(0, c).data().toInt();
            QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
        }
        return d.result();
    });
    TfrmMain main(t.sys, t.services, runner, nullptr, QStringLiteral("BAR-PC1"));
    // Called directly, so the test need not wait for a timer. After it, both the printed slip and
    // the queue row are expected to be there.
    main.tickDeposits();
    const auto &written = static_cast<PdfFolderSink *>(t.sys.printSink())->written();
    bool slip = false;
    for (const QString &pdf : written) {
        // Text taken from a PDF may have spaces between characters that stand together on paper,
        // so they are removed before searching. All the marks must be in one and the same PDF: 2瓶
        // present and 3瓶 absent separates the two bottles asked for from the three on the line.
        const QString text = pdfText(pdf);
        // The bottles asked, not the line's three.
        const QString bare = QString(text).remove(u' ');
        slip = slip
            || (bare.contains(QStringLiteral("自助取酒")) && bare.contains(QStringLiteral("A01"))
                && bare.contains(QStringLiteral("芝华士12年")) && bare.contains(QStringLiteral("2瓶"))
                && !bare.contains(QStringLiteral("3瓶")));
    }
    QVERIFY2(slip, "no slip names the guest's request");
    auto *queue = main.findChild<QAbstractItemView *>(QStringLiteral("grddbvCallFromRoom"));
    // Searches all cells for the clerk name, so the test does not depend on which column shows it;
    // -1 means no such row.
    int row = -1;
    for (int r = 0; r < queue->model()->rowCount(); ++r)
        for (int c = 0; c < queue->model()->columnCount(); ++c)
            if (queue->model()->index(r, c).data().toString() == QStringLiteral("自助取酒"))
                row = r;
    // The whole queue as text, cells split by | and rows by line ends, made for the failure
    // message below.
    QString shown;
    for (int r = 0; r < queue->model()->rowCount(); ++r)
        for (int c = 0; c < queue->model()->columnCount(); ++c)
            shown += queue->model()->index(r, c).data().toString()
                + (c + 1 < queue->model()->columnCount() ? u'|' : u'\n');
    QVERIFY2(row >= 0, qPrintable(QStringLiteral("the request is not in the queue:\n") + shown));
    // The guest's row is made current before the click, so that the button has this request to
    // work on and not some other row of the queue.
    queue->setCurrentIndex(queue->model()->index(row, 0));
    QTest::mouseClick(main.findChild<QPushButton *>(QStringLiteral("btnResumeStoreWine")), Qt::LeftButton);
    QCOMPARE(kept, 1); // of three bottles, two go to the room
    // The original line is closed with the two bottles handed over, while the remaining one moves
    // to a new line with its own SW_ID: 3 = 2 + 1. The next check therefore excludes the old id.
    QCOMPARE(t.db.count(QStringLiteral("StoredWine"),
                        QStringLiteral("SW_ID=:id And SW_Resumed=1 And SW_ResumeQuantity=2"), {{"id", line}}),
             1);
    QCOMPARE(t.db.count(QStringLiteral("StoredWine"),
                        QStringLiteral("SWM_No='0000001' And SW_Resumed=0 And FD_No='10001' And SW_Quantity=1 And "
                                       "SW_ID<>:id"),
                        {{"id", line}}),
             1); // the third stays, continued on the card
    // The flag links the two sides: handing over at the desk sets it to 1, and the page opened
    // next shows the request as brought.
    QCOMPARE(t.db.count(QStringLiteral("StoredWineCallFromRoom"),
                        QStringLiteral("SWCFR_CallClerk='自助取酒' And SWCFR_ExecutFlag=1")),
             1);

    // The guest's page says the wine was brought.
    QVERIFY2(phone.open(venue.pageUrl(), &error), qPrintable(error));
    QVERIFY(phone.waitFor(QStringLiteral("document.getElementById('sent').innerText.includes('已送达')")));
    QVERIFY(phone.screenshot(shotPath(QStringLiteral("guest-request-brought.png")), &error));
}

void TestGuestRequest::craftedFormsWriteNothing_data()
{
    addEngineColumn();
    QTest::addColumn<QString>("how");
    QTest::addColumn<QByteArray>("status");
    for (Engine e : testEngines()) {
        const QByteArray n = engineName(e).toLatin1();
        // The first entry is spelled as std::pair so that the list has an element type; the braces
        // after it are converted to that. The texts are the keys the test's if chain compares
        // with, so a renamed case must be changed in both places.
        for (const auto &[how, status] : {std::pair{"switched off", "403"},
                                          {"forged form value", "403"},
                                          {"form value of another card", "403"},
                                          {"form value sent twice", "403"},
                                          {"wrong room", "400"},
                                          {"wrong second factor", "403"},
                                          {"locked after five wrong answers", "423"},
                                          {"too many", "429"}})
            QTest::addRow("%s, %s", n.constData(), how) << e << QString::fromLatin1(how) << QByteArray(status);
    }
}

// Each is refused with its status and leaves the queue as it was.
void TestGuestRequest::craftedFormsWriteNothing()
{
    SW_ENGINE_SYS(t);
    QFETCH(QString, how);
    QFETCH(QByteArray, status);
    Venue venue(t);
    QString error;
    QVERIFY2(venue.start(&error), qPrintable(error));
    const QByteArray line = QByteArray::number(venue.lineId(QStringLiteral("0000001")));
    // Builds a form asking for two bottles of the line. Each case below spoils one thing and
    // leaves the rest right, so the status can be traced to that one cause. A01 and 0001 are the
    // room and code that the full test gets accepted.
    auto form = [&](const QByteArray &value, const QByteArray &room, const QByteArray &code) {
        return "f=" + QUrl::toPercentEncoding(QString::fromLatin1(value)) + "&q" + line + "=2&room=" + room
            + "&code=" + code + "&action=request";
    };
    // Stays empty if no branch matches the case name, and an empty answer fails the status check
    // at the end.
    QByteArray answer;
    if (how == QLatin1String("switched off")) {
        // A form kept from before the venue switched it off.
        const QByteArray value = venue.formValue();
        QVERIFY(!value.isEmpty());
        // The switch is changed in the database while the server runs, and the page follows
        // without a restart. The kept value is still posted, which shows that the refusal comes
        // from handling the request and not just from hiding the form.
        QVERIFY(execOwn(t.db.db(), QStringLiteral("Update OK_SysPara Set SP_Value='0' Where SP_Name='存酒自助取酒'")));
        QVERIFY(venue.formValue().isEmpty()); // no form on the page any more
        answer = venue.post(kCard, form(value, "A01", "0001"));
    } else if (how == QLatin1String("forged form value")) {
        QByteArray value = venue.formValue();
        // Changes the last character and is sure to change it: a value ending in 0 gets 1, any
        // other ending gets 0. The length stays the same.
        value[value.size() - 1] = value.endsWith('0') ? '1' : '0';
        answer = venue.post(kCard, form(value, "A01", "0001"));
    } else if (how == QLatin1String("form value of another card")) {
        // The value comes from card 0000002's page but is posted under card 0000001's token, so a
        // value has to belong to the card it is sent for.
        answer = venue.post(kCard, form(venue.formValue(QStringLiteral("0000002")), "A01", "0001"));
    } else if (how == QLatin1String("form value sent twice")) {
        const QByteArray value = venue.formValue();
        // The first post fails on its room with 400, yet it uses up the value. The second post has
        // everything else right and gets 403 for the repeated value.
        QVERIFY(venue.post(kCard, form(value, "A09", "0001")).startsWith("HTTP/1.1 400"));
        answer = venue.post(kCard, form(value, "A01", "0001"));
    } else if (how == QLatin1String("wrong room")) {
        answer = venue.post(kCard, form(venue.formValue(), "A02", "0001")); // checked out
    } else if (how == QLatin1String("wrong second factor")) {
        answer = venue.post(kCard, form(venue.formValue(), "A01", "1111"));
    } else if (how == QLatin1String("locked after five wrong answers")) {
        // Wrong answers one to four get 403, and the fifth already gets 423. Each post takes a
        // fresh form value, since a used one would be refused with 403 for that reason and not for
        // the code.
        for (int i = 0; i < 4; ++i)
            QVERIFY(venue.post(kCard, form(venue.formValue(), "A01", "1111")).startsWith("HTTP/1.1 403"));
        QVERIFY(venue.post(kCard, form(venue.formValue(), "A01", "1111")).startsWith("HTTP/1.1 423"));
        answer = venue.post(kCard, form(venue.formValue(), "A01", "0001")); // the right one, too late
        QVERIFY(venue.server.output().contains(QStringLiteral("refused, locked after wrong answers")));
    } else if (how == QLatin1String("too many")) {
        // The code is right here, so no wrong answer is counted towards the lock: the five posts
        // fail on the room with 400. The sixth is correct in every field and gets 429 for the
        // number of requests alone.
        for (int i = 0; i < 5; ++i)
            QVERIFY(venue.post(kCard, form(venue.formValue(), "Z99", "0001")).startsWith("HTTP/1.1 400"));
        answer = venue.post(kCard, form(venue.formValue(), "A01", "0001"));
    }
    // The space after the status makes the match cover the whole number.
    QVERIFY2(answer.startsWith("HTTP/1.1 " + status + ' '), answer.left(300).constData());
    QCOMPARE(venue.guestRows(), 0);
    // Every refusal is logged with the card, the room and the address.
    QVERIFY2(venue.server.output().contains(QStringLiteral("guest request card 0000001 room")),
             qPrintable(venue.server.output()));
    QVERIFY(venue.server.output().contains(QStringLiteral("from 127.0.0.1: refused")));
}

// One address sends forged forms as fast as it can; a guest elsewhere asks
// in the middle of it. The guest's request is in the log, the flood is
// counted in a line of its own.
void TestGuestRequest::floodOfBadFormsKeepsTheAcceptedInTheLog()
{
    SW_ENGINE_SYS(t);
    Venue venue(t);
    QString error;
    QVERIFY2(venue.start(&error), qPrintable(error));
    const QByteArray line = QByteArray::number(venue.lineId(QStringLiteral("0000001")));
    QByteArray forged = venue.formValue();
    forged[forged.size() - 1] = forged.endsWith('0') ? '1' : '0';
    const QByteArray bad = "f=" + QUrl::toPercentEncoding(QString::fromLatin1(forged)) + "&q" + line
        + "=1&room=A01&code=0001&action=request";
    // Fetched separately from the value that was altered, and before the flood, so it also has to
    // remain usable through 150 refusals.
    const QByteArray good = venue.formValue();
    // The flood comes from one loopback address and the guest's post from another, for the same
    // card. Had the forged forms counted against the card, the good request after them would be
    // locked out or limited.
    for (int i = 0; i < 150; ++i)
        QVERIFY(venue.post(kCard, bad, QStringLiteral("127.0.0.9")).startsWith("HTTP/1.1 403"));
    const QByteArray answer = venue.post(kCard,
                                         "f=" + QUrl::toPercentEncoding(QString::fromLatin1(good)) + "&q" + line
                                             + "=1&room=A01&code=0001&action=request",
                                         QStringLiteral("127.0.0.8"));
    QVERIFY2(answer.startsWith("HTTP/1.1 200 "), answer.left(300).constData());
    for (int i = 0; i < 150; ++i)
        QVERIFY(venue.post(kCard, bad, QStringLiteral("127.0.0.9")).startsWith("HTTP/1.1 403"));
    // The summary line is written some time after the refusals, so this polls for it. The log is
    // copied only afterwards, so that the copy is sure to hold that line.
    QTRY_VERIFY(venue.server.output().contains(QStringLiteral(" more refused from 127.0.0.9")));
    const QString log = venue.server.output();
    QVERIFY2(log.contains(QStringLiteral("guest request card 0000001 room \"A01\" from 127.0.0.8: accepted, 1 rows")),
             qPrintable(log.right(3000)));
    // 300 forged forms were refused, 150 before the good one and 150 after, but fewer than 20 may
    // have a line of their own.
    QVERIFY2(log.count(QStringLiteral("from 127.0.0.9: refused")) < 20, qPrintable(log.right(3000)));
    QCOMPARE(venue.guestRows(), 1);
}

// At a visible-card venue the guest asks for the whole card: the page lists
// that request as the card's wine, with no "× 0" after it.
// A card the database cannot read now is not a card that is not there: the
// phone is told to try again (503), and the page is back with the database.
void TestGuestRequest::anUnreadCardIsUnavailableNotUnknown()
{
    SW_ENGINE_SYS(t);
    Venue venue(t);
    QString error;
    QVERIFY2(venue.start(&error), qPrintable(error));
    QVERIFY(venue.fetch().startsWith("HTTP/1.1 200"));
    // Renaming the table makes reading a card fail while the server and the database both keep
    // running, and it can be undone without losing data.
    QVERIFY(execOwn(t.db.db(), QStringLiteral("ALTER TABLE StoredWineMain RENAME TO StoredWineMainAway")));
    const QByteArray away = venue.fetch();
    QVERIFY2(away.startsWith("HTTP/1.1 503"), away.constData());
    QVERIFY(away.contains("暂时无法读取存酒"));
    // While the table is away, nobody can tell whether this card exists, so it gets 503 as well.
    // The same number gets 404 below, once the table can be read again.
    QVERIFY(venue.fetch(QStringLiteral("0009999")).startsWith("HTTP/1.1 503"));
    QVERIFY(execOwn(t.db.db(), QStringLiteral("ALTER TABLE StoredWineMainAway RENAME TO StoredWineMain")));
    QVERIFY(venue.fetch().startsWith("HTTP/1.1 200"));
    QVERIFY(venue.fetch(QStringLiteral("0009999")).startsWith("HTTP/1.1 404"));
}

// Switches the card mode after the server has started, puts a request for a whole card straight
// into the table, and checks how the page lists it.
void TestGuestRequest::aWholeCardAskedShowsNoCount()
{
    SW_ENGINE_SYS(t);
    Venue venue(t);
    QString error;
    QVERIFY2(venue.start(&error), qPrintable(error));
    QVERIFY(execOwn(t.db.db(), QStringLiteral("UPDATE OK_SysPara SET SP_Value='1' WHERE SP_Name='存酒管理模式'")));
    // The row names the card but no wine line and no quantity, which is what must be shown as 全部存酒
    // and not as a count of zero. Flag 0 means not yet brought, and the date is the demo venue's
    // day.
    QVERIFY(t.db.insert(QStringLiteral("StoredWineCallFromRoom"),
                        {{{"SWM_No", kCard},
                          {"SWCFR_RoomNo", "A01"},
                          {"SWCFR_CallClerk", "自助取酒"},
                          {"SWCFR_SysDate", "2026-12-13"},
                          {"SWCFR_ExecutFlag", 0},
                          {"SWCFR_CallTime", QDateTime(QDate(2026, 12, 13), QTime(22, 5))}}}));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, venue.server.httpPort());
    QVERIFY(socket.waitForConnected(5000));
    socket.write("GET " + QUrl(venue.pageUrl()).toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority)
                 + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QByteArray page;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
        page += socket.readAll();
    // The bytes are decoded only when all have been joined, because a Chinese character takes
    // several bytes in UTF-8 and could be split between two reads.
    const QString text = QString::fromUtf8(page + socket.readAll());
    QVERIFY2(text.contains(QStringLiteral("<b>全部存酒</b>")), qPrintable(text.right(1500)));
    QVERIFY(!text.contains(QStringLiteral("× 0")));
}

// Supplies main() with the application object that the desk's widgets need. The moc file is
// included below because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TestGuestRequest)
#include "tst_guestrequest.moc"
