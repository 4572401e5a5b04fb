/*
 * Small helpers for texts, times and the user interface, mostly independent of each other. ShowMsg
 * passes a message with the fixed caption to whichever Prompter it is given. BuildConnectionString
 * takes its login from SplitStoredLogin, which in turn relies on SplitText keeping empty parts.
 */
#include "base/Pubs.h"

#include "base/Prompter.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>
#include <QtDebug>

namespace sw {

int LogPrompter::showMessage(const QString &caption, const QString &text, int flags)
{
    qInfo().noquote() << caption + QLatin1String(": ") + text;
    return flags == MsgYesNo ? AnswerYes : AnswerOk;
}

int ShowMsg(Prompter &prompter, const QString &text, int flags)
{
    return prompter.showMessage(kMsgCaption, text, flags);
}

StoredLogin SplitStoredLogin(const QString &passwordText)
{
    // "abc\rbar" gives password "abc" and user "bar"; "abc" alone gives user "sa". An empty text
    // has no parts, and value(0) then yields an empty password where at(0) would be out of range.
    const QStringList parts = SplitText(passwordText, QChar(13));
    StoredLogin login;
    login.password = parts.value(0);
    login.user = parts.size() > 1 ? parts.at(1) : QStringLiteral("sa");
    return login;
}

QString BuildConnectionString(const QString &server, const QString &catalog, const QString &kind,
                              const QString &passwordText)
{
    if (kind == QLatin1String("SQL")) {
        const StoredLogin login = SplitStoredLogin(passwordText);
        // One arg call with four texts fills the places in a single pass, so a "%2" inside a
        // password stays as it is.
        return QStringLiteral("Provider=SQLOLEDB;Password=%1;Persist Security Info=True;User ID=%2;"
                              "Initial Catalog=%3;Data Source=%4")
            .arg(login.password, login.user, catalog, server);
    }
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + catalog
        + QStringLiteral(";Persist Security Info=False");
}

QString LeftStr(const QString &text, qsizetype n)
{
    return text.left(qMax<qsizetype>(n, 0));
}

QString RightStr(const QString &text, qsizetype n)
{
    return text.right(qMax<qsizetype>(n, 0));
}

QString TrimBlanks(const QString &text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

QString ReplaceFirst(const QString &text, const QString &token, const QString &replacement)
{
    // An empty token would be found at position 0 and put the replacement in front, hence the
    // check.
    const qsizetype at = token.isEmpty() ? -1 : text.indexOf(token);
    if (at < 0)
        return text;
    return text.left(at) + replacement + text.mid(at + token.size());
}

QStringList SplitText(const QString &text, QChar separator)
{
    if (text.isEmpty())
        return {};
    return text.split(separator, Qt::KeepEmptyParts);
}

QTime MinutesToTime(int minutes)
{
    // 90 becomes 01:30. Negative counts and 1440 or more give an invalid QTime.
    return QTime(minutes / 60, minutes % 60, 0);
}

void SetWaitCursor(bool busy)
{
    // Console tools run without a QGuiApplication, and override cursors need one.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    // Override cursors stack, one per busy call. A single call with false empties the whole stack,
    // so nested operations share one end.
    if (busy)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
}

void DelayWithMessages(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, int(qMin<qint64>(deadline.remainingTime(), 50)));
        // processEvents returns at once when nothing is pending; the short sleep, 5 ms at most,
        // keeps the loop from using a full processor core.
        QThread::msleep(qMin<qint64>(qMax<qint64>(deadline.remainingTime(), 0), 5));
    }
}

QString DateTextOf(const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        return value.toDateTime().date().toString(Qt::ISODate);
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    default:
        // Text such as "2024-03-05 12:30:00" is cut to its first ten characters, the date.
        return value.toString().trimmed().left(10);
    }
}

} // namespace sw
