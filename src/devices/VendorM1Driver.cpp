#include "devices/VendorM1Driver.h"

#include "base/VendorLibrary.h"

namespace sw {

struct VendorM1Driver::Libraries
{
    using Open = qint32 (*)(qint16, qint32);
    using Card = qint16 (*)(qint32, quint8, quint32 *);
    using Beep3 = qint16 (*)(qint32, quint16, quint8);
    using Beep2 = qint16 (*)(qint32, quint16);

    VendorLibrary symif;
    VendorLibrary mwrf;
    bool triedSymif = false, triedMwrf = false;
    Open openReader = nullptr;
    Card checkCard = nullptr;
    Beep3 cmdBeep = nullptr;
    Open rfInit = nullptr;
    Card rfCard = nullptr;
    Beep2 rfBeep = nullptr;

    void loadSymif()
    {
        if (triedSymif)
            return;
        triedSymif = true;
        if (!symif.open(VendorLibrary::fileName(QStringLiteral("symif"))))
            return;
        symif.bind(openReader, "open_reader");
        symif.bind(checkCard, "check_card");
        symif.bind(cmdBeep, "cmd_beep");
    }
    void loadMwrf()
    {
        if (triedMwrf)
            return;
        triedMwrf = true;
        if (!mwrf.open(VendorLibrary::fileName(QStringLiteral("mwrf32"))))
            return;
        mwrf.bind(rfInit, "rf_init");
        mwrf.bind(rfCard, "rf_card");
        mwrf.bind(rfBeep, "rf_beep");
    }
};

VendorM1Driver::VendorM1Driver()
    : m_libs(new Libraries)
{
}

VendorM1Driver::~VendorM1Driver()
{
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
