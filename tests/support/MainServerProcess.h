#pragma once
#include <QProcess>
#include <QStringList>

namespace sw::test {

// The reference main server, started on loopback with ports of its choosing
// and stopped when the object goes.
class MainServerProcess
{
public:
    ~MainServerProcess();

    // Extra arguments go to the server (--site, --no-streams, …).
    bool start(const QStringList &args, QString *error);
    void stop();
    // Sends SIGTERM and waits: the exit code, or -1 when it did not end
    // cleanly in time.
    int terminate();

    quint16 udpPort() const { return m_udp; }
    quint16 tcpPort() const { return m_tcp; }
    quint16 httpPort() const { return m_http; }
    qint64 pid() const { return m_process.processId(); }
    // Everything the server printed so far ("served …" lines).
    QString output();

    // storewine-mainserver notify CODE --to 127.0.0.1:port [--from address]
    static bool notify(const QString &code, quint16 port, const QString &from = QStringLiteral("127.0.0.1"));

    static QString program();

private:
    QProcess m_process;
    QString m_output;
    quint16 m_udp = 0, m_tcp = 0, m_http = 0;
};

} // namespace sw::test
