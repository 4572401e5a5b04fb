#pragma once
#include "devices/M1Driver.h"

#include <QObject>

class QLocalServer;

namespace sw {

// A reader for the demo and the tests: cards are put on it through a local
// socket ("storewinectl swipe 0001234567"; "--remove" takes it off).
// Protocol: one line per command, "put NUMBER" or "remove"; answer "ok" or
// "error: …".
class SimulatedM1Driver : public QObject, public M1Driver
{
    Q_OBJECT

public:
    explicit SimulatedM1Driver(const QString &socketName, QObject *parent = nullptr);
    ~SimulatedM1Driver() override;

    qint32 open_reader(qint16 port, qint32 baud) override;
    qint16 check_card(qint32 handle, quint8 mode, quint32 *serial) override;
    qint16 cmd_beep(qint32 handle, quint16 duration, quint8 times) override;
    qint32 rf_init(qint16 port, qint32 baud) override;
    qint16 rf_card(qint32 handle, quint8 mode, quint32 *serial) override;
    qint16 rf_beep(qint32 handle, quint16 duration) override;

    // For tests that drive the reader from the same process.
    void putCard(quint32 serial);
    void removeCard();
    int beeps() const { return m_beeps; }

    // The answer to one command line.
    QByteArray handleCommand(const QByteArray &line);

    // The client side: sends one command to a running reader.
    static bool send(const QString &socketName, const QByteArray &command, QString *answer);

private:
    bool listen();

    QString m_socketName;
    QLocalServer *m_server = nullptr;
    bool m_hasCard = false;
    quint32 m_serial = 0;
    int m_beeps = 0;
};

} // namespace sw
