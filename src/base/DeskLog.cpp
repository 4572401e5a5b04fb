/*
 * Appends Qt's messages to a log file through an installed message handler. Starting opens the
 * file before the handler goes in, and stopping takes the handler out before the file is deleted.
 * The mutex guards the file pointer and the writes through it, since messages may come from
 * several threads.
 */
#include "base/DeskLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <memory>

namespace sw {

namespace {

QMutex g_lock;
QFile *g_file = nullptr;
QtMessageHandler g_previous = nullptr;

const char *kindOf(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "?";
}

void writeMessage(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    const QMutexLocker locker(&g_lock);
    if (!g_file)
        return;
    // One arg() call with all three texts fills the places in a single pass, so a "%1" inside the
    // message stays as it is.
    g_file->write(QStringLiteral("%1 %2 %3\n")
                      .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs), QLatin1String(kindOf(type)), text)
                      .toUtf8());
    g_file->flush(); // a crash right after still leaves the line
}

} // namespace

QString DeskLogFolder()
{
#ifdef Q_OS_WIN
    const QString local = qEnvironmentVariable("LOCALAPPDATA");
    if (!local.isEmpty())
        return QDir(QDir::fromNativeSeparators(local)).filePath(QStringLiteral("StoreWine"));
#endif
    return {};
}

bool LogMessagesTo(const QString &folder, qint64 maxBytes)
{
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    const QString path = QDir(folder).filePath(QStringLiteral("storewine.log"));
    // A missing file has size 0 and does not roll. QFile::rename never overwrites, so the older .1
    // has to go first.
    if (QFileInfo(path).size() > maxBytes) {
        QFile::remove(path + QStringLiteral(".1"));
        QFile::rename(path, path + QStringLiteral(".1"));
    }
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    {
        const QMutexLocker locker(&g_lock);
        delete g_file;
        g_file = file.release();
    }
    QtMessageHandler previous = qInstallMessageHandler(writeMessage);
    // On a second start the handler found is writeMessage itself; keeping it would make stopping
    // put it straight back.
    if (previous != writeMessage)
        g_previous = previous;
    return true;
}

void StopLoggingMessages()
{
    qInstallMessageHandler(g_previous);
    g_previous = nullptr;
    const QMutexLocker locker(&g_lock);
    delete g_file;
    g_file = nullptr;
}

} // namespace sw
