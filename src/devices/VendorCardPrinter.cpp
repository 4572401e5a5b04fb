#include "devices/VendorCardPrinter.h"

#include "base/VendorLibrary.h"

namespace sw {

struct VendorCardPrinter::Library
{
    QString name;
    VendorLibrary library;
    bool tried = false;
    qint32 (*commOpen)(qint32, qint32) = nullptr;
    void (*commClose)(qint32) = nullptr;
    qint32 (*firstTrackRead)(qint32, char *, qint32) = nullptr;
    qint32 (*cardInOver)(qint32, qint32) = nullptr;
    qint32 (*printBufferClear)(qint32, qint32) = nullptr;
    qint32 (*printCharacterDataSetting)(qint32, qint32, qint32, qint32, const char *, qint32, qint32) = nullptr;
    qint32 (*erasePrintDischarge)(qint32, qint32, qint32, qint32, qint32) = nullptr;
    qint32 (*dischange)(qint32, qint32, qint32) = nullptr;

    template <typename F> void bind(F &f, const char *symbol) { library.bind(f, symbol); }
    bool load()
    {
        if (!tried) {
            tried = true;
            if (library.open(name)) {
                bind(commOpen, "CommOpen");
                bind(commClose, "CommClose");
                bind(firstTrackRead, "FirstTrackRead");
                bind(cardInOver, "CardInOver");
                bind(printBufferClear, "PrintBufferClear");
                bind(printCharacterDataSetting, "PrintCharacterDataSetting");
                bind(erasePrintDischarge, "ErasePrintDischarge");
                bind(dischange, "Dischange");
            }
        }
        return commOpen && commClose && firstTrackRead && cardInOver && printBufferClear && printCharacterDataSetting
            && erasePrintDischarge && dischange;
    }
};

VendorCardPrinter::VendorCardPrinter(const QString &library)
    : m_lib(new Library)
{
    m_lib->name = library;
}

VendorCardPrinter::~VendorCardPrinter()
{
    delete m_lib;
}

bool VendorCardPrinter::loaded()
{
    return m_lib->load();
}

// Without every operation of the library nothing is called: a port that
// does not open, and every step after it fails.
qint32 VendorCardPrinter::CommOpen(qint32 port, qint32 baud)
{
    return loaded() ? m_lib->commOpen(port, baud) : 0;
}

void VendorCardPrinter::CommClose(qint32 handle)
{
    if (loaded())
        m_lib->commClose(handle);
}

qint32 VendorCardPrinter::FirstTrackRead(qint32 handle, char *buffer, qint32 size, qint32 wait)
{
    // A size of 2 is the least that holds one character and its terminator. The size is used only
    // on this side, as the library's function takes just the handle, the buffer and the wait.
    if (!loaded() || size < 2)
        return 0;
    buffer[size - 1] = 0; // the library writes a short text; the end stays a terminator
    return m_lib->firstTrackRead(handle, buffer, wait);
}

qint32 VendorCardPrinter::CardInOver(qint32 handle, qint32 wait)
{
    return loaded() ? m_lib->cardInOver(handle, wait) : 0;
}

qint32 VendorCardPrinter::PrintBufferClear(qint32 handle, qint32 wait)
{
    return loaded() ? m_lib->printBufferClear(handle, wait) : 0;
}

qint32 VendorCardPrinter::PrintCharacterDataSetting(qint32 handle, qint32 mode, qint32 left, qint32 top,
                                                    const char *text, qint32 length, qint32 wait)
{
    return loaded() ? m_lib->printCharacterDataSetting(handle, mode, left, top, text, length, wait) : 0;
}

qint32 VendorCardPrinter::ErasePrintDischarge(qint32 handle, qint32 erase, qint32 print, qint32 discharge, qint32 wait)
{
    return loaded() ? m_lib->erasePrintDischarge(handle, erase, print, discharge, wait) : 0;
}

qint32 VendorCardPrinter::Dischange(qint32 handle, qint32 mode, qint32 wait)
{
    return loaded() ? m_lib->dischange(handle, mode, wait) : 0;
}

} // namespace sw
