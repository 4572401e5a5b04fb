#pragma once
#include <QByteArray>
#include <QHostAddress>
#include <QObject>

class QUdpSocket;
class QTcpSocket;

namespace sw {

// The UDP side of the link to the venue's main server: one listener that
// sends the discovery datagram and receives the server's replies and notices.
class ServerLink : public QObject
{
    Q_OBJECT

public:
    enum class OpenResult { Ok, PortInUse, Failed };

    explicit ServerLink(QObject *parent = nullptr);
    ~ServerLink() override;

    OpenResult open(quint16 port, const QString &bindAddress);
    void close();
    bool isOpen() const;
    quint16 localPort() const;

    // "901" to the discovery target (the broadcast address unless the
    // configuration points elsewhere).
    bool sendDiscovery(const QHostAddress &target, quint16 port, QString *error = nullptr);

signals:
    void datagram(const QByteArray &data, const QHostAddress &sender);

private:
    void readPending();

    QUdpSocket *m_socket;
};

// One stream request of the main server: the name as a line, a 4-byte
// little-endian length, then chunks of at most 20481 bytes, each acknowledged
// with an empty line.
struct StreamResult
{
    bool ok = true;
    // Set when the request or the length failed (the caller gives up), or when
    // a chunk failed (the caller shows it; what arrived is kept).
    QString error;
    bool chunkFailure = false;
};

constexpr int kStreamChunk = 20481;
// No site record or logo comes near this; a larger length is refused before
// any buffer is sized.
constexpr qint32 kMaxStreamLength = 32 * 1024 * 1024;

// timeoutMs bounds each read, deadlineMs the whole stream: a server that
// drips a byte now and then cannot hold the desk for longer.
StreamResult FetchServerStream(QTcpSocket &socket, const QString &name, QByteArray *stream, int timeoutMs,
                               int deadlineMs);

} // namespace sw
