/*
 * Resolves a room's request to the card or line it names, tells whether a guest or a staff member
 * made it, and marks it executed within the transaction of the caller.
 */
#include "retrieval/RoomRequest.h"

#include "db/Db.h"
#include "retrieval/GuestRequests.h"

#include <QDateTime>

namespace sw {

Lookup RoomRequest::open(const Session &session, const Call &call)
{
    // Kept before the lookup, so the room and caller can be read even when the target is not
    // found.
    m_call = call;
    if (const Lookup found = RequestQueues(m_db).requestTarget(session, call.id, &m_target); found != Lookup::Found)
        return found;
    // A request naming no line, or a line gone since, names nothing to hand over.
    if (m_target.cardNo.trimmed().isEmpty() || (!m_target.wholeCard && m_target.lineId <= 0)) {
        // Clears the half-filled target, so the accessors cannot hand out a card number without a
        // usable line.
        m_target = {};
        return Lookup::NotFound;
    }
    return Lookup::Found;
}

bool RoomRequest::passwordAsked() const
{
    return m_call.caller.trimmed() == GuestRequests::caller();
}

QString RoomRequest::clerk() const
{
    return passwordAsked() ? QString() : m_call.caller;
}

bool RoomRequest::markExecuted(Db &db, const Session &session, int callId, Failure *failure)
{
    QSqlError e;
    const QDateTime now = db.serverNow(&e);
    if (!now.isValid()) {
        *failure = Failure::saveOf(db.lastFailure());
        return false;
    }
    // Seconds are dropped: 21:47:38 is stored as 21:47:00.
    const QDateTime minute(now.date(), QTime(now.time().hour(), now.time().minute()));
    const int changed
        = db.execCount(QStringLiteral("Update StoredWineCallFromRoom Set SWCFR_ExecutFlag=1,SWCFR_ExecuteClerk=:clerk,"
                                      "SWCFR_ExecutedTime=:time Where SWCFR_ID=:id"),
                       {{QStringLiteral("clerk"), session.operatorName},
                        {QStringLiteral("time"), minute},
                        {QStringLiteral("id"), callId}},
                       &e);
    // Only a negative count is an error.
    if (changed < 0) {
        *failure = Failure::saveOf(db.lastFailure());
        return false;
    }
    return true;
}

} // namespace sw
