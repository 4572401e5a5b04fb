/*
 * Forwards the two families of reader calls to two shared libraries, each opened at run time on
 * its own. Only open_reader and rf_init load a library; the card and beep calls use what the open
 * of their family has found and answer 1 before that. One library can therefore be absent without
 * affecting the other.
 */
#include "devices/VendorM1Driver.h"

#include <dlfcn.h>

namespace sw {

// A function pointer stays null when its library or its symbol is missing, and the callers test
// each one separately. A library without cmd_beep can thus still open the reader and read cards.
struct VendorM1Driver::Libraries
{
    using Open = qint32 (*)(qint16, qint32);
    using Card = qint16 (*)(qint32, quint8, quint32 *);
    using Beep3 = qint16 (*)(qint32, quint16, quint8);
    using Beep2 = qint16 (*)(qint32, quint16);

    void *symif = nullptr;
    void *mwrf = nullptr;
    bool triedSymif = false, triedMwrf = false;
    Open openReader = nullptr;
    Card checkCard = nullptr;
    Beep3 cmdBeep = nullptr;
    Open rfInit = nullptr;
    Card rfCard = nullptr;
    Beep2 rfBeep = nullptr;

    void loadSymif()
    {
        // One attempt for the life of the driver, whether it succeeds or not, so repeated opens do
        // not search for the library again.
        if (triedSymif)
            return;
        triedSymif = true;
        symif = dlopen("libsymif.so", RTLD_NOW | RTLD_LOCAL);
        if (!symif)
            return;
        openReader = reinterpret_cast<Open>(dlsym(symif, "open_reader"));
        checkCard = reinterpret_cast<Card>(dlsym(symif, "check_card"));
        cmdBeep = reinterpret_cast<Beep3>(dlsym(symif, "cmd_beep"));
    }
    void loadMwrf()
    {
        if (triedMwrf)
            return;
        triedMwrf = true;
        mwrf = dlopen("libmwrf32.so", RTLD_NOW | RTLD_LOCAL);
        if (!mwrf)
            return;
        rfInit = reinterpret_cast<Open>(dlsym(mwrf, "rf_init"));
        rfCard = reinterpret_cast<Card>(dlsym(mwrf, "rf_card"));
        rfBeep = reinterpret_cast<Beep2>(dlsym(mwrf, "rf_beep"));
    }
};

VendorM1Driver::VendorM1Driver()
    : m_libs(new Libraries)
{
}

VendorM1Driver::~VendorM1Driver()
{
    // Either handle may be null, as a desk that uses one family never loads the other library.
    if (m_libs->symif)
        dlclose(m_libs->symif);
    if (m_libs->mwrf)
        dlclose(m_libs->mwrf);
    delete m_libs;
}

qint32 VendorM1Driver::open_reader(qint16 port, qint32 baud)
{
    m_libs->loadSymif();
    // -1 counts as not open, since only handles above 0 are open.
    return m_libs->openReader ? m_libs->openReader(port, baud) : -1;
}

qint16 VendorM1Driver::check_card(qint32 handle, quint8 mode, quint32 *serial)
{
    return m_libs->checkCard ? m_libs->checkCard(handle, mode, serial) : 1;
}

qint16 VendorM1Driver::cmd_beep(qint32 handle, quint16 duration, quint8 times)
{
    return m_libs->cmdBeep ? m_libs->cmdBeep(handle, duration, times) : 1;
}

qint32 VendorM1Driver::rf_init(qint16 port, qint32 baud)
{
    m_libs->loadMwrf();
    return m_libs->rfInit ? m_libs->rfInit(port, baud) : -1;
}

qint16 VendorM1Driver::rf_card(qint32 handle, quint8 mode, quint32 *serial)
{
    return m_libs->rfCard ? m_libs->rfCard(handle, mode, serial) : 1;
}

qint16 VendorM1Driver::rf_beep(qint32 handle, quint16 duration)
{
    return m_libs->rfBeep ? m_libs->rfBeep(handle, duration) : 1;
}

} // namespace sw
