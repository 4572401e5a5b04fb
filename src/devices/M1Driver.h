#pragma once
#include <QString>
#include <QtGlobal>

#include <memory>

namespace sw {

// The operations of the two M1 reader libraries venues install (symif,
// mwrf32). Opens return a handle (> 0 is open); the others a status, 0 = ok.
class M1Driver
{
public:
    virtual ~M1Driver() = default;

    virtual qint32 open_reader(qint16 port, qint32 baud) = 0;
    virtual qint16 check_card(qint32 handle, quint8 mode, quint32 *serial) = 0;
    virtual qint16 cmd_beep(qint32 handle, quint16 duration, quint8 times) = 0;

    virtual qint32 rf_init(qint16 port, qint32 baud) = 0;
    virtual qint16 rf_card(qint32 handle, quint8 mode, quint32 *serial) = 0;
    virtual qint16 rf_beep(qint32 handle, quint16 duration) = 0;
};

// The reader as the desk uses it: model 0 and 2 speak symif, model 1 mwrf32.
bool OpenCardReader(M1Driver &driver, int model, int port, qint32 *handle);
// The card on the reader as its 10-digit number, or empty when there is none.
QString ReadCardNo(M1Driver &driver, int model, qint32 handle);
void ReaderBeep(M1Driver &driver, int model, qint32 handle);

// The card number of a serial: unsigned decimal, zero-padded to 10 digits.
QString cardNumberOf(quint32 serial);
// The serial of a card number; false when it is not one.
bool serialOf(const QString &cardNumber, quint32 *serial);

struct SysConf;

// The backend the configuration names: "simulated", "pcsc" or "vendor".
std::unique_ptr<M1Driver> createM1Driver(const SysConf &conf);

// The serial port the suite calls COMn: COMn on Windows, ttyS(n-1) on Linux.
QString SerialPortName(int comNumber);

} // namespace sw
