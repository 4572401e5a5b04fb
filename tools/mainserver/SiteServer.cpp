#include "SiteServer.h"

#include <QDir>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <QUdpSocket>
#include <QUrlQuery>

#include <cstdio>

namespace {

// A request line longer than any request name is garbage; drop the peer.
constexpr int kMaxRequestLine = 256;

} // namespace

SiteServer::SiteServer(const Options &options, QHash<QString, QByteArray> streams, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_streams(std::move(streams))
    , m_udp(new QUdpSocket(this))
{
}

SiteServer::~SiteServer()
{
    delete m_http;
}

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
    if (!m_options.photoFolder.isEmpty()) {
        m_http = new QHttpServer;
        const QString folder = m_options.photoFolder;
        m_http->route(QStringLiteral("/GetPhoto.aspx"), [folder](const QHttpServerRequest &request) {
            // id=StoreWineImage/<file>: only a plain file name of the folder
            // is served, never a path that climbs out of it.
            const QString id = QUrlQuery(request.url()).queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
            const QString prefix = QStringLiteral("StoreWineImage/");
            const QString name = id.startsWith(prefix) ? id.mid(prefix.size()) : QString();
            static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]*$"));
            if (folder.isEmpty() || !plain.match(name).hasMatch() || name.contains(QLatin1String("..")))
                return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
            QFile f(QDir(folder).filePath(name));
            if (!f.open(QIODevice::ReadOnly))
                return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
            return QHttpServerResponse(QByteArrayLiteral("image/jpeg"), f.readAll());
        });
        m_httpPort = m_http->listen(m_options.bind, m_options.httpPort);
        if (m_httpPort == 0) {
            *error = QStringLiteral("HTTP %1: cannot listen").arg(m_options.httpPort);
            return false;
        }
    }
    log(QStringLiteral("listening on %1 udp %2 tcp %3 http %4")
            .arg(m_options.bind.toString())
            .arg(udpPort())
            .arg(tcpPort())
            .arg(httpPort()));
    return true;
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

void SiteServer::log(const QString &line)
{
    QTextStream out(stdout);
    out << line << Qt::endl;
}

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
        m_transfers.insert(s, Transfer{});
        connect(s, &QTcpSocket::readyRead, this, [this, s] { onReadable(s); });
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            m_transfers.remove(s);
            s->deleteLater();
        });
    }
}

void SiteServer::onReadable(QTcpSocket *socket)
{
    Transfer &t = m_transfers[socket];
    t.buffer += socket->readAll();
    qsizetype eol;
    while ((eol = t.buffer.indexOf("\r\n")) >= 0) {
        const QByteArray line = t.buffer.left(eol);
        t.buffer.remove(0, eol + 2);
        if (t.waitingAck) {
            // An empty line acknowledges the chunk just sent.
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
        t.payload = m_streams.value(t.name);
        t.sent = 0;
        t.chunks = t.acks = 0;
        const quint32 n = quint32(t.payload.size());
        const char head[4] = {char(n & 0xFF), char((n >> 8) & 0xFF), char((n >> 16) & 0xFF), char(n >> 24)};
        socket->write(head, 4);
        if (t.payload.isEmpty())
            log(QStringLiteral("served %1 0 bytes").arg(t.name));
        else
            sendChunk(socket, t);
    }
    if (t.buffer.size() > kMaxRequestLine)
        socket->abort();
}

void SiteServer::sendChunk(QTcpSocket *socket, Transfer &t)
{
    const qsizetype n = qMin<qsizetype>(m_options.chunkSize, t.payload.size() - t.sent);
    socket->write(t.payload.constData() + t.sent, n);
    t.sent += n;
    ++t.chunks;
    t.waitingAck = true;
}
