/*
 * Each probe opens a TCP connection and drops it again as soon as the outcome is known. Connected,
 * error and timeout all end in answer(), where m_asking lets the first one count and changed()
 * goes out just when the state flips.
 */
#include "app/ServerWatch.h"

#include <QTcpSocket>
#include <QTimer>

namespace sw {

ServerWatch::ServerWatch(QObject *parent)
    : QObject(parent)
    , m_socket(new QTcpSocket(this))
    , m_timeout(new QTimer(this))
{
    m_timeout->setSingleShot(true);
    connect(m_socket, &QTcpSocket::connected, this, [this] { answer(true); });
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] { answer(false); });
    connect(m_timeout, &QTimer::timeout, this, [this] { answer(false); });
}

ServerWatch::~ServerWatch() = default;

void ServerWatch::probe(const QString &host, quint16 port, int timeoutMs)
{
    if (m_asking || host.isEmpty() || port == 0)
        return;
    m_asking = true;
    // "." is the suite's name for this PC.
    m_socket->connectToHost(host == QLatin1String(".") ? QStringLiteral("127.0.0.1") : host, port);
    m_timeout->start(timeoutMs);
}

void ServerWatch::answer(bool up)
{
    if (!m_asking)
        return;
    // Cleared before abort(), so a signal raised while closing finds no open question.
    m_asking = false;
    m_timeout->stop();
    m_socket->abort();
    // m_up starts true: a first success is silent, a first failure is reported.
    if (up == m_up)
        return;
    m_up = up;
    emit changed(up);
}

} // namespace sw
