/*
 * Lists stored-wine lines whose expiry date has come, takes chosen ones over for the house, and
 * lists what was taken over on a given day. The ids that confiscate works on are SW_ID values,
 * which loadCandidates selects. confiscate sets SW_TurnedStore and SW_TurnedDate, and these two
 * columns move a line out of the candidates and into dates and loadHistory. The model factories
 * name their columns after the fields and aliases of the selects, so a renamed alias has to change
 * in both places.
 */
#include "retrieval/Confiscation.h"

#include "base/Pubs.h"
#include "db/Db.h"
#include "storedwine/LineHistory.h"

namespace sw {

RecordModel *Confiscation::newCandidateModel(QObject *parent)
{
    // TurnFlag is not read from a table: loadCandidates selects the constant 1 for it, so rows
    // load with it set. SW_ID is selected as well but has no column here.
    return new RecordModel({{QStringLiteral("TurnFlag"), QStringLiteral("充公")},
                            {QStringLiteral("SW_No"), QStringLiteral("酒卡号")},
                            {QStringLiteral("SWM_No"), QStringLiteral("登记单")},
                            {QStringLiteral("SW_GuestName"), QStringLiteral("客人姓名")},
                            {QStringLiteral("SW_FoodName"), QStringLiteral("存酒项目")},
                            {QStringLiteral("SW_OpenFlag"), QStringLiteral("开封")},
                            {QStringLiteral("SW_Quantity"), QStringLiteral("存量")},
                            {QStringLiteral("SW_ResumeExchangeQuantity"), QStringLiteral("兑换数")},
                            {QStringLiteral("SW_SpareQuantity"), QStringLiteral("余量(Cm)")},
                            {QStringLiteral("SW_StoreClerk"), QStringLiteral("存酒员工")},
                            {QStringLiteral("SW_StoreRoomNo"), QStringLiteral("存酒房台")},
                            {QStringLiteral("SW_StoreDate"), QStringLiteral("存酒日期")},
                            {QStringLiteral("SW_EndDate"), QStringLiteral("到期日期")},
                            {QStringLiteral("PFS_Name"), QStringLiteral("存酒吧台")}},
                           parent);
}

RecordModel *Confiscation::newHistoryModel(QObject *parent)
{
    return new RecordModel({{QStringLiteral("SWM_No"), QStringLiteral("酒卡号")},
                            {QStringLiteral("SWM_GuestName"), QStringLiteral("客人")},
                            {QStringLiteral("SWM_TelNo"), QStringLiteral("联系电话")},
                            {QStringLiteral("FD_Name"), QStringLiteral("存酒项目")},
                            {QStringLiteral("OpenFlag"), QStringLiteral("开封")},
                            {QStringLiteral("SW_Quantity"), QStringLiteral("存量"), QString(), -1, true},
                            {QStringLiteral("SW_StoreDate"), QStringLiteral("存酒日期")},
                            {QStringLiteral("SW_StoreRoomNo"), QStringLiteral("存酒房台")},
                            {QStringLiteral("SW_EndDate"), QStringLiteral("到期日期")},
                            {QStringLiteral("SW_StoreClerk"), QStringLiteral("存酒员工")},
                            {QStringLiteral("SW_TurnedDate"), QStringLiteral("充公日期")},
                            {QStringLiteral("PFS_Name"), QStringLiteral("存酒吧台")}},
                           parent);
}

bool Confiscation::loadCandidates(const Filter &f, RecordModel *into)
{
    const Dialect &d = m_db.dialect();
    // A taken line shows 0 as its stored quantity and keeps its bottles in the exchange column:
    // with SW_Quantity 6 and 2 exchanged it reads 0 and 2. The inner joins drop a line whose drink
    // or card record is gone, while the left join keeps a line without a bar and leaves PFS_Name
    // null.
    QString sql
        = QStringLiteral(
              "Select SW_ID,SW_No,SWM.SWM_No,SWM.SWM_GuestName SW_GuestName,FD.FD_Name SW_FoodName,case when "
              "SW_OpenedFlag=0 then '整瓶' else '开封' end SW_OpenFlag,Case When SW_Resumed=0 then SW_Quantity else 0 "
              "end "
              "SW_Quantity,SW_ResumeExchangeQuantity,SW_SpareQuantity,SW_StoreRoomNo,SW_StoreClerk,SW_StoreDate,SW_"
              "EndDate,"
              "PFS.PFS_Name,1 TurnFlag From StoredWine SW INNER JOIN Food FD ON FD.FD_No=SW.FD_No INNER JOIN "
              "StoredWineMain "
              "SWM ON SW.SWM_No=SWM.SWM_No LEFT JOIN PrintFoodSet PFS ON SW.SW_StorePrintSetNo=PFS.PFS_No Where "
              "SW_TurnedStore=0 And SW_CanceledFlag=0 And (SW_Resumed=0 Or (SW_Resumed=1 And "
              "SW_ResumeExchangeQuantity>0)) "
              "And SW.SW_EndDate<=%1")
              .arg(d.dateParam(QStringLiteral(":end")));
    Params params{{QStringLiteral("end"), f.endDate.toString(Qt::ISODate)}};
    // With no bar given the condition is left out, so lines with a null bar stay in the result;
    // with a bar given, the equality drops them.
    if (!f.barNo.isEmpty()) {
        sql += QStringLiteral(" And SW_StorePrintSetNo=:bar");
        params.insert(QStringLiteral("bar"), f.barNo);
    }
    if (f.bottles == Filter::Whole) {
        sql += QStringLiteral(" And SW_OpenedFlag=0");
    } else if (f.bottles == Filter::Opened) {
        sql += QStringLiteral(" And SW_OpenedFlag=1");
        // A maximum of 0 switches the whole range off, the minimum included: 5 to 0 lists every
        // opened bottle, 5 to 10 those from 5 up to and including 10.
        if (f.maxSpare != 0) {
            sql += QStringLiteral(" And SW_SpareQuantity>=:min And SW_SpareQuantity<=:max");
            params.insert(QStringLiteral("min"), f.minSpare);
            params.insert(QStringLiteral("max"), f.maxSpare);
        }
    }
    // The id settles the order of lines that expire on the same day.
    sql += QStringLiteral(" Order By SW_EndDate,SW_ID");
    return m_db.load(into, sql, params);
}

// Works line by line: set the flag, read the line back, write its ledger row. A failed statement
// returns at once, before the commit, and *done stays 0 until the commit has succeeded.
bool Confiscation::confiscate(const Session &session, const QList<qint64> &lineIds, int *done, Failure *failure)
{
    *done = 0;
    Db::Transaction tx(m_db);
    if (!tx.begun(failure))
        return false;
    LineHistory history(m_db, m_clock, session);
    // Has to run ahead of the updates, while the lines still hold their old values; the matching
    // record call follows after the last ledger row.
    if (!history.before(lineIds, failure))
        return false;
    int count = 0;
    for (qint64 id : lineIds) {
        QSqlError e;
        // The test on SW_TurnedStore makes the update itself decide who confiscates the line. It
        // also covers an id listed twice: for 7, 7, 9 the second 7 changes no row, so it gets no
        // second ledger row and the count ends at 2.
        const int changed = m_db.execCount(
            QStringLiteral("Update StoredWine Set SW_TurnedStore=1,SW_TurnedDate=:day,SW_TurnedOperater=:op,"
                           "SW_TurnedPrintSetNo=:bar Where SW_ID=:id And SW_TurnedStore=0"),
            {{QStringLiteral("day"), Day(session.businessDate)},
             {QStringLiteral("op"), session.operatorName},
             {QStringLiteral("bar"), session.barNo},
             {QStringLiteral("id"), id}},
            &e);
        if (changed < 0) {
            *failure = Failure::saveOf(m_db.lastFailure());
            return false;
        }
        if (changed == 0)
            continue; // confiscated meanwhile on another PC: its ledger row exists
        // Counted before the bar is looked at, so a line that gets no ledger row for want of a
        // deposit bar is still part of *done.
        ++count;
        QSqlQuery q;
        // Reading after the update is fine because the update touches none of these columns. The
        // ledger row goes to the bar the wine was deposited at, SW_StorePrintSetNo, while the
        // line's SW_TurnedPrintSetNo names the bar of the session.
        if (!m_db.openQuery(q,
                            QStringLiteral("Select FD_No,SWM_No,SW_Quantity,SW_SpareQuantity,SW_Resumed,"
                                           "SW_ResumeExchangeQuantity,SW_StorePrintSetNo From StoredWine Where "
                                           "SW_ID=:id"),
                            {{QStringLiteral("id"), id}})) {
            *failure = Failure::saveOf(m_db.lastFailure());
            return false;
        }
        // Trimming makes a bar number of blanks count as no bar, just like null.
        if (!q.next() || q.value(QStringLiteral("SW_StorePrintSetNo")).toString().trimmed().isEmpty())
            continue;
        // A taken line has only its exchanged bottles left to confiscate: with SW_Quantity 6 and 2
        // exchanged the ledger gets 2, and an untaken line of 6 gets 6.
        const bool taken = q.value(QStringLiteral("SW_Resumed")).toInt() != 0;
        if (!m_db.insertRow(
                QStringLiteral("StoredWineChongGong"),
                {{QStringLiteral("SWM_No"), q.value(QStringLiteral("SWM_No")).toString()},
                 {QStringLiteral("SWC_FoodNo"), q.value(QStringLiteral("FD_No")).toString()},
                 {QStringLiteral("SWC_Quantity"),
                  taken ? q.value(QStringLiteral("SW_ResumeExchangeQuantity")).toDouble()
                        : q.value(QStringLiteral("SW_Quantity")).toDouble()},
                 {QStringLiteral("SWC_SpareQuantity"), q.value(QStringLiteral("SW_SpareQuantity")).toDouble()},
                 {QStringLiteral("SWC_TheDate"), session.businessDate},
                 {QStringLiteral("SWC_PrintSetNo"), q.value(QStringLiteral("SW_StorePrintSetNo")).toString().trimmed()},
                 {QStringLiteral("SWC_ClerkNo"), session.operatorNo},
                 {QStringLiteral("SWC_ClerkName"), session.operatorName}},
                &e)) {
            *failure = Failure::saveOf(m_db.lastFailure());
            return false;
        }
    }
    // Recorded inside the transaction, so the confiscation is not committed when its history
    // cannot be written.
    if (!history.record(QStringLiteral("没收"), failure))
        return false;
    if (!tx.commit(failure))
        return false;
    *done = count;
    return true;
}

QStringList Confiscation::dates()
{
    QStringList list;
    QSqlQuery q;
    // A failed query gives an empty list, the same as when nothing was ever confiscated. Dates
    // come oldest first.
    if (m_db.openQuery(q,
                       QStringLiteral("Select Distinct SW_TurnedDate from StoredWine Where SW_TurnedDate Is Not Null "
                                      "Order By SW_TurnedDate")))
        while (q.next()) {
            const QString day = DateTextOf(q.value(0));
            if (!day.isEmpty())
                list << day;
        }
    return list;
}

bool Confiscation::loadHistory(const QString &date, RecordModel *into)
{
    // The quantity here is one sum: the exchanged bottles if there are any, otherwise SW_Quantity,
    // plus the remainder. With 2 exchanged, SW_Quantity 6 and no remainder it shows 2. The choice
    // rests on the exchanged quantity, not on SW_Resumed as in confiscate.
    const Dialect &d = m_db.dialect();
    return m_db.load(
        into,
        QStringLiteral("Select SW_ID,SW_No,SW.FD_No,SWM.SWM_GuestName,SWM.SWM_No,SWM.SWM_TelNo,FD.FD_Name,case when "
                       "SW_OpenedFlag=0 then '整瓶' else '开封' end OpenFlag,Case When SW_ResumeExchangeQuantity>0 "
                       "then SW_ResumeExchangeQuantity else SW_Quantity end+SW_SpareQuantity SW_Quantity,"
                       "SW_StoreRoomNo,SW_StoreClerk,SW_StoreDate,SW_EndDate,SW_TurnedDate,SW_Resumed,SW_ResumeDate,"
                       "SW_ResumeClerk,SW_ResumeRoomNo,SW_ResumeNote,PFS.PFS_Name From StoredWine SW INNER JOIN Food "
                       "FD ON FD.FD_No=SW.FD_No INNER JOIN StoredWineMain SWM ON SWM.SWM_No=SW.SWM_No LEFT JOIN "
                       "PrintFoodSet PFS ON SW.SW_StorePrintSetNo=PFS.PFS_No Where SW_TurnedStore=1 And "
                       "SW_TurnedDate=%1 Order By SW_ID")
            .arg(d.dateParam(QStringLiteral(":day"))),
        {{QStringLiteral("day"), date}});
}

} // namespace sw
