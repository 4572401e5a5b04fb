/*
 * Plays a card reader in memory: socket commands or direct calls set the card, and both families
 * of reader calls report it. The rf_ calls forward to the other three, so the two families share
 * one card, one socket and one beep count. Opening the reader is what starts the socket.
 */
#include "devices/SimulatedM1Driver.h"

#include "devices/CommandSocket.h"

namespace sw {

SimulatedM1Driver::SimulatedM1Driver(const QString &socketName, QObject *parent)
    : QObject(parent)
    , m_socketName(socketName)
{
}

SimulatedM1Driver::~SimulatedM1Driver() = default;

bool SimulatedM1Driver::listen()
{
    if (!m_server)
        m_server = ListenForCommands(m_socketName, 128, this,
                                     [this](const QByteArray &line) { return handleCommand(line); });
    return m_server != nullptr;
}

QByteArray SimulatedM1Driver::handleCommand(const QByteArray &line)
{
    if (line == "remove") {
        removeCard();
        return "ok";
    }
    if (line.startsWith("put ")) {
        quint32 serial = 0;
        // "put 0001234567" passes on what follows the four characters of "put ", which gives the
        // serial 1234567. A refused number leaves the card on the reader unchanged.
        if (!serialOf(QString::fromLatin1(line.mid(4)), &serial))
            return "error: a card number has at most 10 digits and is below 4294967296";
        putCard(serial);
        return "ok";
    }
    return "error: unknown command";
}

void SimulatedM1Driver::putCard(quint32 serial)
{
    // A card already on the reader is replaced without an error. Presence has its own flag because
    // 0 is a possible serial.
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
    // Without a card *serial is left untouched, so callers must look at the status first.
    if (handle <= 0 || !m_hasCard)
        return 1;
    *serial = m_serial;
    return 0;
}

qint16 SimulatedM1Driver::cmd_beep(qint32 handle, quint16, quint8)
{
    if (handle <= 0)
        return 1;
    // Each call counts once, whatever its duration and number of times.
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
    return SendCommand(socketName, command,
                       QStringLiteral("模拟读卡器\"%1\"没有在监听(存酒程序是否已运行?)").arg(socketName),
                       QStringLiteral("读卡器"), answer)
        && *answer == QLatin1String("ok");
}

} // namespace sw
