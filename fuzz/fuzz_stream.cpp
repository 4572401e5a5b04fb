// The main server's stream framing (a length, then acknowledged chunks),
// fed from a loopback peer that sends the input and hangs up.
#include "app/ServerLink.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_stream";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTcpServer server;
    if (!server.isListening() && !server.listen(QHostAddress::LocalHost, 0))
        abort();

    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    if (!client.waitForConnected(1000) || !server.waitForNewConnection(1000))
        return 0;
    QTcpSocket *peer = server.nextPendingConnection();
    peer->write(reinterpret_cast<const char *>(data), qint64(size));
    peer->flush();
    peer->waitForBytesWritten(1000);
    peer->disconnectFromHost();
    QByteArray stream;
    const sw::StreamResult r = sw::FetchServerStream(client, QStringLiteral("SiteRecord"), &stream, 20, 200);
    if (r.ok && stream.size() > sw::kMaxStreamLength)
        abort(); // beyond the documented bound
    delete peer;
    return 0;
}
