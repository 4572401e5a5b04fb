#pragma once
#include "devices/M1Driver.h"

namespace sw {

// The reader vendor's own libraries (libsymif.so, libmwrf32.so), loaded when
// first needed. Without them the reader simply does not open.
class VendorM1Driver : public M1Driver
{
public:
    VendorM1Driver();
    ~VendorM1Driver() override;

    qint32 open_reader(qint16 port, qint32 baud) override;
    qint16 check_card(qint32 handle, quint8 mode, quint32 *serial) override;
    qint16 cmd_beep(qint32 handle, quint16 duration, quint8 times) override;
    qint32 rf_init(qint16 port, qint32 baud) override;
    qint16 rf_card(qint32 handle, quint8 mode, quint32 *serial) override;
    qint16 rf_beep(qint32 handle, quint16 duration) override;

private:
    struct Libraries;
    Libraries *m_libs;
};

} // namespace sw
