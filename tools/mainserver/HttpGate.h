#pragma once
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QUrl>

#include <functional>

class QTcpServer;
class QTcpSocket;
class QTimer;

// The HTTP side of the main server, which guests' phones reach from the open
// internet. It serves what a page needs and nothing more, with every limit
// its own: GET, HEAD and POST only (405); a body only on a POST, of a form
// (415), with its length given once (411, 400) and of at most 8 KiB (413),
// never with a transfer coding (400); a request line and headers of at most
// 16 KiB (431); a connection idle or still sending its request after 10 s
// closed; at most 256 connections at once, 16 of them from one address (a
// /64 for IPv6), each closed after 60 s or 100 requests. A client that does
// not read its answers is not read from: one answer at most waits for it.
class HttpGate : public QObject
{
    Q_OBJECT

public:
    struct Limits
    {
        int maxHeadBytes = 16 * 1024;
        int maxBodyBytes = 8 * 1024;
        int headTimeoutMs = 10000;
        int maxConnections = 256;
        int maxPerAddress = 16;
        int lifetimeMs = 60000;
        int maxRequests = 100;
        // What may wait unsent for one connection before it is closed.
        int maxUnsentBytes = 64 * 1024;
    };

    struct Response
    {
        int status = 404;
        QByteArray contentType;
        QByteArray body;
    };
    struct Request
    {
        QByteArray method; // GET (also for a HEAD) or POST
        QUrl url;
        QByteArray body; // a POST's form, application/x-www-form-urlencoded
        QHostAddress peer;
    };
    // Answers a GET or a POST (a HEAD gets a GET's headers without the body).
    using Handler = std::function<Response(const Request &request)>;

    explicit HttpGate(Handler handler, QObject *parent = nullptr);
    explicit HttpGate(Handler handler, const Limits &limits, QObject *parent = nullptr);
    ~HttpGate() override;

    bool listen(const QHostAddress &address, quint16 port, QString *error);
    quint16 port() const;
    int connections() const { return int(m_conns.size()); }

private:
    struct Connection
    {
        QByteArray buffer; // what has come of the next request
        QTimer *deadline = nullptr;
        QByteArray address; // the peer's share of the slots
        qint64 openedMs = 0;
        int answered = 0;
        bool closing = false; // answered for the last time
    };

    void onConnection();
    void onReadable(QTcpSocket *socket);
    struct Framing;
    static Framing framingOf(const QByteArray &head);
    // Answers one whole request, its head read once for how its body is
    // framed; false when the connection is to close.
    bool answer(QTcpSocket *socket, const QByteArray &head, const Framing &framing, const QByteArray &body);
    void send(QTcpSocket *socket, int status, const QByteArray &contentType, const QByteArray &body, bool withBody,
              bool keepAlive, const QByteArray &extraHeaders = {}, bool refusal = false);
    void refuse(QTcpSocket *socket, int status, const QByteArray &extraHeaders = {});
    // Ends a connection after its last answer.
    void finish(QTcpSocket *socket, bool linger);
    void close(QTcpSocket *socket);
    // Starts the time the connection has for its next request, never past
    // its lifetime.
    void startDeadline(Connection &c);

    Handler m_handler;
    Limits m_limits;
    QTcpServer *m_server;
    QHash<QTcpSocket *, Connection> m_conns;
    QHash<QByteArray, int> m_perAddress;
};
