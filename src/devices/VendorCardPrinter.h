#pragma once
#include "devices/CardPrinterDriver.h"

namespace sw {

// The printer vendor's own library, loaded by name when first needed and
// called by the names of its operations. Without it the port never opens.
class VendorCardPrinter : public CardPrinterDriver
{
public:
    explicit VendorCardPrinter(const QString &library);
    ~VendorCardPrinter() override;

    qint32 CommOpen(qint32 port, qint32 baud) override;
    void CommClose(qint32 handle) override;
    qint32 FirstTrackRead(qint32 handle, char *buffer, qint32 size, qint32 wait) override;
    qint32 CardInOver(qint32 handle, qint32 wait) override;
    qint32 PrintBufferClear(qint32 handle, qint32 wait) override;
    qint32 PrintCharacterDataSetting(qint32 handle, qint32 mode, qint32 left, qint32 top, const char *text,
                                     qint32 length, qint32 wait) override;
    qint32 ErasePrintDischarge(qint32 handle, qint32 erase, qint32 print, qint32 discharge, qint32 wait) override;
    qint32 Dischange(qint32 handle, qint32 mode, qint32 wait) override;

    bool loaded();

private:
    struct Library;
    Library *m_lib;
};

} // namespace sw
