/*
 * Answers UDP discovery, hands out named byte streams over TCP in acknowledged chunks, and routes
 * HTTP requests to the guest page, its form, the photos and a health check. start() opens the
 * ports; from then on Qt's signals drive the work. A TCP socket has a Transfer in m_transfers,
 * which onReadable() moves from request line to chunk to acknowledgement until the socket
 * disconnects. HTTP arrives through an HttpGate, which checks method and framing before answer()
 * picks a route. Log lines share a budget per second, so turnLogSecond() runs before its counters
 * are used.
 */
#include "SiteServer.h"

#include "GuestPage.h"
#include "HttpGate.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>
#include <QUdpSocket>
#include <QUrlQuery>

#include <cstdio>

namespace {

// A request line longer than any request name is garbage; drop the peer.
constexpr int kMaxRequestLine = 256;
// A client that does not read its replies is not read from either once this
// much waits to be sent, so it cannot make the server hold more.
constexpr qint64 kMaxPendingReply = 256 * 1024;
// Both the socket's own buffer and the size of one read. onReadable() reads more only while it
// holds at most 256 bytes without a line end, so a client's buffer stays within 256 + 16384 bytes.
constexpr qint64 kReadBuffer = 16 * 1024;
constexpr int kLogLinesPerSecond = 20;

} // namespace

// Binds nothing yet; the UDP socket exists from here on, so udpPort() needs no null check where
// tcpPort() does.
SiteServer::SiteServer(const Options &options, QHash<QString, QByteArray> streams, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_streams(std::move(streams))
    , m_udp(new QUdpSocket(this))
{
}

SiteServer::~SiteServer() = default;

// The function holds a bare this, so the server must outlive whatever calls it.
std::function<void(const QString &, const QString &, bool)> SiteServer::guestLog()
{
    return [this](const QString &line, const QString &address, bool kept) {
        if (kept)
            logKept(line);
        else
            logRefusal(line, address);
    };
}

// On false, *error says which port or configuration failed, and what was opened before the failure
// stays open.
bool SiteServer::start(QString *error)
{
    if (!m_udp->bind(m_options.bind, m_options.udpPort)) {
        *error = QStringLiteral("UDP %1: %2").arg(m_options.udpPort).arg(m_udp->errorString());
        return false;
    }
    connect(m_udp, &QUdpSocket::readyRead, this, &SiteServer::onDatagram);
    if (m_options.streams) {
        m_tcp = new QTcpServer(this);
        if (!m_tcp->listen(m_options.bind, m_options.tcpPort)) {
            *error = QStringLiteral("TCP %1: %2").arg(m_options.tcpPort).arg(m_tcp->errorString());
            return false;
        }
        connect(m_tcp, &QTcpServer::newConnection, this, &SiteServer::onConnection);
    }
    // Loaded before the HTTP port opens, so a configuration that fails to load ends the start with
    // no HTTP port taken.
    if (!m_options.guestConfig.isEmpty()) {
        m_guest = std::make_shared<sw::GuestPage>();
        m_guest->setLog(guestLog());
        if (!m_guest->load(m_options.guestConfig, error))
            return false;
    }
    // Either feature opens the port; the handler of the one left out answers for its absence
    // itself.
    if (!m_options.photoFolder.isEmpty() || m_guest) {
        m_http = new HttpGate([this](const HttpGate::Request &request) { return answer(request); }, this);
        if (!m_http->listen(m_options.bind, m_options.httpPort, error)) {
            *error = QStringLiteral("HTTP %1: %2").arg(m_options.httpPort).arg(*error);
            return false;
        }
        // Read back from the gate, since a configured port of 0 lets the system choose one.
        m_httpPort = m_http->port();
    }
    log(QStringLiteral("listening on %1 udp %2 tcp %3 http %4")
            .arg(m_options.bind.toString())
            .arg(udpPort())
            .arg(tcpPort())
            .arg(httpPort()));
    return true;
}

// The HTTP routes: a path, whether it takes a POST or a GET (a HEAD too),
// and what answers it; a path served by no row is not found, a POST to it
// not allowed.
const SiteServer::Route SiteServer::kRoutes[] = {
    {"/health", Route::Both, &SiteServer::health},
    {"/GetWine.aspx", Route::Get, &SiteServer::guestPage},
    {"/GetWine.aspx", Route::Post, &SiteServer::guestForm},
    {"/GetPhoto.aspx", Route::Get, &SiteServer::photo},
};

// The gate passes a HEAD on as a GET, so one flag is enough. A POST to /GetPhoto.aspx finds a row
// that is not for POST, falls through the table and gets 405; a GET of an unlisted path gets 404.
HttpGate::Response SiteServer::answer(const HttpGate::Request &request) const
{
    const bool post = request.method == "POST";
    for (const Route &r : kRoutes)
        if (request.url.path() == QLatin1String(r.path)
            && (r.methods == Route::Both || (r.methods == Route::Post) == post))
            return (this->*r.answer)(request);
    // The gate fills the empty body with the status line's text and adds an Allow header to a 405.
    return {post ? 405 : 404, {}, {}};
}

HttpGate::Response SiteServer::health(const HttpGate::Request &) const
{
    // Read at each request: a reload may have replaced it.
    const std::shared_ptr<sw::GuestPage> guest = m_guest;
    QString why;
    if (guest && !guest->healthy(&why))
        return {503, QByteArrayLiteral("text/plain; charset=utf-8"),
                QByteArrayLiteral("database: ") + why.toUtf8() + '\n'};
    return {200, QByteArrayLiteral("text/plain; charset=utf-8"), QByteArrayLiteral("ok\n")};
}

// The local shared pointer keeps the page alive for the whole call, even if a reload swaps m_guest
// meanwhile. An empty Response is a 404 by its default status.
HttpGate::Response SiteServer::guestPage(const HttpGate::Request &request) const
{
    const std::shared_ptr<sw::GuestPage> guest = m_guest;
    if (!guest)
        return {};
    const sw::GuestPage::Answer a
        = guest->page(QUrlQuery(request.url).queryItemValue(QStringLiteral("t"), QUrl::FullyDecoded));
    if (a.html.isEmpty())
        return {};
    return {a.status, QByteArrayLiteral("text/html; charset=utf-8"), a.html};
}

// The token comes from the URL's query, as for the page itself; the body goes on undecoded.
HttpGate::Response SiteServer::guestForm(const HttpGate::Request &request) const
{
    // Only the guest page takes a form.
    const std::shared_ptr<sw::GuestPage> guest = m_guest;
    if (!guest)
        return {405, {}, {}};
    const sw::GuestPage::Answer a
        = guest->post(QUrlQuery(request.url).queryItemValue(QStringLiteral("t"), QUrl::FullyDecoded), request.body,
                      request.peer.toString());
    if (a.html.isEmpty())
        return {};
    return {a.status, QByteArrayLiteral("text/html; charset=utf-8"), a.html};
}

HttpGate::Response SiteServer::photo(const HttpGate::Request &request) const
{
    const QString folder = m_options.photoFolder;
    if (folder.isEmpty())
        return {};
    // id=StoreWineImage/<file>: only a plain file name of the folder is
    // served, never a path that climbs out of it.
    const QString id = QUrlQuery(request.url).queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
    const QString prefix = QStringLiteral("StoreWineImage/");
    const QString name = id.startsWith(prefix) ? id.mid(prefix.size()) : QString();
    static const QRegularExpression plain(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9][A-Za-z0-9._-]*")));
    // "../a.jpg" fails the pattern by its first character, and "a..jpg" passes it but is stopped
    // by the second test. An id without the prefix leaves an empty name, which the pattern refuses
    // too.
    if (!plain.match(name).hasMatch() || name.contains(QLatin1String("..")))
        return {};
    QFile f(QDir(folder).filePath(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return {200, QByteArrayLiteral("image/jpeg"), f.readAll()};
}

quint16 SiteServer::tcpPort() const
{
    return m_tcp ? m_tcp->serverPort() : 0;
}

quint16 SiteServer::udpPort() const
{
    return m_udp->localPort();
}

quint16 SiteServer::httpPort() const
{
    return m_httpPort;
}

// The new page is loaded completely before it replaces the old one, so a failed reload leaves the
// old page serving.
bool SiteServer::reloadGuestPage(QString *error)
{
    if (m_options.guestConfig.isEmpty()) {
        *error = QStringLiteral("no guest page is served");
        return false;
    }
    auto fresh = std::make_shared<sw::GuestPage>();
    fresh->setLog(guestLog());
    if (!fresh->load(m_options.guestConfig, error))
        return false;
    m_guest = std::move(fresh);
    return true;
}

void SiteServer::write(const QString &line, Priority priority)
{
    QTextStream out(stderr);
    // sd-daemon's "<N>" prefix, only when the journal reads the stream.
    static const bool journal = qEnvironmentVariableIsSet("JOURNAL_STREAM");
    if (journal)
        out << '<' << int(priority) << '>';
    // A line break inside a message would start a second log entry without a priority, so it
    // becomes a space.
    out << QString(line).replace(QLatin1Char('\n'), QLatin1Char(' ')) << Qt::endl;
}

// Reports what the past second held back, then resets the counters. It uses write() directly,
// outside the budget, and so adds at most 22 lines: one for suppressed lines, twenty for addresses
// and one sum. A clock set back also counts as a new second.
void SiteServer::turnLogSecond()
{
    const qint64 second = QDateTime::currentMSecsSinceEpoch() / 1000;
    if (second == m_logSecond)
        return;
    if (m_logSuppressed > 0)
        write(QStringLiteral("(%1 log lines suppressed)").arg(m_logSuppressed), Info);
    // One line an address, and a bounded number of them: a flood from many
    // addresses is said in a sum.
    constexpr int kNamedAddresses = 20;
    // With 25 addresses, the first twenty in the container's order get their own line and the
    // other five are summed.
    int named = 0, otherAddresses = 0, otherRefusals = 0;
    for (auto it = m_refusedMore.cbegin(); it != m_refusedMore.cend(); ++it) {
        if (named++ < kNamedAddresses) {
            write(QStringLiteral("%1 more refused from %2").arg(it.value()).arg(it.key()), Info);
        } else {
            ++otherAddresses;
            otherRefusals += it.value();
        }
    }
    if (otherAddresses > 0)
        write(QStringLiteral("%1 more refused from %2 other addresses").arg(otherRefusals).arg(otherAddresses), Info);
    m_refusedMore.clear();
    m_logSecond = second;
    m_logLines = 0;
    m_logSuppressed = 0;
}

void SiteServer::log(const QString &line, Priority priority)
{
    turnLogSecond();
    // The twenty-first line within a second is the first to be dropped and counted.
    if (++m_logLines > kLogLinesPerSecond) {
        ++m_logSuppressed;
        return;
    }
    write(line, priority);
}

// Spends none of the budget, but still turns the second first, so that the sums of the past second
// come before this line.
void SiteServer::logKept(const QString &line, Priority priority)
{
    turnLogSecond();
    write(line, priority);
}

// m_refusedMore counts the refusals of an address that got no line of their own this second. Three
// from one address give one written line and a count of 2; if the budget was already spent at the
// first, the count is 3.
void SiteServer::logRefusal(const QString &line, const QString &address)
{
    turnLogSecond();
    auto more = m_refusedMore.find(address);
    if (more == m_refusedMore.end() && m_logLines < kLogLinesPerSecond) {
        ++m_logLines;
        m_refusedMore.insert(address, 0);
        write(line, Info);
    } else if (more == m_refusedMore.end()) {
        m_refusedMore.insert(address, 1);
    } else {
        ++*more;
    }
    // The count is said when the second turns, even if nothing else comes.
    if (!m_refusalFlush) {
        m_refusalFlush = new QTimer(this);
        m_refusalFlush->setSingleShot(true);
        connect(m_refusalFlush, &QTimer::timeout, this, [this] {
            turnLogSecond();
            // Qt's default timer may fire slightly early, still within the same second; the counts
            // are then still there and the timer runs again.
            if (!m_refusedMore.isEmpty())
                m_refusalFlush->start(1000);
        });
    }
    if (!m_refusalFlush->isActive())
        m_refusalFlush->start(1000);
}

// Logs before aborting, because the abort clears the peer's address.
void SiteServer::drop(QTcpSocket *socket, const QString &why)
{
    log(QStringLiteral("closed %1:%2: %3").arg(socket->peerAddress().toString()).arg(socket->peerPort()).arg(why));
    // This emits disconnected at once, which removes the socket's Transfer: a caller holding a
    // reference to it must return without touching it.
    socket->abort();
}

// Reads until nothing is pending, since Qt does not signal again while a datagram is left unread.
// Only the first three bytes are compared; other datagrams get no reply.
void SiteServer::onDatagram()
{
    while (m_udp->hasPendingDatagrams()) {
        const QNetworkDatagram d = m_udp->receiveDatagram(512);
        if (d.data().startsWith("901")) {
            m_udp->writeDatagram(QByteArrayLiteral("910"), d.senderAddress(), quint16(d.senderPort()));
            log(QStringLiteral("discovery from %1:%2").arg(d.senderAddress().toString()).arg(d.senderPort()));
        }
    }
}

void SiteServer::onConnection()
{
    while (QTcpSocket *s = m_tcp->nextPendingConnection()) {
        s->setReadBufferSize(kReadBuffer);
        Transfer t;
        // A child of the socket, so it is deleted along with it.
        t.idle = new QTimer(s);
        t.idle->setSingleShot(true);
        t.idle->setInterval(m_options.idleTimeoutMs);
        connect(t.idle, &QTimer::timeout, s, [this, s] { drop(s, QStringLiteral("idle")); });
        t.idle->start();
        m_transfers.insert(s, t);
        connect(s, &QTcpSocket::readyRead, this, [this, s] { onReadable(s); });
        // Replies drained: read what the client asked meanwhile.
        connect(s, &QTcpSocket::bytesWritten, this, [this, s] {
            // Reading stops at 256 KiB unsent and resumes below 128 KiB. Going through
            // onReadable() also restarts the idle timer, so a client slowly taking its replies is
            // not closed as idle.
            if (s->bytesToWrite() < kMaxPendingReply / 2)
                onReadable(s);
        });
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            m_transfers.remove(s);
            s->deleteLater();
        });
    }
}

// One exchange is a name, a four-byte length with the first chunk, then an empty line from the
// client for each chunk, the last included. After that the next line is a new name. Lines sent
// ahead wait in the buffer and are handled in order.
void SiteServer::onReadable(QTcpSocket *socket)
{
    const auto found = m_transfers.find(socket);
    if (found == m_transfers.end() || socket->state() != QAbstractSocket::ConnectedState)
        return;
    Transfer &t = *found;
    t.idle->start();
    qsizetype eol;
    for (;;) {
        if (socket->bytesToWrite() >= kMaxPendingReply)
            return; // resumed by bytesWritten
        // Searched in the joined buffer, so a line end split between two reads is still found.
        if ((eol = t.buffer.indexOf("\r\n")) < 0) {
            if (t.buffer.size() > kMaxRequestLine)
                return drop(socket, QStringLiteral("request line too long"));
            const QByteArray more = socket->read(kReadBuffer);
            if (more.isEmpty())
                return;
            t.buffer += more;
            continue;
        }
        const QByteArray line = t.buffer.left(eol);
        t.buffer.remove(0, eol + 2);
        if (t.waitingAck) {
            // Only an empty line acknowledges the chunk just sent.
            if (!line.isEmpty())
                return drop(socket, QStringLiteral("expected an acknowledgement"));
            t.waitingAck = false;
            ++t.acks;
            if (t.sent < t.payload.size()) {
                sendChunk(socket, t);
            } else {
                log(QStringLiteral("served %1 %2 bytes in %3 chunks, %4 acks")
                        .arg(t.name)
                        .arg(t.payload.size())
                        .arg(t.chunks)
                        .arg(t.acks));
            }
            continue;
        }
        t.name = QString::fromLatin1(line.trimmed());
        // An unknown name gives an empty payload, so the client gets a length of zero and owes no
        // acknowledgement.
        t.payload = m_streams.value(t.name);
        t.sent = 0;
        t.chunks = t.acks = 0;
        const quint32 n = quint32(t.payload.size());
        // Lowest byte first, whatever the host's order: 70000 is 0x00011170 and goes out as 70 11
        // 01 00.
        const char head[4] = {char(n & 0xFF), char((n >> 8) & 0xFF), char((n >> 16) & 0xFF), char(n >> 24)};
        socket->write(head, 4);
        if (t.payload.isEmpty())
            log(QStringLiteral("served %1 0 bytes").arg(t.name));
        else
            sendChunk(socket, t);
    }
}

// Needs unsent bytes left and a positive chunkSize, or the transfer would not advance. With a
// chunkSize of 1000, a payload of 2500 goes out as 1000, 1000 and 500, each waiting for its
// acknowledgement.
void SiteServer::sendChunk(QTcpSocket *socket, Transfer &t)
{
    const qsizetype n = qMin<qsizetype>(m_options.chunkSize, t.payload.size() - t.sent);
    socket->write(t.payload.constData() + t.sent, n);
    t.sent += n;
    ++t.chunks;
    t.waitingAck = true;
}
