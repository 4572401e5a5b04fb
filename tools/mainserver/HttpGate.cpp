#include "HttpGate.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 403:
        return "Forbidden";
    case 405:
        return "Method Not Allowed";
    case 411:
        return "Length Required";
    case 415:
        return "Unsupported Media Type";
    case 423:
        return "Locked";
    case 429:
        return "Too Many Requests";
    case 413:
        return "Content Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 503:
        return "Service Unavailable";
    default:
        return "Error";
    }
}

// The body a head announces: 0 for none, -1 when its length is not a plain
// number (or it is chunked, which no form needs).
qint64 announcedBody(const QByteArray &head)
{
    qint64 length = 0;
    for (const QByteArray &raw : head.split('\n')) {
        const QByteArray line = raw.trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        if (name == "transfer-encoding")
            return -1;
        if (name == "content-length") {
            bool ok = false;
            const QByteArray value = line.mid(colon + 1).trimmed();
            length = value.toLongLong(&ok);
            if (!ok || length < 0 || value.startsWith('+'))
                return -1;
        }
    }
    return length;
}

} // namespace

HttpGate::HttpGate(Handler handler, QObject *parent)
    : HttpGate(std::move(handler), Limits(), parent)
{
}

HttpGate::HttpGate(Handler handler, const Limits &limits, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
    , m_limits(limits)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &HttpGate::onConnection);
}

HttpGate::~HttpGate() = default;

bool HttpGate::listen(const QHostAddress &address, quint16 port, QString *error)
{
    if (m_server->listen(address, port))
        return true;
    *error = m_server->errorString();
    return false;
}

quint16 HttpGate::port() const
{
    return m_server->serverPort();
}

void HttpGate::onConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        if (m_buffers.size() >= m_limits.maxConnections) {
            // Full: said at once, so a flood costs no more than its sockets.
            socket->write("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QTimer::singleShot(1000, socket, [socket] { socket->abort(); });
            continue;
        }
        m_buffers.insert(socket, {});
        // Qt's own buffer is bounded too: past it the kernel holds the bytes
        // and TCP slows the sender down.
        socket->setReadBufferSize(qint64(m_limits.maxHeadBytes) + m_limits.maxBodyBytes + 1);
        auto *deadline = new QTimer(this);
        deadline->setSingleShot(true);
        deadline->setInterval(m_limits.headTimeoutMs);
        // Not restarted by data: a head sent a byte at a time still has to
        // be whole within the time.
        connect(deadline, &QTimer::timeout, this, [this, socket] { close(socket); });
        deadline->start();
        m_deadlines.insert(socket, deadline);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { close(socket); });
    }
}

void HttpGate::onReadable(QTcpSocket *socket)
{
    auto it = m_buffers.find(socket);
    if (it == m_buffers.end())
        return;
    if (m_closing.contains(socket)) {
        socket->readAll();
        return;
    }
    for (;;) {
        QByteArray &buffer = *it;
        // Never more than one head, one body and a byte held for a client.
        buffer += socket->read(
            qMax<qint64>(0, qint64(m_limits.maxHeadBytes) + m_limits.maxBodyBytes + 1 - buffer.size()));
        qsizetype end = buffer.indexOf("\r\n\r\n");
        qsizetype separator = 4;
        if (end < 0) {
            end = buffer.indexOf("\n\n");
            separator = 2;
        }
        if (end < 0 ? buffer.size() > m_limits.maxHeadBytes : end + separator > m_limits.maxHeadBytes) {
            refuse(socket, 431);
            return;
        }
        if (end < 0)
            return;
        const QByteArray head = buffer.left(end);
        // A body the gate will take waits whole in the buffer; any other is
        // refused by answer() before it is read.
        const qint64 length = announcedBody(head);
        QByteArray body;
        if (length > 0 && length <= m_limits.maxBodyBytes && head.startsWith("POST ")) {
            if (buffer.size() < end + separator + length)
                return;
            body = buffer.mid(end + separator, length);
            buffer.remove(0, end + separator + length);
        } else {
            buffer.remove(0, end + separator);
        }
        if (!answer(socket, head, body))
            return;
        // Kept alive: the next request has the same time to arrive whole.
        m_deadlines.value(socket)->start();
        it = m_buffers.find(socket);
        if (it == m_buffers.end() || (it->isEmpty() && socket->bytesAvailable() == 0))
            return;
    }
}

bool HttpGate::answer(QTcpSocket *socket, const QByteArray &head, const QByteArray &body)
{
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray &line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    const QList<QByteArray> request = lines.value(0).split(' ');
    if (request.size() != 3 || !request[2].startsWith("HTTP/1.") || !request[1].startsWith('/')) {
        refuse(socket, 400);
        return false;
    }
    const QByteArray method = request[0];
    QByteArray connection, contentType;
    bool lengthGiven = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0) {
            refuse(socket, 400);
            return false;
        }
        const QByteArray name = lines[i].left(colon).trimmed().toLower();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        if (name == "connection")
            connection = value.toLower();
        else if (name == "content-length")
            lengthGiven = true;
        else if (name == "content-type")
            contentType = value.toLower();
    }
    if (method != "GET" && method != "HEAD" && method != "POST") {
        refuse(socket, 405, "Allow: GET, HEAD, POST\r\n");
        return false;
    }
    const qint64 length = announcedBody(head);
    if (method == "POST") {
        if (length < 0 || length > m_limits.maxBodyBytes) {
            refuse(socket, length < 0 && !head.toLower().contains("transfer-encoding") ? 400 : 413);
            return false;
        }
        if (!lengthGiven) {
            refuse(socket, 411);
            return false;
        }
        if (contentType.split(';').value(0).trimmed() != "application/x-www-form-urlencoded") {
            refuse(socket, 415);
            return false;
        }
    } else if (length != 0) {
        refuse(socket, 413);
        return false;
    }
    const bool keepAlive = request[2] == "HTTP/1.1" ? !connection.contains("close") : connection.contains("keep-alive");
    Request r;
    r.method = method == "POST" ? method : QByteArrayLiteral("GET");
    r.url = QUrl::fromEncoded(request[1]);
    r.body = body;
    r.peer = socket->peerAddress();
    const Response response = m_handler(r);
    const QByteArray type = response.contentType.isEmpty() ? QByteArrayLiteral("text/plain; charset=utf-8")
                                                           : response.contentType;
    const QByteArray text = response.status == 200 || !response.body.isEmpty()
        ? response.body
        : QByteArray::number(response.status) + ' ' + reason(response.status) + '\n';
    send(socket, response.status, type, text, method != "HEAD", keepAlive,
         response.status == 405 ? QByteArrayLiteral("Allow: GET, HEAD\r\n") : QByteArray());
    return keepAlive;
}

void HttpGate::send(QTcpSocket *socket, int status, const QByteArray &contentType, const QByteArray &body,
                    bool withBody, bool keepAlive, const QByteArray &extraHeaders)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    out += "Content-Type: " + contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n";
    // A page with a form that moves wine: no script, no other site's frame
    // around it, and its form sent nowhere else.
    if (contentType.startsWith("text/html"))
        out += "Content-Security-Policy: default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; "
               "frame-ancestors 'none'; base-uri 'none'\r\n";
    out += extraHeaders;
    out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    if (withBody)
        out += body;
    socket->write(out);
    if (!keepAlive)
        finish(socket, withBody && status != 200);
}

void HttpGate::finish(QTcpSocket *socket, bool linger)
{
    m_buffers[socket].clear();
    m_closing.insert(socket);
    // The deadline still ends a client that will not take the answer.
    m_deadlines.value(socket)->start();
    if (!linger) {
        socket->disconnectFromHost();
        return;
    }
    // A refused client may still be sending: what it sends is read and
    // dropped for a moment, since closing on unread data would reset the
    // connection before the client has read why.
    QTimer::singleShot(1000, socket, [this, socket] {
        if (m_buffers.contains(socket))
            socket->disconnectFromHost();
    });
}

void HttpGate::refuse(QTcpSocket *socket, int status, const QByteArray &extraHeaders)
{
    send(socket, status, "text/plain; charset=utf-8", QByteArray::number(status) + ' ' + reason(status) + '\n', true,
         false, extraHeaders);
}

void HttpGate::close(QTcpSocket *socket)
{
    if (!m_buffers.remove(socket))
        return;
    m_closing.remove(socket);
    if (QTimer *deadline = m_deadlines.take(socket))
        deadline->deleteLater();
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}
