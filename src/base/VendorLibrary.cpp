/*
 * Wraps the platform's library loader around one handle, which the destructor releases; pointers
 * got from symbol() must not be used after that.
 */
#include "base/VendorLibrary.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace sw {

VendorLibrary::~VendorLibrary()
{
    if (!m_handle)
        return;
#ifdef Q_OS_WIN
    FreeLibrary(static_cast<HMODULE>(m_handle));
#else
    dlclose(m_handle);
#endif
}

QString VendorLibrary::fileName(const QString &base)
{
#ifdef Q_OS_WIN
    return base + QStringLiteral(".dll");
#else
    return QStringLiteral("lib") + base + QStringLiteral(".so");
#endif
}

bool VendorLibrary::open(const QString &file)
{
    // The first library opened stays: a later call returns true whatever file it names.
    if (m_handle)
        return true;
#ifdef Q_OS_WIN
    m_handle = LoadLibraryW(reinterpret_cast<const wchar_t *>(file.utf16()));
#else
    // RTLD_NOW makes unresolved functions fail here instead of at their first call.
    m_handle = dlopen(file.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
#endif
    return m_handle != nullptr;
}

void *VendorLibrary::symbol(const char *name) const
{
    if (!m_handle)
        return nullptr;
#ifdef Q_OS_WIN
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(m_handle), name));
#else
    return dlsym(m_handle, name);
#endif
}

} // namespace sw
