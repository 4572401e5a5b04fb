/*
 * Points XDG_RUNTIME_DIR at a per-user folder under the temp path, after checking that folder.
 */
#include "base/RuntimeDir.h"

#include <QByteArray>
#include <QDir>
#include <QString>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace sw {

void NameRuntimeDir()
{
#ifdef Q_OS_UNIX
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = QString::number(::getuid());
    const QByteArray path = QDir(QDir::tempPath()).filePath(QStringLiteral("runtime-") + user).toLocal8Bit();
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return;
    struct stat st = {};
    // lstat does not follow links, so a symbolic link of this name fails the directory test. The
    // folder may have existed before, hence the owner and mode checks.
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()
        || (st.st_mode & 0777) != 0700)
        return;
    qputenv("XDG_RUNTIME_DIR", path);
#endif
}

} // namespace sw
