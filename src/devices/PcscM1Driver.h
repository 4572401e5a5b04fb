#pragma once
#include "devices/M1Driver.h"

namespace sw {

// A contactless reader through PC/SC (pcsclite): the card's serial is its UID
// as the standard GET DATA command returns it, the first four bytes read as
// a little-endian number, as the venue's M1 readers report it. Both library
// families map onto the same reader; PC/SC has no beep, so beeps succeed
// silently.
class PcscM1Driver : public M1Driver
{
public:
    PcscM1Driver();
    ~PcscM1Driver() override;

    qint32 open_reader(qint16 port, qint32 baud) override;
    qint16 check_card(qint32 handle, quint8 mode, quint32 *serial) override;
    qint16 cmd_beep(qint32 handle, quint16 duration, quint8 times) override;
    qint32 rf_init(qint16 port, qint32 baud) override { return open_reader(port, baud); }
    qint16 rf_card(qint32 handle, quint8 mode, quint32 *serial) override { return check_card(handle, mode, serial); }
    qint16 rf_beep(qint32 handle, quint16 duration) override { return cmd_beep(handle, duration, 1); }

    // The serial of a GET DATA answer (UID followed by 90 00); false when the
    // answer is not a success or holds fewer than four bytes.
    static bool serialFromUid(const QByteArray &answer, quint32 *serial);

private:
    void dropContext();

    struct Context;
    Context *m_ctx;
};

} // namespace sw
