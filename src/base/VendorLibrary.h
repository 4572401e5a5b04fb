#pragma once
#include <QByteArray>
#include <QString>

namespace sw {

// A vendor's driver library, opened by name at run time: dlopen on Linux,
// LoadLibrary on Windows, where the drivers have their own DLL names.
class VendorLibrary
{
public:
    VendorLibrary() = default;
    ~VendorLibrary();
    VendorLibrary(const VendorLibrary &) = delete;
    VendorLibrary &operator=(const VendorLibrary &) = delete;

    // The file a driver named "mwrf32" is on this platform: libmwrf32.so,
    // mwrf32.dll.
    static QString fileName(const QString &base);

    bool open(const QString &file);
    bool isOpen() const { return m_handle != nullptr; }
    void *symbol(const char *name) const;
    template <typename F> void bind(F &f, const char *name) const { f = reinterpret_cast<F>(symbol(name)); }

private:
    void *m_handle = nullptr;
};

} // namespace sw
