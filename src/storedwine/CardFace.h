#pragma once
#include "devices/CardPrinterDriver.h"

#include <QString>

namespace sw {

class Db;
class TSysset;

// The printer's port and text offsets as sysconf.ini sets them.
CardPrinterSetup CardPrinterSetupOf(const TSysset &sys);

// The face of a rewritable card: the card's number, guest, phone and room,
// each line of wine with its quantity, the dates, and the card's notice;
// printed after checking that no other card still in use carries the same
// serial number.
class CardFace
{
public:
    CardFace(Db &db, CardPrinterDriver &printer, const CardPrinterSetup &setup)
        : m_db(db)
        , m_printer(printer)
        , m_setup(setup)
    {
    }

    enum Result {
        Printed = 0,
        PortFailed = 1,
        NotTakenIn = 2,
        BufferNotCleared = 3,
        SerialNotRead = 4,
        SerialInUse = 5,
        TextRefused = 6,
        PrintFailed = 7,
        NotChecked = 8, // the free-card check could not run: nothing printed
    };

    struct Card
    {
        QString cardNo, guest, phone;
        QString previousNo; // the card a continued storage comes from
        QString serial, room;
    };

    int print(const Card &card);
    // True when no card but this one (and the one it continues) that is not
    // yet retrieved holds the serial; ok false when the check failed.
    bool serialIsFree(const Card &card, bool *ok);
    // The text printed, lines apart by CRLF.
    QString faceText(const Card &card, bool *ok = nullptr);

    // What the screens say for a result; empty for success and unknown ones.
    static QString message(int result);

private:
    Db &m_db;
    CardPrinterDriver &m_printer;
    CardPrinterSetup m_setup;
};

} // namespace sw
