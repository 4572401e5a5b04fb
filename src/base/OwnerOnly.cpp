/*
 * Narrows the process's umask while an object lives, and tests a file's mode bits.
 */
#include "base/OwnerOnly.h"

#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace sw {

OwnerOnlyFiles::OwnerOnlyFiles()
{
#ifndef Q_OS_WIN
    // umask returns the mask it replaces, which the destructor puts back.
    m_previousMask = ::umask(077);
#endif
}

OwnerOnlyFiles::~OwnerOnlyFiles()
{
#ifndef Q_OS_WIN
    ::umask(mode_t(m_previousMask));
#endif
}

bool ReadableByOthers(const QString &path)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    return false;
#else
    return QFileInfo::exists(path)
        && (QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther)) != 0;
#endif
}

} // namespace sw
