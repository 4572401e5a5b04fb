#pragma once
#include "app/Session.h"
#include "db/Failure.h"
#include "db/Lookup.h"
#include "session/RequestQueues.h"

#include <QString>

namespace sw {

class Db;

// A room's request for its wine as the bar carries it out: what it names
// (a bottle line in register mode, a card in visible-card mode), the bottles
// asked, who asked. The retrieval that hands the wine over marks the
// request executed in its own transaction: wine out and request done are
// one write, never the one without the other.
class RoomRequest
{
public:
    struct Call
    {
        int id = 0;
        QString room, caller;
    };

    explicit RoomRequest(Db &db)
        : m_db(db)
    {
    }

    // The card (and in register mode the line) the request names, as the
    // session's mode reads it, and the bottles a guest asked from the phone.
    Lookup open(const Session &session, const Call &call);
    const Call &call() const { return m_call; }
    const QString &cardNo() const { return m_target.cardNo; }
    qint64 lineId() const { return m_target.lineId; }
    int askedBottles() const { return m_target.askedBottles; }
    // Visible-card mode: the request names a card, emptied in one go.
    bool wholeCard() const { return m_target.wholeCard; }
    QString room() const { return m_call.room.trimmed(); }
    // The guest page asked the guest for today's password before it wrote
    // the request; a room terminal's or a staff member's request still
    // passes the bar's gate.
    bool passwordAsked() const;
    // Whoever brings the wine: the staff member who asked; for a guest's
    // own request, nobody yet (named at the bar).
    QString clerk() const;

    // Inside the retrieval's transaction: the request carried out, by whom
    // and when (to the minute, as the room terminals show it).
    static bool markExecuted(Db &db, const Session &session, int callId, Failure *failure);

private:
    Db &m_db;
    Call m_call;
    RequestQueues::Target m_target;
};

} // namespace sw
