#pragma once
#include "storedwine/CardFace.h"
#include "storedwine/VisibleCardDeposit.h"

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

    enum class Outcome {
        Refused, // a check failed, its message shown
        NumberRefused, // the typed card number is taken: it wants the focus
        Stopped, // saved, but the card is not handed out yet
        Done // saved, handed out, confirmed, the SMS queued
    };
    // The whole "&S保存" of a visible card: checks, the save (card and lines
    // the first time, the card row after), the hand-out until confirmed and
    // the deposit SMS. *cardNo and *saved carry the card across tries.
    Outcome saveAndHandOut(VisibleCardDeposit &service, VisibleCard card, const QList<VisibleLine> &lines,
                           QString *cardNo, bool *saved);

private:
    TSysset &m_sys;
    QString m_serial;
};

} // namespace sw
