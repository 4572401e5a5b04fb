// The page behind a slip's QR code, served by the reference main server:
// the right token shows the card's bottles, any other token gets 404; the
// page is looked at in headless Chromium as a guest's phone would.
#include "base/CodecKeys.h"
#include "base/Codecs.h"
#include "base/GuestToken.h"

#include "support/MainServerProcess.h"
#include "support/Screenshot.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace sw;
using namespace sw::test;

namespace {

const QByteArray kSecret("venue-guest-secret-1");

struct Reply
{
    int status = 0;
    QString body;
};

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

QString chromium()
{
    for (const char *name : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
        if (QFile::exists(QString::fromLatin1(name)))
            return QString::fromLatin1(name);
    return {};
}

} // namespace

class TestGuestPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tokens_data();
    void tokens();
    void inChromium();

private:
    QUrl pageOf(const QString &token) const;

    QTemporaryDir m_dir;
    MainServerProcess m_server;
};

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
    QProcess ctl;
    ctl.start(QDir(qEnvironmentVariable("STOREWINE_BIN_DIR")).filePath(QStringLiteral("tools/storewinectl")),
              {QStringLiteral("--config"), ini.fileName(), QStringLiteral("init-db")});
    QVERIFY(ctl.waitForFinished(60000));
    QCOMPARE(ctl.exitCode(), 0);
    {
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
              "('B1', '0000002', '人头马XO', 1, '2027-06-01')"})
            QVERIFY2(q.exec(QString::fromUtf8(sql)), qPrintable(q.lastError().text()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    QString error;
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
    if (!token.isNull())
        url.setQuery(QStringLiteral("t=") + QString::fromLatin1(QUrl::toPercentEncoding(token)));
    return url;
}

// Each row is a token a phone may send; only the venue's own open a page.
void TestGuestPage::tokens_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<int>("status");
    const QString good = GuestToken(QStringLiteral("0000001"), kSecret);
    QString altered = good;
    altered[altered.size() - 1] = altered.endsWith(QLatin1Char('0')) ? QLatin1Char('1') : QLatin1Char('0');
    QTest::newRow("the card's token") << good << 200;
    QTest::newRow("one character changed") << altered << 404;
    QTest::newRow("another card, this card's code")
        << QStringLiteral("0000002") + good.mid(good.indexOf(QLatin1Char('.'))) << 404;
    QTest::newRow("signed with another secret") << GuestToken(QStringLiteral("0000001"), "guess") << 404;
    QTest::newRow("a card number alone") << QStringLiteral("0000001") << 404;
    QTest::newRow("no token") << QString() << 404;
    QTest::newRow("SQL in the card number")
        << QStringLiteral("0000001' OR '1'='1.0123456789abcdef0123456789abcdef") << 404;
    QTest::newRow("a card that is not there, well signed") << GuestToken(QStringLiteral("0009999"), kSecret) << 404;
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
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("chromium is not installed (scripts/install-deps)");
        QSKIP("chromium is not installed");
    }
    const QString profile = m_dir.filePath(QStringLiteral("chromium-profile"));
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
    dom.start(browser, common + QStringList{QStringLiteral("--dump-dom"), url});
    QVERIFY(dom.waitForFinished(60000));
    const QString text = QString::fromUtf8(dom.readAllStandardOutput());
    QVERIFY2(text.contains(QStringLiteral("我的存酒")) && text.contains(QStringLiteral("芝华士12年")),
             qPrintable(text.left(2000) + QString::fromUtf8(dom.readAllStandardError()).left(2000)));
    const QString shotDir = qEnvironmentVariable("STOREWINE_SCREENSHOT_DIR", m_dir.path());
    QDir().mkpath(shotDir);
    const QString shot = QDir(shotDir).filePath(QStringLiteral("guest-page.png"));
    QProcess png;
    png.start(browser, common + QStringList{QStringLiteral("--screenshot=") + shot, url});
    QVERIFY(png.waitForFinished(60000));
    QVERIFY2(QFileInfo(shot).size() > 1000, qPrintable(QString::fromUtf8(png.readAllStandardError()).left(2000)));
}

QTEST_GUILESS_MAIN(TestGuestPage)
#include "tst_guestpage.moc"
