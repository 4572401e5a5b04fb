#pragma once
#include <QByteArray>
#include <QString>

#include <functional>

class QLocalServer;
class QObject;

namespace sw {

// The simulated devices take commands from storewinectl on a local socket
// only this user may open: one command a line, one answer line back.
// Null when the name cannot be listened on.
QLocalServer *ListenForCommands(const QString &name, int maxLine, QObject *owner,
                                std::function<QByteArray(const QByteArray &)> handle);
// Sends one command and reads the answer line; false with notListening or
// "<device>没有应答" when no answer comes.
bool SendCommand(const QString &name, const QByteArray &command, const QString &notListening, const QString &device,
                 QString *answer);

} // namespace sw
