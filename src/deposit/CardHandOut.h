#pragma once
#include "deposit/CardFace.h"

#include <QString>

namespace sw {

class TSysset;

// Handing a saved visible card to the guest: the paper slip or the card
// face as the configuration says, repeated until the bar confirms it.
// Messages go to the operator; false means the screen stays open.
class CardHandOut
{
public:
    explicit CardHandOut(TSysset &sys)
        : m_sys(sys)
    {
    }

    // The first print reads the card's serial and, once printed, writes it
    // on the card; later ones print on the same card again.
    bool print(const CardFace::Card &card, bool first);
    // Asks whether the print is right and prints again until it is.
    bool confirm(const CardFace::Card &card);
    const QString &serial() const { return m_serial; }

private:
    TSysset &m_sys;
    QString m_serial;
};

} // namespace sw
