#include "app/RunOnce.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace sw {

RunOnce::RunOnce(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
{
    if (m_name.isEmpty()) {
        QString user = qEnvironmentVariable("USER");
        if (user.isEmpty())
            user = qEnvironmentVariable("USERNAME");
        m_name = QStringLiteral("storewine-desk-") + user;
    }
}

RunOnce::~RunOnce() = default;

bool RunOnce::IsAlreadyRunning()
{
    if (m_server)
        return false;
    QLocalSocket probe;
    probe.connectToServer(m_name);
    if (probe.waitForConnected(1000)) {
        probe.write("show\n");
        probe.waitForBytesWritten(1000);
        probe.disconnectFromServer();
        return true;
    }
    // Nobody answers: a name left by a crashed desk is taken over.
    QLocalServer::removeServer(m_name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        delete m_server;
        m_server = nullptr;
        return false; // the guard is inactive, as when the mapping fails
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *s = m_server->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            emit activationRequested();
        }
    });
    return false;
}

} // namespace sw
