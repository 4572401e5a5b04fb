#include "retrieval/RoomRequest.h"

#include "db/Db.h"
#include "retrieval/GuestRequests.h"

#include <QDateTime>

namespace sw {

Lookup RoomRequest::open(const Call &call)
{
    m_call = call;
    m_cardNo.clear();
    m_lineId = 0;
    m_asked = 0;
    const QString target = call.target.trimmed();
    if (m_wholeCards) {
        m_cardNo = target;
        return target.isEmpty() ? Lookup::NotFound : Lookup::Found;
    }
    bool isLine = false;
    m_lineId = target.toLongLong(&isLine);
    if (!isLine)
        return Lookup::NotFound;
    QSqlQuery q;
    const Lookup line = m_db.openRow(
        q,
        QStringLiteral("Select SWM.SWM_No,C.SWCFR_Quantity From StoredWineMain SWM Inner Join StoredWine SW On "
                       "SWM.SWM_No=SW.SWM_No Left Join StoredWineCallFromRoom C On C.SWCFR_ID=:call Where "
                       "SW.SW_ID=:id"),
        {{QStringLiteral("call"), call.id}, {QStringLiteral("id"), m_lineId}});
    if (line != Lookup::Found)
        return line;
    m_cardNo = q.value(0).toString();
    m_asked = q.value(1).toInt();
    return m_cardNo.trimmed().isEmpty() ? Lookup::NotFound : Lookup::Found;
}

bool RoomRequest::passwordAsked() const
{
    return m_call.caller.trimmed() == GuestRequests::caller();
}

QString RoomRequest::clerk() const
{
    return passwordAsked() ? QString() : m_call.caller;
}

bool RoomRequest::markExecuted(Db &db, const Session &session, int callId, QString *error)
{
    QSqlError e;
    const QDateTime now = db.serverNow(&e);
    if (!now.isValid()) {
        *error = e.text();
        return false;
    }
    const QDateTime minute(now.date(), QTime(now.time().hour(), now.time().minute()));
    const int changed
        = db.execCount(QStringLiteral("Update StoredWineCallFromRoom Set SWCFR_ExecutFlag=1,SWCFR_ExecuteClerk=:clerk,"
                                      "SWCFR_ExecutedTime=:time Where SWCFR_ID=:id"),
                       {{QStringLiteral("clerk"), session.operatorName},
                        {QStringLiteral("time"), minute},
                        {QStringLiteral("id"), callId}},
                       &e);
    if (changed < 0) {
        *error = e.text();
        return false;
    }
    return true;
}

} // namespace sw
