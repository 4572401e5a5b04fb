/*
 * Checks how the desk fetches a length-prefixed stream from its main server over TCP, and how the
 * reference main server hands out photos over HTTP. The stream tests script the server side on a
 * second thread, connect a plain socket to it, call FetchServerStream and compare the result with
 * the bytes kept. The replies they script are a 4-byte little-endian length followed by chunks of
 * at most 20481 bytes. The photo test starts a server process instead and reads from it through a
 * network access manager.
 */
#include "app/ServerLink.h"

#include "support/MainServerProcess.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace sw;

namespace {

// A scripted server on a thread of its own, since the desk's reads block:
// it reads one request line, then writes the reply pieces, waiting for an
// acknowledgement line after each piece marked so. It counts the acks.
class ScriptedStreamServer
{
public:
    // One write by the server. With waitAck set, the next piece is held back until the client
    // sends a line, so a missing acknowledgement stalls the script.
    struct Piece
    {
        QByteArray bytes;
        bool waitAck;
    };

    // A throwaway listener finds a free port and is closed again, so port() is known before the
    // thread runs; the thread then listens on that same number.
    explicit ScriptedStreamServer(QList<Piece> pieces)
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        m_port = probe.serverPort();
        probe.close();
        m_thread = QThread::create([this, pieces] {
            // Sockets belong to the thread that creates them, so the listener is built in here.
            // This thread runs no event loop: the waitFor calls do the actual reading and writing.
            QTcpServer server;
            if (!server.listen(QHostAddress::LocalHost, m_port) || !server.waitForNewConnection(10000))
                return;
            QTcpSocket *s = server.nextPendingConnection();
            // Waits for a whole line and drops it, so a script plays the same whichever stream is
            // asked for. False when nothing arrives for 10 seconds or the connection ends.
            auto readLine = [s] {
                while (!s->canReadLine())
                    if (!s->waitForReadyRead(10000))
                        return false;
                s->readLine();
                return true;
            };
            if (!readLine())
                return;
            for (const Piece &p : pieces) {
                s->write(p.bytes);
                s->waitForBytesWritten(10000);
                if (p.waitAck) {
                    if (!readLine())
                        return;
                    ++acks;
                }
            }
            s->disconnectFromHost();
            // A short reply may already be fully closed here, and waitForDisconnected is meant for
            // a socket that is not.
            if (s->state() != QAbstractSocket::UnconnectedState)
                s->waitForDisconnected(2000);
        });
        m_thread->start();
        // Gives the thread time to start listening before the test connects.
        QThread::msleep(100);
    }
    ~ScriptedStreamServer()
    {
        // A QThread must not be deleted while it runs, so the script gets time to end first.
        m_thread->wait(20000);
        delete m_thread;
    }
    quint16 port() const { return m_port; }
    // Raised on the server thread and read by the test, hence atomic.
    std::atomic<int> acks{0};

private:
    quint16 m_port = 0;
    QThread *m_thread = nullptr;
};

// Going through quint32 keeps the sign out of the shifts: 50000 (0xC350) gives 50 C3 00 00, and -5
// gives FB FF FF FF.
QByteArray le32(qint32 v)
{
    const quint32 u = quint32(v);
    const char bytes[4] = {char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF), char(u >> 24)};
    return QByteArray(bytes, 4);
}

} // namespace

class TestServerLink : public QObject
{
    Q_OBJECT

private slots:
    void chunksAreAcknowledged();
    void emptyReply();
    void badLengths_data();
    void badLengths();
    void truncatedStreamKeepsWhatArrived();
    void unconnectedSocketFails();
    void photosAreServedFromTheFolderOnly();
};

// The announced 50000 bytes come as 20481 + 20481 + 9038, and the script wants one acknowledgement
// for each chunk, the shorter last one included.
void TestServerLink::chunksAreAcknowledged()
{
    const QByteArray data(50000, 'x');
    ScriptedStreamServer server(
        {{le32(50000), false}, {data.left(20481), true}, {data.mid(20481, 20481), true}, {data.mid(40962), true}});
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, server.port());
    QVERIFY(s.waitForConnected(5000));
    QByteArray stream;
    const StreamResult r = FetchServerStream(s, QStringLiteral("STREAM_COMPANY_BIGLOGO"), &stream, 5000, 60000);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(stream, data);
    // The last acknowledgement may still be on its way when the fetch returns, so the count is
    // polled.
    QTRY_COMPARE(server.acks.load(), 3);
}

void TestServerLink::emptyReply()
{
    ScriptedStreamServer server({{le32(0), false}});
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, server.port());
    QVERIFY(s.waitForConnected(5000));
    // Filled beforehand to show that a length of 0 is a success that leaves the caller's buffer as
    // it was.
    QByteArray stream("kept");
    QVERIFY(FetchServerStream(s, QStringLiteral("STREAM_USER_LOGO"), &stream, 5000, 60000).ok);
    QCOMPARE(stream, QByteArray("kept"));
}

void TestServerLink::badLengths_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::newRow("negative") << le32(-5);
    QTest::newRow("beyond any site record") << le32(kMaxStreamLength + 1);
    // Half of the 4-byte length; the server then closes the connection.
    QTest::newRow("two bytes, then nothing") << QByteArray("\x10\x00", 2);
}

void TestServerLink::badLengths()
{
    QFETCH(QByteArray, head);
    ScriptedStreamServer server({{head, false}});
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, server.port());
    QVERIFY(s.waitForConnected(5000));
    QByteArray stream;
    const StreamResult r = FetchServerStream(s, QStringLiteral("STREAM_CLIENTINFO"), &stream, 1000, 60000);
    QVERIFY(!r.ok);
    // The length itself is at fault, before any chunk, so chunkFailure must stay false.
    QVERIFY(!r.chunkFailure);
    QVERIFY(!r.error.isEmpty());
    QVERIFY(stream.isEmpty());
}

void TestServerLink::truncatedStreamKeepsWhatArrived()
{
    // The second chunk breaks off after 100 bytes. Only the first, complete one may be kept, so no
    // 'b' shows up in the stream, and the socket must not be left connected for another request.
    ScriptedStreamServer server({{le32(50000), false}, {QByteArray(20481, 'a'), true}, {QByteArray(100, 'b'), false}});
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, server.port());
    QVERIFY(s.waitForConnected(5000));
    QByteArray stream;
    const StreamResult r = FetchServerStream(s, QStringLiteral("STREAM_CLIENTINFO"), &stream, 1000, 60000);
    QVERIFY(!r.ok);
    QVERIFY(r.chunkFailure);
    QCOMPARE(stream, QByteArray(20481, 'a'));
    QVERIFY(s.state() != QAbstractSocket::ConnectedState);
}

void TestServerLink::unconnectedSocketFails()
{
    QTcpSocket s;
    QByteArray stream;
    const StreamResult r = FetchServerStream(s, QStringLiteral("STREAM_CLIENTINFO"), &stream, 1000, 60000);
    QVERIFY(!r.ok);
    QVERIFY(!r.error.isEmpty());
}

void TestServerLink::photosAreServedFromTheFolderOnly()
{
#ifdef Q_OS_WIN
    QSKIP("the reference main server is a program of the Linux host");
#endif
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("photos"));
    QFile photo(dir.filePath(QStringLiteral("photos/w1.jpg")));
    QVERIFY(photo.open(QIODevice::WriteOnly));
    photo.write("\xFF\xD8jpeg");
    photo.close();
    // Lies beside the photos folder, one level above what the server was given, so that
    // "../secret.txt" would name an existing file.
    QFile secret(dir.filePath(QStringLiteral("secret.txt")));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write("no");
    secret.close();

    test::MainServerProcess server;
    QString error;
    QVERIFY2(server.start({QStringLiteral("--photos"), dir.filePath(QStringLiteral("photos"))}, &error),
             qPrintable(error));
    QNetworkAccessManager net;
    auto get = [&](const QString &id, int *status) {
        // The id goes in last on purpose: it may hold "%2F", which a later arg() call would take
        // for a place marker.
        QNetworkReply *reply = net.get(QNetworkRequest(
            QUrl(QStringLiteral("http://127.0.0.1:%1/GetPhoto.aspx?Flag=12&id=%2").arg(server.httpPort()).arg(id))));
        // The request runs asynchronously, so a local event loop turns it into a blocking call
        // that ends when the reply is finished.
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        return body;
    };
    int status = 0;
    QCOMPARE(get(QStringLiteral("StoreWineImage/w1.jpg"), &status), QByteArray("\xFF\xD8jpeg"));
    QCOMPARE(status, 200);
    get(QStringLiteral("StoreWineImage/..%2Fsecret.txt"), &status);
    QCOMPARE(status, 404);
    get(QStringLiteral("StoreWineImage/missing.jpg"), &status);
    QCOMPARE(status, 404);
}

// The event loop and the network classes need no more than a core application, so no display is
// required.
QTEST_GUILESS_MAIN(TestServerLink)
#include "tst_serverlink.moc"
