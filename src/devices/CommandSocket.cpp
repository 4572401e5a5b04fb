/*
 * Carries line-based commands over a local socket. The server side cuts incoming bytes into lines,
 * passes them trimmed to handle and writes back the result plus a newline, all from the event loop
 * of the server's thread. The sending side blocks while it waits for the answer, so it cannot run
 * in that same thread.
 */
#include "devices/CommandSocket.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace sw {

QLocalServer *ListenForCommands(const QString &name, int maxLine, QObject *owner,
                                std::function<QByteArray(const QByteArray &)> handle)
{
    auto *server = new QLocalServer(owner);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left behind by a crashed process would make listen fail on Unix.
    QLocalServer::removeServer(name);
    if (!server->listen(name)) {
        delete server;
        return nullptr;
    }
    QObject::connect(server, &QLocalServer::newConnection, server, [server, maxLine, handle] {
        while (QLocalSocket *s = server->nextPendingConnection()) {
            QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            QObject::connect(s, &QLocalSocket::readyRead, s, [s, maxLine, handle] {
                while (s->canReadLine())
                    s->write(handle(s->readLine(maxLine).trimmed()) + '\n');
                // Whole lines are consumed by now, so what remains is an unfinished one; the limit
                // stops a sender that omits the newline.
                if (s->bytesAvailable() > maxLine) // no command is that long
                    s->abort();
            });
        }
    });
    return server;
}

bool SendCommand(const QString &name, const QByteArray &command, const QString &notListening, const QString &device,
                 QString *answer)
{
    QLocalSocket s;
    s.connectToServer(name);
    if (!s.waitForConnected(3000)) {
        *answer = notListening;
        return false;
    }
    s.write(command + '\n');
    if (!s.waitForBytesWritten(3000)) {
        *answer = device + QStringLiteral("没有应答");
        return false;
    }
    // The answer may arrive in pieces, and the 3000 ms start again with every piece.
    while (!s.canReadLine())
        if (!s.waitForReadyRead(3000)) {
            *answer = device + QStringLiteral("没有应答");
            return false;
        }
    *answer = QString::fromUtf8(s.readLine(1 << 20).trimmed());
    return true;
}

} // namespace sw
