#include "devices/SimulatedM1Driver.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace sw {

SimulatedM1Driver::SimulatedM1Driver(const QString &socketName, QObject *parent)
    : QObject(parent)
    , m_socketName(socketName)
{
}

SimulatedM1Driver::~SimulatedM1Driver() = default;

bool SimulatedM1Driver::listen()
{
    if (m_server)
        return true;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(m_socketName);
    if (!m_server->listen(m_socketName)) {
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *s = m_server->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, s, [this, s] {
                while (s->canReadLine())
                    s->write(handleCommand(s->readLine(128).trimmed()) + '\n');
                if (s->bytesAvailable() > 128) // no command is that long
                    s->abort();
            });
        }
    });
    return true;
}

QByteArray SimulatedM1Driver::handleCommand(const QByteArray &line)
{
    if (line == "remove") {
        removeCard();
        return "ok";
    }
    if (line.startsWith("put ")) {
        quint32 serial = 0;
        if (!serialOf(QString::fromLatin1(line.mid(4)), &serial))
            return "error: a card number has at most 10 digits and is below 4294967296";
        putCard(serial);
        return "ok";
    }
    return "error: unknown command";
}

void SimulatedM1Driver::putCard(quint32 serial)
{
    m_serial = serial;
    m_hasCard = true;
}

void SimulatedM1Driver::removeCard()
{
    m_hasCard = false;
}

qint32 SimulatedM1Driver::open_reader(qint16, qint32)
{
    return listen() ? 1 : -1;
}

qint16 SimulatedM1Driver::check_card(qint32 handle, quint8, quint32 *serial)
{
    if (handle <= 0 || !m_hasCard)
        return 1;
    *serial = m_serial;
    return 0;
}

qint16 SimulatedM1Driver::cmd_beep(qint32 handle, quint16, quint8)
{
    if (handle <= 0)
        return 1;
    ++m_beeps;
    return 0;
}

qint32 SimulatedM1Driver::rf_init(qint16 port, qint32 baud)
{
    return open_reader(port, baud);
}

qint16 SimulatedM1Driver::rf_card(qint32 handle, quint8 mode, quint32 *serial)
{
    return check_card(handle, mode, serial);
}

qint16 SimulatedM1Driver::rf_beep(qint32 handle, quint16 duration)
{
    return cmd_beep(handle, duration, 1);
}

bool SimulatedM1Driver::send(const QString &socketName, const QByteArray &command, QString *answer)
{
    QLocalSocket s;
    s.connectToServer(socketName);
    if (!s.waitForConnected(3000)) {
        *answer = QStringLiteral("模拟读卡器\"%1\"没有在监听(存酒程序是否已运行?)").arg(socketName);
        return false;
    }
    s.write(command + '\n');
    if (!s.waitForBytesWritten(3000))
        return false;
    while (!s.canReadLine())
        if (!s.waitForReadyRead(3000)) {
            *answer = QStringLiteral("读卡器没有应答");
            return false;
        }
    *answer = QString::fromLatin1(s.readLine(256).trimmed());
    return *answer == QLatin1String("ok");
}

} // namespace sw
