/*
 * Runs short jobs on the card printer: reading the serial, erasing the face or ejecting the card.
 * Each job opens the port itself, makes one driver call and closes the port again before
 * returning, so no handle outlives a job or is shared between jobs. Failure comes back through the
 * return value with a message in error, which must not be null.
 */
#include "devices/CardPrinterDriver.h"

#include "app/SysConf.h"
#include "devices/SimulatedCardPrinter.h"
#include "devices/VendorCardPrinter.h"

namespace sw {

QString ReadCardSerial(CardPrinterDriver &driver, const CardPrinterSetup &setup, QString *error)
{
    const qint32 handle = driver.CommOpen(setup.port, setup.baud);
    if (handle == 0) {
        driver.CommClose(handle);
        *error = QStringLiteral("串口打开失败!");
        return {};
    }
    char buffer[64] = {};
    const qint32 read = driver.FirstTrackRead(handle, buffer, sizeof buffer, CardPrinterDriver::kWait);
    driver.CommClose(handle);
    if (read != CardPrinterDriver::kDone) {
        *error = QStringLiteral("读序列号失败!");
        return {};
    }
    // A driver that fills the whole buffer leaves no terminator, and fromLatin1 would then read
    // past the array; at most 63 characters survive.
    buffer[sizeof buffer - 1] = 0;
    // Cleared so that an empty result with an empty error means the read worked but gave no
    // serial.
    error->clear();
    return QString::fromLatin1(buffer).trimmed();
}

bool EraseCardFace(CardPrinterDriver &driver, const CardPrinterSetup &setup, QString *error)
{
    const qint32 handle = driver.CommOpen(setup.port, setup.baud);
    if (handle == 0) {
        driver.CommClose(handle);
        *error = QStringLiteral("串口打开失败!");
        return false;
    }
    const bool done = driver.ErasePrintDischarge(handle, 1, 1, 0, CardPrinterDriver::kWait) == CardPrinterDriver::kDone;
    driver.CommClose(handle);
    *error = done ? QString() : QStringLiteral("擦除失败");
    return done;
}

bool EjectCard(CardPrinterDriver &driver, const CardPrinterSetup &setup, QString *error)
{
    const qint32 handle = driver.CommOpen(setup.port, setup.baud);
    if (handle == 0) {
        driver.CommClose(handle);
        *error = QStringLiteral("打印机端口失败!");
        return false;
    }
    const bool done = driver.Dischange(handle, 1, CardPrinterDriver::kWait) == CardPrinterDriver::kDone;
    driver.CommClose(handle);
    *error = done ? QString() : QStringLiteral("出卡失败!");
    return done;
}

// Any setting other than "vendor" gets the simulated printer.
std::unique_ptr<CardPrinterDriver> createCardPrinterDriver(const SysConf &conf)
{
    if (conf.cardPrinter == QLatin1String("vendor"))
        return std::make_unique<VendorCardPrinter>(conf.cardPrinterLibrary);
    auto simulated = std::make_unique<SimulatedCardPrinter>(conf.cardPrinterSocket);
    simulated->listen(); // cards can go in before the first print
    return simulated;
}

} // namespace sw
