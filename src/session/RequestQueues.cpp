#include "session/RequestQueues.h"

#include "app/Sysset.h"
#include "db/Db.h"
#include "reports/ReportPrinter.h"

#include <QThread>
#include <QtDebug>

namespace sw {

RecordModel *RequestQueues::newRetrievalModel(QObject *parent)
{
    return new RecordModel({{QStringLiteral("SWCFR_RoomNo"), QStringLiteral("房台号")},
                            {QStringLiteral("JiuKaHao"), QStringLiteral("酒卡号")},
                            {QStringLiteral("GuestName"), QStringLiteral("存酒人")},
                            {QStringLiteral("FD_Name"), QStringLiteral("存酒项目")},
                            {QStringLiteral("SWCFR_CallClerk"), QStringLiteral("申请人")},
                            {QStringLiteral("SWCFR_CallTime"), QStringLiteral("时间")},
                            {QStringLiteral("ExecuteFlag"), QStringLiteral("状态")},
                            {QStringLiteral("SWCFR_ExecutedTime"), QStringLiteral("取酒时")}},
                           parent);
}

RecordModel *RequestQueues::newDepositModel(QObject *parent)
{
    return new RecordModel({{QStringLiteral("SW_StoreRoomNo"), QStringLiteral("房台号")},
                            {QStringLiteral("SW_No"), QStringLiteral("酒卡号")},
                            {QStringLiteral("SW_FoodName"), QStringLiteral("存酒项目")},
                            {QStringLiteral("SW_StoreClerk"), QStringLiteral("员工")},
                            {QStringLiteral("SW_StoreTime"), QStringLiteral("时间")},
                            {QStringLiteral("ExecuteFlag"), QStringLiteral("状态")},
                            {QStringLiteral("SW_ConfirmDateTime"), QStringLiteral("确认时")}},
                           parent);
}

bool RequestQueues::loadRetrievals(Status status, RecordModel *into)
{
    static const QString flagName
        = QStringLiteral("Case When SWCFR_ExecutFlag=0 then '未执行' When SWCFR_ExecutFlag=1 then '已执行' "
                         "When SWCFR_ExecutFlag=2 then '已取消' end ExecuteFlag");
    // In register mode a request names one bottle line by its id; in
    // visible-card mode it names a card.
    const QString sql = m_sys.storeWineMode == 0
        ? QStringLiteral("Select SWCFR.*,FD.FD_Name,SW.SW_No JiuKaHao,SWM.SWM_GuestName GuestName,"
                         "SW.SW_StoreDate StoreDate,")
            + flagName
            + QStringLiteral(" from StoredWineCallFromRoom SWCFR INNER JOIN StoredWine SW "
                             "ON SWCFR.SWM_No=CAST(SW.SW_ID AS VARCHAR(20)) INNER JOIN Food FD ON SW.FD_No=FD.FD_No "
                             "INNER JOIN StoredWineMain SWM ON SW.SWM_No=SWM.SWM_No "
                             "Where SWCFR_SysDate=:day And SWCFR_ExecutFlag=:status Order By SWCFR.SWCFR_ID")
        : QStringLiteral("Select SWCFR.*,SWM.SWM_No JiuKaHao,SWM.SWM_GuestName GuestName,"
                         "SWM.SWM_StoreDate StoreDate,")
            + flagName
            + QStringLiteral(" from StoredWineCallFromRoom SWCFR INNER JOIN StoredWineMain SWM "
                             "ON SWCFR.SWM_No=SWM.SWM_No Where SWCFR_SysDate=:day And SWCFR_ExecutFlag=:status "
                             "Order By SWCFR.SWCFR_ID");
    QSqlQuery q;
    if (!m_sys.acZuVor().openQuery(
            q, sql, {{QStringLiteral("day"), m_sys.GetSystemDate()}, {QStringLiteral("status"), int(status)}}))
        return false;
    into->load(q);
    return true;
}

bool RequestQueues::loadDeposits(Status status, RecordModel *into)
{
    const QString nolock = m_sys.acZuVor().dialect().noLock();
    const QString sql
        = QStringLiteral("select * from ( select SW_ID,SW_InputGroupID,SW_StoreRoomNo,SW_No,SW_FoodName,SW_StoreClerk,"
                         "SW_StoreTime,SW_ConfirmFlag,Case When SW_ConfirmFlag=0 then '未执行' When SW_ConfirmFlag=1 "
                         "then '已执行' When SW_ConfirmFlag=2 then '已取消' end ExecuteFlag,SW_ConfirmDateTime "
                         "from StoredWine_Tmp")
        + nolock
        + QStringLiteral(
              " where SW_StoreDate=:day and SW_ConfirmFlag=:status and COALESCE(SW_InputGroupID,0)=0 "
              "union all select distinct -SW_InputGroupID as SW_ID,SW_InputGroupID,SW_StoreRoomNo,'' as SW_No,"
              "'<多项存酒>' as SW_FoodName,SW_StoreClerk,SW_StoreTime,SW_ConfirmFlag,Case When SW_ConfirmFlag=0 "
              "then '未执行' When SW_ConfirmFlag=1 then '已执行' When SW_ConfirmFlag=2 then '已取消' end "
              "ExecuteFlag,SW_ConfirmDateTime from StoredWine_Tmp")
        + nolock
        + QStringLiteral(" where SW_StoreDate=:day and SW_ConfirmFlag=:status and COALESCE(SW_InputGroupID,0)>0 "
                         ") SW order by SW_StoreTime,SW_ID");
    QSqlQuery q;
    if (!m_sys.acZuVor().openQuery(
            q, sql, {{QStringLiteral("day"), m_sys.GetSystemDate()}, {QStringLiteral("status"), int(status)}}))
        return false;
    into->load(q);
    return true;
}

bool RequestQueues::cancelRetrieval(int callId)
{
    return m_sys.acZuVor().postRecord(
        QStringLiteral("Update StoredWineCallFromRoom Set SWCFR_ExecutFlag=2 Where SWCFR_ID=:id"),
        {{QStringLiteral("id"), callId}});
}

bool RequestQueues::markRetrievalExecuted(int callId)
{
    const QDateTime now = m_sys.GetServerNow();
    // Stored to the minute, as the room terminals show it.
    const QDateTime minute(now.date(), QTime(now.time().hour(), now.time().minute()));
    return m_sys.acZuVor().postRecord(
        QStringLiteral("Update StoredWineCallFromRoom Set SWCFR_ExecutFlag=1,SWCFR_ExecuteClerk=:clerk,"
                       "SWCFR_ExecutedTime=:time Where SWCFR_ID=:id"),
        {{QStringLiteral("clerk"), m_sys.operatorName},
         {QStringLiteral("time"), minute},
         {QStringLiteral("id"), callId}});
}

RequestQueues::CancelDeposit RequestQueues::cancelDeposit(int swId, int groupId, int confirmFlag)
{
    if (confirmFlag == 1)
        return CancelDeposit::AlreadyConfirmed;
    const QString where
        = groupId <= 0 ? QStringLiteral(" Where SW_ID=:key") : QStringLiteral(" Where SW_InputGroupID=:key");
    const bool ok = m_sys.acZuVor().postRecord(
        QStringLiteral("Update StoredWine_Tmp Set SW_ConfirmFlag=2, SW_ConfirmDateTime=:SW_ConfirmDateTime,"
                       "SW_ConfrmOperater=:SW_ConfrmOperater")
            + where,
        {{QStringLiteral("SW_ConfirmDateTime"), m_sys.GetServerNow()},
         {QStringLiteral("SW_ConfrmOperater"), m_sys.operatorName},
         {QStringLiteral("key"), groupId <= 0 ? swId : groupId}});
    return ok ? CancelDeposit::Cancelled : CancelDeposit::Failed;
}

QList<int> RequestQueues::unprintedRetrievals()
{
    QList<int> ids;
    QSqlQuery q;
    if (m_sys.acZuVor().openQuery(q,
                                  QStringLiteral("Select SWCFR_ID from StoredWineCallFromRoom")
                                      + m_sys.acZuVor().dialect().noLock()
                                      + QStringLiteral(" Where SWCFR_SysDate=:day And SWCFR_ExecutFlag=0 "
                                                       "And SWCFR_IfPrinted=0 Order By SWCFR_ID"),
                                  {{QStringLiteral("day"), m_sys.GetSystemDate()}}))
        while (q.next())
            ids << q.value(0).toInt();
    return ids;
}

bool RequestQueues::markPrinted(int callId)
{
    return m_sys.acZuVor().exec(
        QStringLiteral("Update StoredWineCallFromRoom Set SWCFR_IfPrinted=1 Where SWCFR_ID=:id"),
        {{QStringLiteral("id"), callId}});
}

int RequestQueues::printRequestSlips()
{
    int marked = 0;
    for (int id : unprintedRetrievals()) {
        // The slip printers of the suite need a breath between jobs.
        QThread::msleep(200);
        const StoredDesign design = ReadReportDesign(m_sys, QStringLiteral("00023"));
        if (!design.found)
            return marked;
        if (design.exists) {
            QString error;
            m_sys.reportVariables.set(QStringLiteral("rmSWCFR_ID"), QString::number(id));
            if (ReportPrinter(m_sys).print(QStringLiteral("00023"), 1, &error) == ReportPrinter::Outcome::Failed)
                qWarning().noquote() << "request slip" << id << ":" << error;
        }
        if (markPrinted(id))
            ++marked;
    }
    return marked;
}

} // namespace sw
