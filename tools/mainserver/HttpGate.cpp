#include "HttpGate.h"

#include <QDateTime>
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

// A header name is a token: a space before the colon or a folded line is
// read differently by different servers.
bool plainName(const QByteArray &name)
{
    if (name.isEmpty())
        return false;
    for (const char c : name)
        if (c <= ' ' || c == 0x7f || c == '"' || c == '(' || c == ')' || c == ',' || c == '/' || c == ';' || c == '<'
            || c == '=' || c == '>' || c == '?' || c == '@' || c == '[' || c == '\\' || c == ']' || c == '{'
            || c == '}')
            return false;
    return true;
}

// The slots' owner: an IPv4 address, or the /64 an IPv6 host is given.
QByteArray shareOf(const QHostAddress &peer)
{
    bool v4 = false;
    const quint32 ip4 = peer.toIPv4Address(&v4);
    if (v4)
        return QByteArray::number(ip4);
    const Q_IPV6ADDR ip6 = peer.toIPv6Address();
    return QByteArray(reinterpret_cast<const char *>(ip6.c), 8).toHex();
}

} // namespace

// How a head says its body is framed. A second length, or a length beside
// a transfer coding, is how a request is hidden inside another one's body
// for whatever stands between the guest and the gate: such a head is
// refused, never guessed at.
struct HttpGate::Framing
{
    enum Problem { None, BadLength, Repeated, Coded };
    qint64 length = 0;
    bool lengthGiven = false;
    bool coded = false; // a Transfer-Encoding
    Problem problem = None;
};

HttpGate::Framing HttpGate::framingOf(const QByteArray &head)
{
    Framing f;
    for (const QByteArray &raw : head.split('\n')) {
        const QByteArray line = raw.trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        if (name == "transfer-encoding") {
            f.coded = true;
        } else if (name == "content-length") {
            if (f.lengthGiven) {
                f.problem = Framing::Repeated;
                continue;
            }
            f.lengthGiven = true;
            bool ok = false;
            const QByteArray value = line.mid(colon + 1).trimmed();
            f.length = value.toLongLong(&ok);
            if (!ok || f.length < 0 || value.startsWith('+') || value.startsWith('-'))
                f.problem = Framing::BadLength;
        }
    }
    if (f.problem == Framing::None && f.coded)
        f.problem = Framing::Coded;
    return f;
}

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
        const QByteArray address = shareOf(socket->peerAddress());
        if (m_conns.size() >= m_limits.maxConnections || m_perAddress.value(address) >= m_limits.maxPerAddress) {
            // Full, or this address has its share: said at once, so a flood
            // costs no more than its sockets.
            socket->write("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QTimer::singleShot(1000, socket, [socket] { socket->abort(); });
            continue;
        }
        Connection &c = m_conns[socket];
        c.address = address;
        c.openedMs = QDateTime::currentMSecsSinceEpoch();
        ++m_perAddress[address];
        // Qt's own buffer is bounded too: past it the kernel holds the bytes
        // and TCP slows the sender down.
        socket->setReadBufferSize(qint64(m_limits.maxHeadBytes) + m_limits.maxBodyBytes + 1);
        c.deadline = new QTimer(this);
        c.deadline->setSingleShot(true);
        // Not restarted by data: a head sent a byte at a time still has to
        // be whole within the time.
        connect(c.deadline, &QTimer::timeout, this, [this, socket] { close(socket); });
        startDeadline(c);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        // The next request is read once the last answer has gone.
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] {
            auto it = m_conns.find(socket);
            if (it == m_conns.end() || it->closing || socket->bytesToWrite() > 0)
                return;
            startDeadline(*it);
            onReadable(socket);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { close(socket); });
    }
}

void HttpGate::startDeadline(Connection &c)
{
    const qint64 left = c.openedMs + m_limits.lifetimeMs - QDateTime::currentMSecsSinceEpoch();
    c.deadline->start(int(qMax<qint64>(0, qMin<qint64>(m_limits.headTimeoutMs, left))));
}

void HttpGate::onReadable(QTcpSocket *socket)
{
    auto it = m_conns.find(socket);
    if (it == m_conns.end())
        return;
    if (it->closing) {
        socket->readAll();
        return;
    }
    for (;;) {
        // An answer not yet taken: nothing more is read or answered, so a
        // client that pipelines and never reads holds one answer here and
        // its requests wait in its own socket.
        if (socket->bytesToWrite() > 0)
            return;
        QByteArray &buffer = it->buffer;
        // Never more than one head, one body and a byte held for a client.
        buffer
            += socket->read(qMax<qint64>(0, qint64(m_limits.maxHeadBytes) + m_limits.maxBodyBytes + 1 - buffer.size()));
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
        const Framing framing = framingOf(head);
        QByteArray body;
        if (framing.problem == Framing::None && framing.length > 0 && framing.length <= m_limits.maxBodyBytes
            && head.startsWith("POST ")) {
            if (buffer.size() < end + separator + framing.length)
                return;
            body = buffer.mid(end + separator, framing.length);
            buffer.remove(0, end + separator + framing.length);
        } else {
            buffer.remove(0, end + separator);
        }
        if (!answer(socket, head, framing, body))
            return;
        it = m_conns.find(socket);
        if (it == m_conns.end() || (it->buffer.isEmpty() && socket->bytesAvailable() == 0))
            return;
    }
}

bool HttpGate::answer(QTcpSocket *socket, const QByteArray &head, const Framing &framing, const QByteArray &body)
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
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0 || !plainName(lines[i].left(colon))) {
            refuse(socket, 400);
            return false;
        }
        const QByteArray name = lines[i].left(colon).toLower();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        if (name == "connection")
            connection = value.toLower();
        else if (name == "content-type")
            contentType = value.toLower();
    }
    if (method != "GET" && method != "HEAD" && method != "POST") {
        refuse(socket, 405, "Allow: GET, HEAD, POST\r\n");
        return false;
    }
    if (framing.problem == Framing::BadLength || framing.problem == Framing::Repeated
        || (framing.coded && (framing.lengthGiven || method == "POST"))) {
        refuse(socket, 400);
        return false;
    }
    if (method == "POST") {
        if (framing.length > m_limits.maxBodyBytes) {
            refuse(socket, 413);
            return false;
        }
        if (!framing.lengthGiven) {
            refuse(socket, 411);
            return false;
        }
        if (contentType.split(';').value(0).trimmed() != "application/x-www-form-urlencoded") {
            refuse(socket, 415);
            return false;
        }
    } else if (framing.length != 0 || framing.coded) {
        refuse(socket, 413);
        return false;
    }
    Connection &c = m_conns[socket];
    ++c.answered;
    // A connection is given back after its lifetime or its requests, so
    // that nobody keeps a slot by asking now and then.
    const bool spent
        = c.answered >= m_limits.maxRequests || QDateTime::currentMSecsSinceEpoch() - c.openedMs >= m_limits.lifetimeMs;
    const bool keepAlive
        = !spent && (request[2] == "HTTP/1.1" ? !connection.contains("close") : connection.contains("keep-alive"));
    Request r;
    r.method = method == "POST" ? method : QByteArrayLiteral("GET");
    r.url = QUrl::fromEncoded(request[1]);
    r.body = body;
    r.peer = socket->peerAddress();
    const Response response = m_handler(r);
    const QByteArray type
        = response.contentType.isEmpty() ? QByteArrayLiteral("text/plain; charset=utf-8") : response.contentType;
    const QByteArray text = response.status == 200 || !response.body.isEmpty()
        ? response.body
        : QByteArray::number(response.status) + ' ' + reason(response.status) + '\n';
    send(socket, response.status, type, text, method != "HEAD", keepAlive,
         response.status == 405 ? QByteArrayLiteral("Allow: GET, HEAD\r\n") : QByteArray());
    if (!m_conns.contains(socket))
        return false;
    // More than one answer waiting means the client takes none of them.
    if (socket->bytesToWrite() > qMax<qint64>(m_limits.maxUnsentBytes, text.size() + 1024)) {
        close(socket);
        return false;
    }
    return keepAlive;
}

void HttpGate::send(QTcpSocket *socket, int status, const QByteArray &contentType, const QByteArray &body,
                    bool withBody, bool keepAlive, const QByteArray &extraHeaders, bool refusal)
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
    if (keepAlive)
        return;
    // A request refused by its head may still be sending its body; one
    // answered whole has nothing more coming unless it pipelined.
    const auto it = m_conns.constFind(socket);
    const bool unread = socket->bytesAvailable() > 0 || (it != m_conns.cend() && !it->buffer.isEmpty());
    finish(socket, unread || refusal);
}

void HttpGate::finish(QTcpSocket *socket, bool linger)
{
    auto it = m_conns.find(socket);
    if (it == m_conns.end())
        return;
    it->buffer.clear();
    it->closing = true;
    // The deadline still ends a client that will not take the answer.
    it->deadline->start(m_limits.headTimeoutMs);
    if (!linger) {
        socket->disconnectFromHost();
        return;
    }
    // A refused client may still be sending: what it sends is read and
    // dropped for a moment, since closing on unread data would reset the
    // connection before the client has read why.
    QTimer::singleShot(1000, socket, [this, socket] {
        if (m_conns.contains(socket))
            socket->disconnectFromHost();
    });
}

void HttpGate::refuse(QTcpSocket *socket, int status, const QByteArray &extraHeaders)
{
    send(socket, status, "text/plain; charset=utf-8", QByteArray::number(status) + ' ' + reason(status) + '\n', true,
         false, extraHeaders, true);
}

void HttpGate::close(QTcpSocket *socket)
{
    auto it = m_conns.find(socket);
    if (it == m_conns.end())
        return;
    auto share = m_perAddress.find(it->address);
    if (share != m_perAddress.end() && --*share <= 0)
        m_perAddress.erase(share);
    if (it->deadline)
        it->deadline->deleteLater();
    m_conns.erase(it);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}
