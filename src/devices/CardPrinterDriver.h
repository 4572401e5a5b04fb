#pragma once
#include <QString>
#include <QtGlobal>

#include <memory>

namespace sw {

// The operations of the rewritable-card printer's library, as the desk calls
// them. CommOpen gives a handle (0: the port did not open); every other
// operation but CommClose answers 32 for success. Texts are GBK bytes with
// their length in bytes.
class CardPrinterDriver
{
public:
    static constexpr qint32 kDone = 32;
    // The time-out argument every call passes.
    static constexpr qint32 kWait = 15;

    virtual ~CardPrinterDriver() = default;

    virtual qint32 CommOpen(qint32 port, qint32 baud) = 0;
    virtual void CommClose(qint32 handle) = 0;
    // The card's serial number, zero-terminated, into buffer (size bytes).
    virtual qint32 FirstTrackRead(qint32 handle, char *buffer, qint32 size, qint32 wait) = 0;
    virtual qint32 CardInOver(qint32 handle, qint32 wait) = 0;
    virtual qint32 PrintBufferClear(qint32 handle, qint32 wait) = 0;
    virtual qint32 PrintCharacterDataSetting(qint32 handle, qint32 mode, qint32 left, qint32 top, const char *text,
                                             qint32 length, qint32 wait)
        = 0;
    // (1, 1, 1): erase the face, print the buffer, eject; (1, 1, 0) keeps
    // the card in.
    virtual qint32 ErasePrintDischarge(qint32 handle, qint32 erase, qint32 print, qint32 discharge, qint32 wait) = 0;
    virtual qint32 Dischange(qint32 handle, qint32 mode, qint32 wait) = 0;
};

// Where the printer is and how its text is placed ([存酒] of sysconf.ini).
struct CardPrinterSetup
{
    qint32 port = 100, baud = 0;
    qint32 left = 0, top = 0;
};

// The serial number of the card in the printer, port opened and closed
// around the read. Empty with the message ("串口打开失败!", "读序列号失败!")
// when it cannot be read; trimmed otherwise (empty: no usable card).
QString ReadCardSerial(CardPrinterDriver &driver, const CardPrinterSetup &setup, QString *error);
// Erases the face and keeps the card in; false with "串口打开失败!" or
// "擦除失败" otherwise.
bool EraseCardFace(CardPrinterDriver &driver, const CardPrinterSetup &setup, QString *error);
// Ejects the card; false with "打印机端口失败!" or "出卡失败!" otherwise.
bool EjectCard(CardPrinterDriver &driver, const CardPrinterSetup &setup, QString *error);

struct SysConf;

// The backend the configuration names: "simulated" or "vendor".
std::unique_ptr<CardPrinterDriver> createCardPrinterDriver(const SysConf &conf);

} // namespace sw
