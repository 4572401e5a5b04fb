#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

namespace sw {

// The suite keeps "password" or "password\ruser" in one text; no user means sa.
struct StoredLogin
{
    QString password;
    QString user;
};
StoredLogin SplitStoredLogin(const QString &passwordText);

// The connection text the suite's Windows programs use; kept for the site
// record and diagnostics. Our own connections are built from DbSettings.
QString BuildConnectionString(const QString &server, const QString &catalog, const QString &kind,
                              const QString &passwordText);

QString LeftStr(const QString &text, qsizetype n);
QString RightStr(const QString &text, qsizetype n);
// Drops leading and trailing blanks and control characters (zero padding too).
QString TrimBlanks(const QString &text);
QString ReplaceFirst(const QString &text, const QString &token, const QString &replacement);
QStringList SplitText(const QString &text, QChar separator);
QTime MinutesToTime(int minutes);
// A date column as "yyyy-MM-dd", whether the driver gives a date, a
// date-time or text; empty for NULL.
QString DateTextOf(const QVariant &value);

// Busy cursor for long operations; harmless without a GUI.
void SetWaitCursor(bool busy);
// Waits while the event loop keeps running, so network replies still arrive.
void DelayWithMessages(int milliseconds);

} // namespace sw
