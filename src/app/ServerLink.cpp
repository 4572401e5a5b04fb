/*
 * Carries both kinds of traffic with the main server: UDP datagrams through ServerLink's own
 * socket, and length-prefixed streams over a TCP socket that the caller has connected. Datagrams
 * arrive through the event loop and are passed on by a signal. FetchServerStream blocks until its
 * stream is complete or has failed, but it runs the event loop after each chunk, so other
 * handlers, the datagram ones among them, can run before it returns.
 */
#include "app/ServerLink.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkDatagram>
#include <QTcpSocket>
#include <QUdpSocket>

namespace sw {

ServerLink::ServerLink(QObject *parent)
    : QObject(parent)
    , m_socket(new QUdpSocket(this))
{
    connect(m_socket, &QUdpSocket::readyRead, this, &ServerLink::readPending);
}

ServerLink::~ServerLink() = default;

ServerLink::OpenResult ServerLink::open(quint16 port, const QString &bindAddress)
{
    // A bound socket cannot be bound again, so a repeated open starts by giving up the old port.
    close();
    const QHostAddress address
        = bindAddress.isEmpty() ? QHostAddress(QHostAddress::AnyIPv4) : QHostAddress(bindAddress);
    // Text that is no IP address gives a null address and fails here, before the port is touched.
    if (address.isNull())
        return OpenResult::Failed;
    // Exclusive, so a port another program holds is reported, not shared.
    if (m_socket->bind(address, port, QAbstractSocket::DontShareAddress))
        return OpenResult::Ok;
    return m_socket->error() == QAbstractSocket::AddressInUseError ? OpenResult::PortInUse : OpenResult::Failed;
}

void ServerLink::close()
{
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->close();
}

bool ServerLink::isOpen() const
{
    return m_socket->state() == QAbstractSocket::BoundState;
}

quint16 ServerLink::localPort() const
{
    return m_socket->localPort();
}

bool ServerLink::sendDiscovery(const QHostAddress &target, quint16 port, QString *error)
{
    // 3 is the length of "901". True means only that the datagram was handed to the network, not
    // that a server heard it.
    if (!target.isNull() && m_socket->writeDatagram(QByteArrayLiteral("901"), target, port) == 3)
        return true;
    if (error)
        *error = target.isNull() ? QStringLiteral("地址无效") : m_socket->errorString();
    return false;
}

void ServerLink::readPending()
{
    // One readyRead may stand for several datagrams, and those left unread would hold back later
    // signals, so the queue is drained.
    while (m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram d = m_socket->receiveDatagram();
        if (d.isValid())
            emit datagram(d.data(), d.senderAddress());
    }
}

namespace {

// Appends exactly n bytes to *into, or nothing when it returns false. *late is set only when the
// overall deadline ended the wait, not a silent or closed connection.
bool readExactly(QTcpSocket &socket, qint64 n, int timeoutMs, const QDeadlineTimer &deadline, QByteArray *into,
                 bool *late)
{
    while (socket.bytesAvailable() < n) {
        if (socket.state() != QAbstractSocket::ConnectedState && socket.bytesAvailable() < n)
            return false;
        if (deadline.hasExpired()) {
            *late = true;
            return false;
        }
        // Waits for the shorter of the two limits: with timeoutMs 5000 and 1200 ms left, 1200. A
        // wait that ends because the deadline passed goes round once more, so that the test above
        // can set *late.
        if (!socket.waitForReadyRead(int(qMin<qint64>(timeoutMs, qMax<qint64>(1, deadline.remainingTime())))))
            if (!deadline.hasExpired())
                return false;
    }
    into->append(socket.read(n));
    return true;
}

QString socketError(const QTcpSocket &socket, const QString &fallback)
{
    // UnknownSocketError is what a socket reports before anything went wrong, so its text would
    // say nothing.
    return socket.error() == QAbstractSocket::UnknownSocketError ? fallback : socket.errorString();
}

} // namespace

StreamResult FetchServerStream(QTcpSocket &socket, const QString &name, QByteArray *stream, int timeoutMs,
                               int deadlineMs)
{
    StreamResult r;
    const QDeadlineTimer deadline(deadlineMs);
    bool late = false;
    auto failure = [&](const QString &fallback) {
        return late ? QStringLiteral("从主服务器读取%1超时(超过%2秒)").arg(name).arg(deadlineMs / 1000.0)
                    : socketError(socket, fallback);
    };
    if (socket.state() != QAbstractSocket::ConnectedState) {
        r.ok = false;
        r.error = socketError(socket, QStringLiteral("Socket is not connected"));
        return r;
    }
    socket.write(name.toLatin1() + "\r\n");
    QByteArray head;
    if (!socket.waitForBytesWritten(timeoutMs) || !readExactly(socket, 4, timeoutMs, deadline, &head, &late)) {
        r.ok = false;
        r.error = failure(QStringLiteral("Read timed out"));
        // Late bytes of this reply would be read as the start of the next one. Aborting drops them
        // with the connection, and a further call on this socket stops at the state test above.
        socket.abort();
        return r;
    }
    // Each byte goes through quint8 first, or a char above 127 would spread its sign over the
    // higher bytes. Bytes 73 10 00 00 (hex) give 0x1073 = 4211. A set top bit makes the length
    // negative, which is refused below.
    const qint32 length = qint32(quint32(quint8(head[0])) | quint32(quint8(head[1])) << 8
                                 | quint32(quint8(head[2])) << 16 | quint32(quint8(head[3])) << 24);
    if (length == 0)
        return r;
    if (length < 0 || length > kMaxStreamLength) {
        r.ok = false;
        r.error = QStringLiteral("主服务器返回的数据长度无效(%1): %2").arg(name).arg(length);
        return r;
    }
    stream->reserve(length);
    // Progress is counted by the size of *stream itself, so it must be empty on entry. A length of
    // 50000 is read as 20481, 20481 and 9038 bytes, with an acknowledgement after each, the last
    // included.
    while (stream->size() < length) {
        const qint64 chunk = qMin<qint64>(length - stream->size(), kStreamChunk);
        if (!readExactly(socket, chunk, timeoutMs, deadline, stream, &late)) {
            r.ok = false;
            r.chunkFailure = true;
            r.error = failure(QStringLiteral("Read timed out"));
            socket.abort();
            return r;
        }
        socket.write("\r\n");
        socket.waitForBytesWritten(timeoutMs);
        QCoreApplication::processEvents();
    }
    return r;
}

} // namespace sw
