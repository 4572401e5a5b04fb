#include "devices/M1Driver.h"

#include "app/SysConf.h"
#include "devices/PcscM1Driver.h"
#include "devices/SimulatedM1Driver.h"
#include "devices/VendorM1Driver.h"

namespace sw {

bool OpenCardReader(M1Driver &driver, int model, int port, qint32 *handle)
{
    switch (model) {
    case 0:
        *handle = driver.open_reader(qint16(port), 57600);
        break;
    case 1:
        *handle = driver.rf_init(qint16(port), 115200);
        break;
    case 2:
        // Readers of this model run at 19200 or 57600 baud; a beep tells.
        *handle = driver.open_reader(qint16(port), 19200);
        // A non-zero beep result means 19200 did not work, so the port is opened again at the
        // other speed.
        if (driver.cmd_beep(*handle, 10, 1) != 0)
            *handle = driver.open_reader(qint16(port), 57600);
        break;
    default:
        *handle = 0;
        break;
    }
    return *handle > 0;
}

QString ReadCardNo(M1Driver &driver, int model, qint32 handle)
{
    quint32 serial = 0;
    const qint16 status = model == 1 ? driver.rf_card(handle, 0, &serial) : driver.check_card(handle, 0, &serial);
    return status == 0 ? cardNumberOf(serial) : QString();
}

void ReaderBeep(M1Driver &driver, int model, qint32 handle)
{
    if (model == 1)
        driver.rf_beep(handle, 30);
    else
        driver.cmd_beep(handle, 30, 1);
}

QString cardNumberOf(quint32 serial)
{
    // Padded to ten digits, the width of the largest 32-bit value: serial 42 gives 0000000042.
    return QStringLiteral("%1").arg(serial, 10, 10, QLatin1Char('0'));
}

bool serialOf(const QString &cardNumber, quint32 *serial)
{
    const QString text = cardNumber.trimmed();
    if (text.isEmpty() || text.size() > 10)
        return false;
    // isDigit also accepts digits of other scripts, hence the extra limit to ASCII.
    for (QChar c : text)
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    const qulonglong v = text.toULongLong();
    // Ten digits can exceed 32 bits: 4294967295 passes, while 4294967296 would wrap to 0 in the
    // cast.
    if (v > 0xFFFFFFFFull)
        return false;
    *serial = quint32(v);
    return true;
}

std::unique_ptr<M1Driver> createM1Driver(const SysConf &conf)
{
    if (conf.cardReader == QLatin1String("simulated"))
        return std::make_unique<SimulatedM1Driver>(conf.readerSocket);
    if (conf.cardReader == QLatin1String("vendor"))
        return std::make_unique<VendorM1Driver>();
    return std::make_unique<PcscM1Driver>();
}

QString SerialPortName(int comNumber)
{
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(comNumber);
#else
    return QStringLiteral("ttyS%1").arg(comNumber - 1);
#endif
}

} // namespace sw
