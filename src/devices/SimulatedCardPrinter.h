#pragma once
#include "devices/CardPrinterDriver.h"

#include <QHash>
#include <QImage>
#include <QObject>

class QLocalServer;

namespace sw {

// A card printer for the demo and the tests: rewritable cards, each with a
// serial number and a face, go in and out through a local socket
// ("storewinectl card insert SERIAL", "card show", "card eject"). Protocol:
// one line per command, "insert SERIAL", "eject", "show [SERIAL]" or
// "png PATH [SERIAL]"; the answer is one line, "ok" (for show followed by
// the card as JSON) or "error: …".
class SimulatedCardPrinter : public QObject, public CardPrinterDriver
{
    Q_OBJECT

public:
    explicit SimulatedCardPrinter(const QString &socketName, QObject *parent = nullptr);
    ~SimulatedCardPrinter() override;

    qint32 CommOpen(qint32 port, qint32 baud) override;
    void CommClose(qint32 handle) override;
    qint32 FirstTrackRead(qint32 handle, char *buffer, qint32 size, qint32 wait) override;
    qint32 CardInOver(qint32 handle, qint32 wait) override;
    qint32 PrintBufferClear(qint32 handle, qint32 wait) override;
    qint32 PrintCharacterDataSetting(qint32 handle, qint32 mode, qint32 left, qint32 top, const char *text,
                                     qint32 length, qint32 wait) override;
    qint32 ErasePrintDischarge(qint32 handle, qint32 erase, qint32 print, qint32 discharge, qint32 wait) override;
    qint32 Dischange(qint32 handle, qint32 mode, qint32 wait) override;

    // Starts taking commands; the first open does it too.
    bool listen();

    // For tests that drive the printer from the same process.
    bool insertCard(const QString &serial);
    void ejectCard();
    QString cardInside() const { return m_inside; }
    // The face of a card (the one inside, else the last one out) as printed,
    // lines apart by "\n".
    QString face(const QString &serial = {}) const;
    // The face drawn on a card of 85.6 × 54 mm at 300 dpi.
    QImage faceImage(const QString &serial = {}) const;
    int opened() const { return m_opened; } // ports still open

    // The answer to one command line.
    QByteArray handleCommand(const QByteArray &line);
    // The client side: one command to a running printer; the answer after
    // "ok" (possibly empty) or the error.
    static bool send(const QString &socketName, const QByteArray &command, QString *answer);

private:
    QString serialOrCurrent(const QString &serial) const;

    QString m_socketName;
    QLocalServer *m_server = nullptr;
    QString m_inside; // serial of the card in the printer
    QString m_lastOut;
    QHash<QString, QString> m_faces;
    struct Text
    {
        qint32 left, top;
        QString text;
    };
    QList<Text> m_buffer;
    QHash<QString, QList<Text>> m_layout; // where each face's texts stand
    int m_opened = 0;
};

} // namespace sw
