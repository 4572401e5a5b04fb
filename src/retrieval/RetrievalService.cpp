/*
 * Marks chosen bottle lines of a wine card as taken and turns the bottles a guest keeps back into
 * new lines on the same card. A caller reads the lines with loadLines, adjusts them through
 * continueProblem and setContinue, asks check for a reason to refuse, then hands them to retrieve.
 * The lines carry the state between these steps; the service holds just the database and the
 * clock. retrieve repeats the already-taken test but not the expiry test, so check has to come
 * first. It draws numbers and reads guest data before its transaction, then writes lines, notices,
 * SMS, history and the room's request together.
 */
#include "retrieval/RetrievalService.h"

#include "app/Serials.h"
#include "base/Pubs.h"
#include "db/ColumnSizes.h"
#include "db/Db.h"
#include "retrieval/RoomRequest.h"
#include "storedwine/LineHistory.h"
#include "storedwine/WeChatNotice.h"

#include <QDateTime>

namespace sw {

// The card number is part of the filter, so an id from another card is dropped without an error
// and the result can be shorter than ids. A false return comes before the first row is read and
// leaves the list empty.
bool RetrievalService::loadLines(const QString &cardNo, const QList<qint64> &ids, QList<RetrievalLine> *lines)
{
    lines->clear();
    // Without this exit an empty list would produce "in ()", which standard SQL does not allow.
    if (ids.isEmpty())
        return true;
    QStringList marks;
    Params params{{QStringLiteral("card"), cardNo}};
    // Each id gets its own bound parameter: ids 41 and 57 give "(:id0,:id1)" with id0 = 41 and id1
    // = 57.
    for (int i = 0; i < ids.size(); ++i) {
        marks << QStringLiteral(":id%1").arg(i);
        params.insert(QStringLiteral("id%1").arg(i), ids.at(i));
    }
    QSqlQuery q;
    if (!m_db.openQuery(q,
                        QStringLiteral("Select SW_ID,FD_No,SW_FoodName,SW_OpenedFlag,SW_Quantity,SW_SpareQuantity,"
                                       "SW_StoreDate,SW_StoreRoomNo from StoredWine Where SWM_No=:card And SW_ID in "
                                       "(%1) Order By SW_ID")
                            .arg(marks.join(u',')),
                        params))
        return false;
    while (q.next()) {
        RetrievalLine l;
        l.id = q.value(QStringLiteral("SW_ID")).toLongLong();
        l.foodNo = q.value(QStringLiteral("FD_No")).toString();
        l.foodName = q.value(QStringLiteral("SW_FoodName")).toString();
        l.opened = q.value(QStringLiteral("SW_OpenedFlag")).toInt() != 0;
        l.bottles = q.value(QStringLiteral("SW_Quantity")).toInt();
        l.remainder = q.value(QStringLiteral("SW_SpareQuantity")).toDouble();
        // A fresh line starts as taken in full, the same value setContinue restores when nothing
        // is kept.
        l.resumeQuantity = Stock(l.bottles, l.remainder);
        l.storeDate = DateTextOf(q.value(QStringLiteral("SW_StoreDate")));
        l.storeRoom = q.value(QStringLiteral("SW_StoreRoomNo")).toString().trimmed();
        lines->append(l);
    }
    return true;
}

// The database is asked last, and only when the number fits the column and no other row uses it.
// The comparison with otherNewNos is exact, so its entries should be trimmed, as setContinue
// stores them.
QString RetrievalService::continueProblem(int count, const QString &newNo, bool autoNumbers,
                                          const QStringList &otherNewNos)
{
    // Drawn numbers replace whatever was typed, and a line keeping nothing ignores its number, so
    // neither case is examined.
    if (autoNumbers || count <= 0)
        return {};
    const QString no = newNo.trimmed();
    if (no.isEmpty())
        return QStringLiteral("请输入新酒卡号!");
    // Two kept parts under one number would fail the save at the end.
    if (!fitsColumn(no, column::SW_No) || otherNewNos.contains(no) || VenueLookups(m_db).wineNoTaken(no))
        return QStringLiteral("新酒卡号已经使用了,请重新输入酒卡号!");
    return {};
}

// A count out of range is corrected silently here, not refused.
void RetrievalService::setContinue(RetrievalLine &line, int count, const QString &newNo)
{
    if (!line.canContinue())
        count = 0;
    // At least one bottle has to leave, otherwise nothing would be retrieved. Of 5 bottles, a
    // count of 2 keeps 2 and takes 3, while a count of 7 is cut to 4 and takes 1. The qMax keeps
    // the upper bound from going below zero for a line of 0 bottles.
    line.continueCount = qBound(0, count, qMax(0, line.bottles - 1));
    line.resumeQuantity
        = line.continueCount > 0 ? line.bottles - line.continueCount : Stock(line.bottles, line.remainder);
    line.newNo = newNo.trimmed();
}

// Empty text means retrievable only while *failed is false, because a failed query returns empty
// text too. The state is read afresh by id, since the lines passed in may be out of date.
QString RetrievalService::check(const QList<RetrievalLine> &lines, const QString &businessDate, bool *failed)
{
    *failed = false;
    for (const RetrievalLine &l : lines) {
        QSqlQuery q;
        if (!m_db.openQuery(q,
                            QStringLiteral("Select SW_FoodName,SW_Resumed,SW_EndDate from StoredWine Where SW_ID=:id"),
                            {{QStringLiteral("id"), l.id}})) {
            *failed = true;
            return {};
        }
        // There is no row to take the stored name from, so the message uses the name in the passed
        // line.
        if (!q.next())
            return QStringLiteral("存酒:%1 编号无效!").arg(l.foodName);
        const QString name = q.value(0).toString();
        if (q.value(1).toInt() != 0)
            return QStringLiteral("存酒:%1 已取过!").arg(name);
        const QString end = DateTextOf(q.value(2));
        // Dates are compared as text, which works only while both are written year first with
        // padded parts. A line still passes on its end date and is refused from the day after; one
        // without an end date does not expire.
        if (!end.isEmpty() && businessDate > end)
            return QStringLiteral("存酒:%1 已到期!").arg(name);
    }
    return {};
}

// The remainder counts as a fraction of a bottle: 3 and 0.5 give "3.5", 3 and 0 give "3".
QString RetrievalService::quantityText(int bottles, double remainder)
{
    return remainder > 0 ? QString::number(bottles + remainder) : QString::number(bottles);
}

// ok stays false on every path but the last, so callers test it before using the ids in the
// outcome.
RetrievalService::Outcome RetrievalService::retrieve(const Request &r)
{
    Outcome out;
    if (r.lines.isEmpty()) {
        out.failure = Failure::rule(QStringLiteral("没有要取的存酒!"));
        return out;
    }
    // Every number is drawn before the transaction: on SQLite a second
    // writer would wait for ours, and a number lost to a rollback is harmless.
    qint64 outputGroup = 0;
    // Two or more lines share one drawn group number; a single line draws none and stores 0.
    if (r.lines.size() > 1 && (outputGroup = NextSerial(m_db, QStringLiteral("SW_OutputGroupID"), &out.failure)) <= 0)
        return out;
    qint64 inputGroup = 0;
    // Both lists run parallel to r.lines. Lines keeping nothing add blanks, so that index i still
    // fits in the write loop.
    QStringList newNos;
    QList<int> limitDays;
    for (const RetrievalLine &l : r.lines) {
        if (l.continueCount <= 0) {
            newNos << QString();
            limitDays << 0;
            continue;
        }
        // Drawn at the first line that keeps bottles and shared by the later ones; if no line
        // does, no number is used up.
        if (inputGroup == 0 && (inputGroup = NextSerial(m_db, QStringLiteral("SW_InputGroupID"), &out.failure)) <= 0)
            return out;
        QString no = l.newNo;
        if (r.autoNumbers) {
            const qint64 serial = NextSerial(m_db, QStringLiteral("STOREWINE_NO"), &out.failure);
            if (serial <= 0)
                return out;
            no = SerialText(serial);
        }
        newNos << no;
        QSqlError e;
        const QVariant days = m_db.scalar(QStringLiteral("Select FD_StoreLimitDays From Food Where FD_No=:no"),
                                          {{QStringLiteral("no"), l.foodNo}}, &e);
        if (e.isValid()) {
            out.failure = Failure::saveOf(m_db.lastFailure());
            return out;
        }
        limitDays << days.toInt();
    }
    // The guest's name and phone go into the SMS of this very operation.
    const CardGuest g = VenueLookups(m_db).cardGuest(r.cardNo);
    if (g.unread) {
        out.failure = Failure::readOf(kCardGuestReadWhat, m_db.lastFailure());
        return out;
    }
    QSqlError e;
    // One server time is used for all lines, so the rows of one retrieval carry the same stamp.
    const QDateTime now = m_db.serverNow(&e);
    if (!now.isValid()) {
        out.failure = Failure::saveOf(m_db.lastFailure());
        return out;
    }
    // Storage periods count from the session's business date, not from the server's clock.
    const QDate today = QDate::fromString(r.session.businessDate, Qt::ISODate);

    Db::Transaction tx(m_db);
    if (!tx.isActive()) {
        out.failure = Failure::saveOf(m_db.lastFailure());
        return out;
    }
    WeChatNotices notices(m_db, r.spareMonad);
    LineHistory history(m_db, m_clock, r.session);
    QList<qint64> ids;
    for (const RetrievalLine &l : r.lines)
        ids << l.id;
    // This must run ahead of the first update, which overwrites the state the lines had; the
    // record calls follow the last write.
    if (!history.before(ids, &out.failure))
        return out;
    QStringList kept;
    // A typed null lets an empty room go into the new line as NULL instead of empty text.
    const QVariant noRoom(QMetaType::fromType<QString>());
    for (int i = 0; i < r.lines.size(); ++i) {
        const RetrievalLine &l = r.lines.at(i);
        QString sql = QStringLiteral(
            "Update StoredWine Set SW_Resumed=1,SW_ResumeDate=:day,SW_ResumeTime=:now,SW_ResumeClerk=:clerk,"
            "SW_ResumeFlag=0,SW_ResumeRoomNo=:room,SW_ResumePrintSetNo=:bar,SW_ResumeNote=:note,"
            "SW_OutputGroupID=:group");
        Params params{{QStringLiteral("day"), Day(r.session.businessDate)},
                      {QStringLiteral("now"), now},
                      {QStringLiteral("clerk"), r.clerkName},
                      {QStringLiteral("room"), r.roomNo},
                      {QStringLiteral("bar"), r.session.barNo},
                      {QStringLiteral("note"), r.note},
                      {QStringLiteral("group"), outputGroup},
                      {QStringLiteral("id"), l.id}};
        // A line taken whole leaves these two columns untouched. With 5 bottles and 2 kept, they
        // become 2 and 3.
        if (l.continueCount >= 1) {
            sql += QStringLiteral(",SW_ResumeContinueQuantity=:kept,SW_ResumeQuantity=:taken");
            params.insert(QStringLiteral("kept"), l.continueCount);
            params.insert(QStringLiteral("taken"), l.resumeQuantity);
        }
        // Another PC may have given the line back since the check.
        sql += QStringLiteral(" Where SW_ID=:id And SW_Resumed=0");
        // A negative result is a database error; 0 means the condition on SW_Resumed and the id
        // matched no row.
        const int changed = m_db.execCount(sql, params, &e);
        if (changed < 0) {
            out.failure = Failure::saveOf(m_db.lastFailure());
            return out;
        }
        if (changed == 0) {
            out.failure = Failure::rule(QStringLiteral("存酒:%1 已取过!").arg(l.foodName));
            return out;
        }
        // Only a Failed notice stops the retrieval; its other outcomes let the work go on.
        if (notices.retrieval(WeChatNotices::Line::byId(l.id), true, &out.failure) == WeChatNotices::Outcome::Failed
            || !QueueTemplateSms(m_db, m_clock, r.retrievalSms.enabled, r.retrievalSms.templ, g.phone, g.name,
                                 QStringLiteral("%1/数量:%2").arg(l.foodName, quantityText(l.bottles, l.remainder)),
                                 &out.failure))
            return out;
        out.lastLineId = l.id;
        if (l.continueCount <= 0)
            continue;

        const QString no = newNos.at(i);
        // The kept bottles stay where they were kept: the bar's stock and
        // its totals follow the line, whichever bar gave the rest back.
        QVariant keptAt;
        if (const Lookup kept
            = m_db.lookup(&keptAt, QStringLiteral("Select SW_StorePrintSetNo From StoredWine Where SW_ID=:id"),
                          {{QStringLiteral("id"), l.id}});
            kept != Lookup::Found) {
            // A failed read and a vanished row are told apart, so the operator sees either the
            // database error or the missing record.
            out.failure = kept == Lookup::Failed ? Failure::saveOf(m_db.lastFailure())
                                                 : Failure::notFound(QStringLiteral("存酒记录不存在!"));
            return out;
        }
        const QDate end = ExpiryDate(false, today, limitDays.at(i), 0, {r.extension.months, 0});
        // The kept bottles start over as an unopened line with no remainder and a new store date.
        // That fits canContinue, which admits unopened lines only.
        if (!m_db.insertRow(QStringLiteral("StoredWine"),
                            {{QStringLiteral("SW_No"), no},
                             {QStringLiteral("SW_FoodName"), l.foodName},
                             {QStringLiteral("SWM_No"), r.cardNo},
                             {QStringLiteral("SW_EndDate"), end.toString(Qt::ISODate)},
                             {QStringLiteral("SW_StoreDate"), r.session.businessDate},
                             {QStringLiteral("SW_StoreTime"), now},
                             {QStringLiteral("SW_InputClerk"), r.session.operatorName},
                             {QStringLiteral("SW_StoreClerkNo"), r.clerkNo},
                             {QStringLiteral("SW_StoreClerk"), r.clerkName},
                             {QStringLiteral("SW_StoreRoomNo"), r.roomNo.isEmpty() ? noRoom : QVariant(r.roomNo)},
                             {QStringLiteral("SW_StorePrintSetNo"), keptAt},
                             {QStringLiteral("SW_ReceiveHintMsgBeforeDays3"), 0},
                             {QStringLiteral("SW_ReceiveHintMsgBeforeDays7"), 0},
                             {QStringLiteral("SW_ReceiveHintBeginTime"), 15},
                             {QStringLiteral("SW_ReceiveHintEndTime"), 17},
                             {QStringLiteral("FD_No"), l.foodNo},
                             {QStringLiteral("SW_OpenedFlag"), 0},
                             {QStringLiteral("SW_Quantity"), l.continueCount},
                             {QStringLiteral("SW_SpareQuantity"), 0},
                             {QStringLiteral("SW_ResumeApplyFlag"), 0},
                             {QStringLiteral("SW_Resumed"), 0},
                             {QStringLiteral("SW_InputGroupID"), inputGroup}},
                            &e)) {
            out.failure = Failure::saveOf(m_db.lastFailure());
            return out;
        }
        // The new row is addressed by its wine number, as no id is at hand, so the insert has to
        // come first.
        if (notices.deposit(WeChatNotices::Line::byNo(no), true, &out.failure) == WeChatNotices::Outcome::Failed
            || !QueueTemplateSms(m_db, m_clock, r.depositSms.enabled, r.depositSms.templ, g.phone, g.name,
                                 SmsWineText(l.foodName, false, l.continueCount, {}, today.addDays(limitDays.at(i))),
                                 &out.failure))
            return out;
        out.lastNewNo = no;
        kept << no;
    }
    // The room's request is marked only for a positive callId, and a failure there gives up the
    // retrieval as well.
    if (!history.record(QStringLiteral("取酒"), &out.failure)
        || !history.recordNew(QStringLiteral("续存"), kept, &out.failure)
        || (r.callId > 0 && !RoomRequest::markExecuted(m_db, r.session, r.callId, &out.failure)))
        return out;
    // The ids set in the loop point at work that was not committed, so they are cleared before
    // returning.
    if (!tx.commit(&e)) {
        out.failure = Failure::saveOf(m_db.lastFailure());
        out.lastLineId = 0;
        out.lastNewNo.clear();
        return out;
    }
    out.ok = true;
    return out;
}

} // namespace sw
