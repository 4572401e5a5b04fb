#pragma once
#include <QString>

namespace sw {

// Where the desk keeps its logs (Qt's messages, SQLError.log and
// SQLErrorHistory.log). On Linux the working folder and stderr, as a
// terminal or the journal expects; empty here means exactly that. On
// Windows the program folder is not the clerk's to write and a GUI program
// has no console: %LOCALAPPDATA%\StoreWine.
QString DeskLogFolder();

// Qt's messages of this process appended to FOLDER/storewine.log, each with
// its time and kind; the file rolls to storewine.log.1 past maxBytes when
// logging starts. False when the folder cannot be made or the file opened
// (messages then stay where they were).
bool LogMessagesTo(const QString &folder, qint64 maxBytes = 1024 * 1024);

// Back to Qt's own output (for tests).
void StopLoggingMessages();

} // namespace sw
