#pragma once
#include "HttpGate.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>

#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;
class QUdpSocket;
class QTimer;
namespace sw {
class GuestPage;
}

// What the venue's main server offers a desk: discovery, the stream requests
// of the site record and images, and deposit photos over HTTP.
class SiteServer : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        QHostAddress bind = QHostAddress::LocalHost;
        quint16 udpPort = 23456;
        quint16 tcpPort = 34567; // 0: any free port
        bool streams = true; // false: no stream service, connections are refused
        quint16 httpPort = 0; // 0: any free port, when photos are served
        QString photoFolder;
        QString guestConfig; // a sysconf.ini: the guest page (GetWine.aspx) on the HTTP port
        int chunkSize = 20481;
        int idleTimeoutMs = 60000; // a connection that neither asks nor acknowledges is closed
    };

    SiteServer(const Options &options, QHash<QString, QByteArray> streams, QObject *parent = nullptr);
    ~SiteServer() override;

    bool start(QString *error);
    // Reads the guest page's settings again (SIGHUP); on failure the page
    // keeps the settings it had.
    bool reloadGuestPage(QString *error);
    // One line an event on standard error, as systemd's journal keeps it:
    // with a priority prefix when the journal is the reader.
    enum Priority { Error = 3, Warning = 4, Info = 6 };
    void log(const QString &line, Priority priority = Info);
    // A line no flood may push out.
    void logKept(const QString &line, Priority priority = Info);
    // A refusal of a client: the first of an address in a second is written,
    // the rest are counted and said as one line a second.
    void logRefusal(const QString &line, const QString &address);
    quint16 tcpPort() const;
    quint16 udpPort() const;
    quint16 httpPort() const;

private:
    struct Transfer
    {
        QByteArray buffer; // request line being read
        QByteArray payload;
        qsizetype sent = 0;
        int chunks = 0;
        int acks = 0;
        QString name;
        bool waitingAck = false;
        QTimer *idle = nullptr;
    };

    struct Route
    {
        enum Methods { Get, Post, Both };
        const char *path;
        Methods methods;
        HttpGate::Response (SiteServer::*answer)(const HttpGate::Request &) const;
    };
    static const Route kRoutes[];
    HttpGate::Response answer(const HttpGate::Request &request) const;
    HttpGate::Response health(const HttpGate::Request &request) const;
    HttpGate::Response guestPage(const HttpGate::Request &request) const;
    HttpGate::Response guestForm(const HttpGate::Request &request) const;
    HttpGate::Response photo(const HttpGate::Request &request) const;

    void onDatagram();
    void onConnection();
    void onReadable(QTcpSocket *socket);
    void sendChunk(QTcpSocket *socket, Transfer &t);
    void drop(QTcpSocket *socket, const QString &why);

    Options m_options;
    QHash<QString, QByteArray> m_streams;
    QUdpSocket *m_udp;
    QTcpServer *m_tcp = nullptr;
    HttpGate *m_http = nullptr;
    std::shared_ptr<sw::GuestPage> m_guest;
    quint16 m_httpPort = 0;
    QHash<QTcpSocket *, Transfer> m_transfers;
    // The log keeps at most a few lines a second, whatever clients do.
    qint64 m_logSecond = -1;
    int m_logLines = 0;
    int m_logSuppressed = 0;
    QHash<QString, int> m_refusedMore; // refusals this second not written, by address
    QTimer *m_refusalFlush = nullptr;
    void write(const QString &line, Priority priority);
    std::function<void(const QString &, const QString &, bool)> guestLog();
    void turnLogSecond();
};
