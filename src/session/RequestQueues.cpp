/*
 * Reads and updates two queues, the requests to fetch stored wine and the deposits waiting for
 * confirmation, and prints slips for new requests. signature() condenses both queues of a day into
 * a few numbers, so that a caller can tell whether the load methods need to run again. In both
 * tables flag 0 is open, 1 is done and 2 is cancelled. printRequestSlips() remembers between
 * rounds which slips were printed but not marked, so one object has to serve all rounds.
 */
#include "session/RequestQueues.h"

#include "db/Db.h"

#include <QRegularExpression>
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

bool RequestQueues::signature(const QString &businessDate, Signature *out)
{
    const QString nolock = m_db.dialect().noLock();
    // Each half yields five numbers: row count, highest id, sum of the done ids, sum of the
    // cancelled ids, and the unprinted count. New rows move the first two and a status change
    // moves a sum. With ids 5, 6 and 7, where 5 is done and 6 cancelled, it gives 3, 7, 5, 6;
    // cancelling 7 makes the last sum 13. The cast keeps large sums from overflowing an int.
    auto part = [&](const char *table, const char *id, const char *flag, const char *day, const QString &unprinted) {
        return QStringLiteral("SELECT COUNT(*), COALESCE(MAX(%2),0), "
                              "COALESCE(SUM(CASE WHEN %3=1 THEN CAST(%2 AS BIGINT) ELSE 0 END),0), "
                              "COALESCE(SUM(CASE WHEN %3=2 THEN CAST(%2 AS BIGINT) ELSE 0 END),0), %5 FROM %1%6 "
                              "WHERE %4=:day")
            .arg(QLatin1String(table), QLatin1String(id), QLatin1String(flag), QLatin1String(day), unprinted, nolock);
    };
    // Same test as in unprintedRetrievals(), so the count and the list of ids speak of the same
    // requests.
    static const QString unprinted
        = QStringLiteral("COALESCE(SUM(CASE WHEN SWCFR_ExecutFlag=0 AND SWCFR_IfPrinted=0 THEN 1 ELSE 0 END),0)");
    // UNION ALL matters: a plain UNION would merge the halves into one row whenever their numbers
    // are equal, as on a day without any requests, when both are all zeros.
    const QString sql = part("StoredWineCallFromRoom", "SWCFR_ID", "SWCFR_ExecutFlag", "SWCFR_SysDate", unprinted)
        + QStringLiteral(" UNION ALL ")
        + part("StoredWine_Tmp", "SW_ID", "SW_ConfirmFlag", "SW_StoreDate", QStringLiteral("0"));
    QSqlQuery *q = m_db.openPrepared(sql, {{QStringLiteral("day"), Day(businessDate)}});
    // A refused query leaves the caller's signature as it was.
    if (!q)
        return false;
    *out = Signature();
    out->businessDate = businessDate;
    // The first row fills the calls and the second the deposits, in the order the statement was
    // put together. The fifth column counts only for calls; for deposits it is a constant 0.
    for (QList<qint64> *into : {&out->calls, &out->deposits}) {
        if (!q->next())
            break;
        for (int i = 0; i < 4; ++i)
            *into << q->value(i).toLongLong();
        if (into == &out->calls)
            out->unprinted = q->value(4).toLongLong();
    }
    q->finish();
    // An aggregate without grouping gives one row even for an empty table, so a short list means
    // that the fetch broke off and the answer cannot be compared.
    return out->calls.size() == 4 && out->deposits.size() == 4;
}

bool RequestQueues::loadRetrievals(const Session &session, Status status, RecordModel *into)
{
    static const QString flagName
        = QStringLiteral("Case When SWCFR_ExecutFlag=0 then '未执行' When SWCFR_ExecutFlag=1 then '已执行' "
                         "When SWCFR_ExecutFlag=2 then '已取消' end ExecuteFlag");
    // In register mode a request names one bottle line by its id; in
    // visible-card mode it names a card.
    const QString sql = session.storeWineMode == 0
        ? QStringLiteral("Select SWCFR.*,FD.FD_Name,SW.SW_No JiuKaHao,SWM.SWM_GuestName GuestName,"
                         "SW.SW_StoreDate StoreDate,")
            + flagName + QStringLiteral(" from StoredWineCallFromRoom SWCFR INNER JOIN StoredWine SW ON SW.SW_ID=")
            + m_db.dialect().digitsAsKey(QStringLiteral("SWCFR.SWM_No"))
            + QStringLiteral(" INNER JOIN Food FD ON SW.FD_No=FD.FD_No "
                             "INNER JOIN StoredWineMain SWM ON SW.SWM_No=SWM.SWM_No "
                             "Where SWCFR_SysDate=:day And SWCFR_ExecutFlag=:status Order By SWCFR.SWCFR_ID")
        : QStringLiteral("Select SWCFR.*,SWM.SWM_No JiuKaHao,SWM.SWM_GuestName GuestName,"
                         "SWM.SWM_StoreDate StoreDate,")
            + flagName
            + QStringLiteral(" from StoredWineCallFromRoom SWCFR INNER JOIN StoredWineMain SWM "
                             "ON SWCFR.SWM_No=SWM.SWM_No Where SWCFR_SysDate=:day And SWCFR_ExecutFlag=:status "
                             "Order By SWCFR.SWCFR_ID");
    return loadPrepared(sql, session, status, into);
}

bool RequestQueues::loadDeposits(const Session &session, Status status, RecordModel *into)
{
    const QString nolock = m_db.dialect().noLock();
    // Deposits without a group are listed line by line. Lines entered as a group collapse into one
    // row whose SW_ID is the negated group number: three lines of group 12 show as a single row
    // with -12, which cannot be taken for a positive line id. DISTINCT merges them only while
    // room, clerk, times and flag agree.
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
                         ") TmpQueue order by SW_StoreTime,SW_ID");
    return loadPrepared(sql, session, status, into);
}

bool RequestQueues::loadPrepared(const QString &sql, const Session &session, Status status, RecordModel *into)
{
    QSqlQuery *q = m_db.openPrepared(
        sql, {{QStringLiteral("day"), Day(session.businessDate)}, {QStringLiteral("status"), int(status)}});
    // The list is emptied on failure, so rows of another day or status do not stay on view as if
    // they were current.
    if (!q) {
        into->clear();
        return false;
    }
    into->load(*q);
    // The query object belongs to m_db, so it is not deleted here; finishing it lets go of the
    // result once the rows are in the model.
    q->finish();
    return true;
}

bool RequestQueues::cancelRetrieval(int callId)
{
    return m_db.postRecord(QStringLiteral("Update StoredWineCallFromRoom Set SWCFR_ExecutFlag=2 Where SWCFR_ID=:id"),
                           {{QStringLiteral("id"), callId}});
}

RequestQueues::CancelDeposit RequestQueues::cancelDeposit(const Session &session, int swId, int groupId,
                                                          int confirmFlag)
{
    // The flag is the one the caller passes in. A confirmed deposit is turned down before anything
    // is written.
    if (confirmFlag == 1)
        return CancelDeposit::AlreadyConfirmed;
    // A group is cancelled as a whole through its group number. The collapsed row carries a
    // negative SW_ID that matches no line, so swId is ignored whenever groupId is above 0: the row
    // -12 with group 12 updates all lines of group 12.
    const QString where
        = groupId <= 0 ? QStringLiteral(" Where SW_ID=:key") : QStringLiteral(" Where SW_InputGroupID=:key");
    const bool ok = m_db.postRecord(
        QStringLiteral("Update StoredWine_Tmp Set SW_ConfirmFlag=2, SW_ConfirmDateTime=:SW_ConfirmDateTime,"
                       "SW_ConfrmOperater=:SW_ConfrmOperater")
            + where,
        {{QStringLiteral("SW_ConfirmDateTime"), m_db.serverNow()},
         {QStringLiteral("SW_ConfrmOperater"), session.operatorName},
         {QStringLiteral("key"), groupId <= 0 ? swId : groupId}});
    return ok ? CancelDeposit::Cancelled : CancelDeposit::Failed;
}

bool RequestQueues::unprintedRetrievals(const QString &businessDate, QList<int> *ids)
{
    // Emptied before the query, so a failed read hands back no ids from an earlier call. The ids
    // come in ascending order, which makes the lowest id print first.
    ids->clear();
    QSqlQuery q;
    if (!m_db.openQuery(q,
                        QStringLiteral("Select SWCFR_ID from StoredWineCallFromRoom") + m_db.dialect().noLock()
                            + QStringLiteral(" Where SWCFR_SysDate=:day And SWCFR_ExecutFlag=0 "
                                             "And SWCFR_IfPrinted=0 Order By SWCFR_ID"),
                        {{QStringLiteral("day"), Day(businessDate)}}))
        return false;
    while (q.next())
        *ids << q.value(0).toInt();
    return true;
}

bool RequestQueues::markPrinted(int callId, Failure *failure)
{
    QSqlError e;
    if (m_db.exec(QStringLiteral("Update StoredWineCallFromRoom Set SWCFR_IfPrinted=1 Where SWCFR_ID=:id"),
                  {{QStringLiteral("id"), callId}}, &e))
        return true;
    if (failure)
        *failure = Failure::saveOf(m_db.lastFailure());
    return false;
}

// Found only says that the request itself was read. The card number can still be empty, so the
// caller has to check it before using the target.
Lookup RequestQueues::requestTarget(const Session &session, int callId, Target *out)
{
    *out = Target();
    QSqlQuery q;
    if (const Lookup found
        = m_db.openRow(q, QStringLiteral("Select SWM_No,SWCFR_Quantity from StoredWineCallFromRoom Where SWCFR_ID=:id"),
                       {{QStringLiteral("id"), callId}});
        found != Lookup::Found)
        return found;
    const QString named = q.value(0).toString().trimmed();
    const int asked = q.value(1).toInt();
    // Here the request names the card itself, so the asked quantity is not passed on and the whole
    // card is meant.
    if (session.storeWineMode != 0) {
        out->cardNo = named;
        out->wholeCard = true;
        return Lookup::Found;
    }
    // Eighteen digits are the most that fit a qint64 whatever the digits are, since its maximum
    // has nineteen. The conversion below therefore cannot overflow.
    static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("\\d{1,18}")));
    // Text that is no line id is not a read failure: the target goes back with its default values.
    if (!digits.match(named).hasMatch())
        return Lookup::Found;
    out->lineId = named.toLongLong();
    out->askedBottles = asked;
    // A line gone since the guest asked leaves the request without its card.
    if (m_db.lookup(&out->cardNo, QStringLiteral("Select SWM_No from StoredWine Where SW_ID=:id"),
                    {{QStringLiteral("id"), out->lineId}})
        == Lookup::Failed)
        return Lookup::Failed;
    return Lookup::Found;
}

// Printing and marking are separate steps that can fail separately. A slip that was not printed
// stays in the queue for the next round, while one that was printed but not marked is kept in
// m_printedUnmarked and only its mark is tried again. The returned notice is filled when a trouble
// begins and not on every round that it lasts.
RequestQueues::SlipRound RequestQueues::printRequestSlips(const QString &businessDate, const SlipPrinter &print)
{
    SlipRound round;
    QList<int> ids;
    // Nothing is known about the queue after a failed read, so the remembered ids and both failure
    // flags stay untouched.
    if (!unprintedRetrievals(businessDate, &ids))
        return round;
    QString markError;
    bool markFailed = false;
    // Each new slip holds the calling thread for at least 200 ms, so ten of them take two seconds
    // or more.
    for (int id : ids) {
        // An id in this set already has its slip on paper. If 4 is in the set and 5 is new, 4 is
        // only marked, 5 is printed and marked, and the round reports 2 marked.
        if (!m_printedUnmarked.contains(id)) {
            // The slip printers of the suite need a breath between jobs.
            QThread::msleep(200);
            QString error;
            const Slip slip = print(id, &error);
            // Without a design the later slips are not tried either. The round ends quietly and
            // the requests stay unprinted.
            if (slip == Slip::NoDesign)
                break;
            if (slip == Slip::Failed) {
                // The flag outlives the round, so a printer that stays down is announced once and
                // not on every tick.
                if (!m_printFailing)
                    round.notice
                        = QStringLiteral("取酒申请单打印失败,申请仍在队列中,打印机恢复后将自动补打。\n") + error;
                m_printFailing = true;
                // One failure ends the printing for this round; the remaining ids are found again
                // by the next query.
                break;
            }
            // Other results that get this far are marked as well, but only a slip really printed
            // shows that the printer works again and allows a new notice at the next failure.
            if (slip == Slip::Printed)
                m_printFailing = false;
        }
        Failure failure;
        if (markPrinted(id, &failure)) {
            m_printedUnmarked.remove(id);
            ++round.marked;
        } else {
            // Without this entry the next round would find the request still unprinted in the
            // database and print its slip a second time.
            m_printedUnmarked.insert(id);
            markFailed = true;
            markError = failure.text();
        }
    }
    // A print failure takes precedence, since the round carries a single notice.
    if (markFailed && !m_markFailing && round.notice.isEmpty())
        round.notice
            = QStringLiteral("取酒申请单已打印,但未能记录打印状态,稍后将重试记录(不会重复打印)。\n") + markError;
    // Set from this round alone, so a round without a failed mark makes the next such failure
    // worth a notice again.
    m_markFailing = markFailed;
    // Requests dealt with elsewhere meanwhile need no mark any more.
    m_printedUnmarked.intersect(QSet<int>(ids.cbegin(), ids.cend()));
    return round;
}

} // namespace sw
