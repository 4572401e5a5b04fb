#pragma once
#include "app/Session.h"
#include "db/Lookup.h"

#include <QList>
#include <QString>

namespace sw {

class Db;

// A member card as the card editor takes it over.
struct MemberCard
{
    QString id; // VCM_ID
    QString cardNo; // VCM_CardNo
    QString chipNo; // the number the reader reads (VCM_CardID unscrambled)
    QString guestName;
    QString mobile;
};

// What the card editor writes on a registration card.
struct RegistrationCard
{
    QString no; // SWM_No; empty on a new card numbered automatically
    QString guestName;
    QString telNo;
    qint64 storeType = 0; // SWT_ID
    QString storeCardId; // the physical card's number
    QString storeCardNo; // the number printed on it
    QString vipId; // empty: no member
    QString vipCardNo;
    QString note;
};

// Registration cards (StoredWineMain) in register mode: numbering, the
// physical-card and number checks and the writes of the card editor.
class StoredWineCards
{
public:
    // members: the connection member cards live on (the member centre or
    // the venue); cardKey: the key text of stored chip numbers.
    StoredWineCards(Db &venue, Db &members, QString cardKey)
        : m_db(venue)
        , m_members(members)
        , m_cardKey(std::move(cardKey))
    {
    }

    // The card as the editor shows it; false when there is none.
    Lookup read(const QString &cardNo, RegistrationCard *out);

    bool memberByCardNo(const QString &cardNo, MemberCard *out);
    bool memberByChip(const QString &chipNo, MemberCard *out);

    // The guest of another card that already has this physical card (its
    // own card aside when editing), or empty.
    QString physicalCardHolder(const QString &storeCardId, const QString &exceptCardNo = {});
    // The guest of the card with this number, or empty; *found says whether
    // there is one (a card may have no guest name).
    QString cardHolder(const QString &cardNo, bool *found);

    // The first reason the card editor cannot save, or empty: a typed
    // number missing or already used, no category, or a physical card that
    // another card (written off or not) already has.
    QString saveProblem(const RegistrationCard &card, bool numberTyped, bool categoryChosen, bool editing);

    // Writes a new card; a card without a number draws the next "SWM_NO".
    // Returns the card's number, empty after a failure (already shown).
    QString create(const Session &session, RegistrationCard card);
    bool update(const Session &session, const RegistrationCard &card);

private:
    Db &m_db;
    Db &m_members;
    QString m_cardKey;
};

} // namespace sw
