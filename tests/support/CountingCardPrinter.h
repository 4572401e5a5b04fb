#pragma once
#include "devices/SimulatedCardPrinter.h"

namespace sw::test {

// The simulated card printer that counts the faces it printed and gives the
// printed card back with the same serial, as the bar's printer does.
class CountingCardPrinter : public SimulatedCardPrinter
{
public:
    using SimulatedCardPrinter::SimulatedCardPrinter;
    int prints = 0;
    QString serial;

    qint32 ErasePrintDischarge(qint32 h, qint32 erase, qint32 print, qint32 out, qint32 wait) override
    {
        const qint32 r = SimulatedCardPrinter::ErasePrintDischarge(h, erase, print, out, wait);
        if (r == kDone && print && out) {
            ++prints;
            insertCard(serial);
        }
        return r;
    }
};

} // namespace sw::test
