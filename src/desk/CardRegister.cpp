/*
 * Serves the list of registration cards and the bottle lines under them, and makes the changes
 * started from there: deleting a card without lines, cancelling one line and writing off a whole
 * card. The list and its count build their conditions with the same cardsWhere(), so they agree on
 * which cards match. Cancelling and writing off first read what they need, then put the updates,
 * the line history and the guest notices in one transaction. A step that fails returns before the
 * commit with the reason in *failure.
 */
#include "desk/CardRegister.h"

#include "app/Serials.h"
#include "base/Pubs.h"
#include "db/Db.h"
#include "db/TextSearch.h"
#include "retrieval/RetrievalService.h"
#include "storedwine/LineHistory.h"
#include "storedwine/WeChatNotice.h"

namespace sw {

// The field names are those that loadCards() selects, so a name changed here has to be changed in
// its SQL too.
RecordModel *CardRegister::newCardModel(QObject *parent)
{
    return new RecordModel({{QStringLiteral("SWM_GuestName"), QStringLiteral("存酒人")},
                            {QStringLiteral("SWM_No"), QStringLiteral("登记单")},
                            {QStringLiteral("SWT_Name"), QStringLiteral("分类")},
                            {QStringLiteral("SWM_TelNo"), QStringLiteral("手机号")},
                            {QStringLiteral("SWM_VIPCardNo"), QStringLiteral("会员卡号")},
                            {QStringLiteral("IsWxUser"), QStringLiteral("微信用户")}},
                           parent);
}

// Paired with the select list of loadLines() in the same way. That query also returns fields
// without a heading here, such as SW_ID and SW_CanceledFlag.
RecordModel *CardRegister::newLineModel(QObject *parent)
{
    return new RecordModel({{QStringLiteral("Selected"), QStringLiteral("选")},
                            {QStringLiteral("SW_No"), QStringLiteral("酒卡号")},
                            {QStringLiteral("FD_Name"), QStringLiteral("存酒项目")},
                            {QStringLiteral("OpenFlag"), QStringLiteral("整/开")},
                            {QStringLiteral("SW_Quantity"), QStringLiteral("存量")},
                            {QStringLiteral("SW_StoreRoomNo"), QStringLiteral("存酒房台")},
                            {QStringLiteral("SW_InputGroupID"), QStringLiteral("组")},
                            {QStringLiteral("SW_StoreDate"), QStringLiteral("存酒日期")},
                            {QStringLiteral("SW_EndDate"), QStringLiteral("到期日期")},
                            {QStringLiteral("SW_ResumeDate"), QStringLiteral("取酒日期")},
                            {QStringLiteral("SW_ResumeRoomNo"), QStringLiteral("取酒房台")},
                            {QStringLiteral("SW_Resumed"), QStringLiteral("已取")},
                            {QStringLiteral("SW_TurnedStore"), QStringLiteral("充公")}},
                           parent);
}

// One rare fragment is enough: the conditions are joined with And, so the result can't be larger
// than what the rarest of them finds. The checks stop at the first rare one.
bool CardRegister::typedIsRare(const CardFilter &filter) const
{
    return fragmentIsRare(m_db, TextColumn::CardNo, filter.cardNo)
        || fragmentIsRare(m_db, TextColumn::Guest, filter.guest)
        || fragmentIsRare(m_db, TextColumn::VipCardNo, filter.vipCardNo)
        || fragmentIsRare(m_db, TextColumn::Phone, filter.phone);
}

// Returns the statement from its "from" onwards, so a caller puts its own select list in front.
// The typed values go into *params, which must be passed along with the same statement.
QString CardRegister::cardsWhere(const CardFilter &filter, bool rare, Params *params) const
{
    // Read in the order of the card number (the list's order, a page at a
    // time) or through a text index, never through the flag.
    const Dialect &d = m_db.dialect();
    QString sql = QStringLiteral(" from StoredWineMain SWM INNER JOIN StoreWineType SWT "
                                 "ON SWM.SWM_StoreType=SWT.SWT_ID Where %1=0")
                      .arg(d.unindexed(QStringLiteral("SWM.SWM_IfWriteOff")));
    // Found anywhere in the column, whatever the case, as the boxes always
    // searched.
    QString typed;
    // In the rare form the conditions sit in an inner select on alias C, otherwise directly on
    // SWM. A rare guest fragment gives "SWM_No among (Select C.SWM_No ... Where 1=1 And guest
    // condition)"; the 1=1 is there because each condition brings its own leading And.
    const QString alias = rare ? QStringLiteral("C") : QStringLiteral("SWM");
    auto contains = [&](const QString &text, TextColumn column, const char *name) {
        // A box holding nothing but spaces counts as empty and adds no condition.
        const QString t = text.trimmed();
        if (!t.isEmpty())
            typed += QStringLiteral(" And ") + textContains(m_db, column, alias, QLatin1String(name), t, true, params);
    };
    contains(filter.cardNo, TextColumn::CardNo, "no");
    contains(filter.guest, TextColumn::Guest, "guest");
    contains(filter.vipCardNo, TextColumn::VipCardNo, "vip");
    contains(filter.phone, TextColumn::Phone, "phone");
    if (!rare)
        return sql + typed;
    // The few cards the index finds, looked up by number: PostgreSQL left
    // to itself walks the card numbers hoping to meet them early.
    return sql + QStringLiteral(" And ")
        + d.keyAmong(QStringLiteral("SWM.SWM_No"),
                     QStringLiteral("Select C.SWM_No From StoredWineMain C Where 1=1") + typed);
}

// Loads a page of cards in number order, starting at the number in from, or at the beginning if
// from is empty.
bool CardRegister::loadCards(RecordModel *into, const CardFilter &filter, const QString &from)
{
    Params params;
    // Decided once and used for both the condition and the sort key below, so that the two fit
    // each other.
    const bool rare = typedIsRare(filter);
    // Only what the list shows and searches.
    const QString sql = QStringLiteral("Select SWM.SWM_No,SWM.SWM_GuestName,SWM.SWM_TelNo,SWM.SWM_VIPCardNo,"
                                       "SWT.SWT_Name,Case When COALESCE(SWM_WXUserID,'')='' then 0 else 1 end IsWxUser")
        + cardsWhere(filter, rare, &params);
    // The few found are sorted; SQLite would otherwise walk every card in
    // the list's order to meet them.
    const QString key = rare ? m_db.dialect().unindexed(QStringLiteral("SWM.SWM_No")) : QStringLiteral("SWM.SWM_No");
    // An empty start is passed on as an invalid QVariant and not as an empty text, which would be
    // a value to compare with.
    return m_db.loadPages(into, sql, params, key, QStringLiteral("SWM_No"), m_pageSize,
                          from.isEmpty() ? QVariant() : QVariant(from));
}

// Counts no further than one row past m_countCap, which spares the database a full count of a wide
// search. That extra row is what tells CardCountText() that the cap was exceeded. A failed read
// gives -1.
qint64 CardRegister::countCards(const CardFilter &filter)
{
    Params params;
    QSqlError e;
    const QVariant n = m_db.scalar(
        QStringLiteral("Select COUNT(*) From (%1) T")
            .arg(m_db.dialect().firstRows(
                QStringLiteral("Select 1 x") + cardsWhere(filter, typedIsRare(filter), &params), m_countCap + 1)),
        params, &e);
    return n.isValid() ? n.toLongLong() : -1;
}

// With a cap of 1000, a count of 1000 is shown as the exact total, while 1001 is shown as "over
// 1000". A negative count, meaning unknown, gives an empty text.
QString CardCountText(qint64 count, int cap)
{
    if (count < 0)
        return {};
    return count > cap ? QStringLiteral("超过%1张").arg(cap) : QStringLiteral("共%1张").arg(count);
}

// Spares the count query when the page already answers it. A list read from the start with 37 rows
// and nothing more to fetch has 37 cards. A page begun further on lacks the cards before it, so
// count() has to run. After a failed read the result is -1, the unknown of CardCountText().
qint64 CardCount(bool read, bool fromStart, const RecordModel &page, const std::function<qint64()> &count)
{
    if (!read)
        return -1;
    return fromStart && !page.canFetchMore() ? page.rowCount() : count();
}

bool CardRegister::loadLines(const QString &cardNo, const LineFilter &filter, RecordModel *into)
{
    // SW_Quantity in the result is the sum of whole bottles and remainder, so 2 bottles and 0.5
    // left show as 2.5, with the remainder also returned separately. A group of 0 becomes an empty
    // text, and Selected starts at 0 in every row. The inner join leaves out lines whose item is
    // not in Food.
    QString sql = QStringLiteral(
        "Select SW_ID,SW_No,SW.FD_No,FD.FD_Name,SW_OpenedFlag,case when SW_OpenedFlag=0 then '整瓶' else '开封' end "
        "OpenFlag,SW_Quantity+SW_SpareQuantity SW_Quantity,SW_SpareQuantity,SW_StoreRoomNo,SW_StoreDate,SW_EndDate,"
        "SW_ResumeDate,SW_ResumeRoomNo,SW_Resumed,SW_CanceledFlag,Case when SW_InputGroupID>0 then "
        "CAST(SW_InputGroupID AS VARCHAR(12)) else '' end SW_InputGroupID,SW_TurnedStore,0 Selected "
        "From StoredWine SW INNER JOIN Food FD ON SW.FD_No=FD.FD_No Where SW.SWM_No=:card");
    Params params{{QStringLiteral("card"), cardNo}};
    const Dialect &d = m_db.dialect();
    // Lines still in store pass whatever their dates. With retrievedDays at 3, :back is -3, so
    // lines taken out from three days before the business date onwards are listed as well.
    if (filter.showRetrieved) {
        sql += QStringLiteral(" And ((SW_Resumed=1 And SW_ResumeDate>=%1) Or SW_Resumed=0)")
                   .arg(d.addDays(d.dateParam(QStringLiteral(":day")), QStringLiteral(":back")));
        params.insert(QStringLiteral("back"), -filter.retrievedDays);
        params.insert(QStringLiteral("day"), filter.businessDate);
    } else {
        sql += QStringLiteral(" And SW_Resumed=0");
    }
    // A line ending on the business date itself still counts as valid. This is joined with And to
    // the condition above, so it hides retrieved lines past their end date too. Each parameter is
    // inserted only in the branch that writes its placeholder.
    if (!filter.showExpired) {
        sql += QStringLiteral(" And SW_EndDate>=%1").arg(d.dateParam(QStringLiteral(":today")));
        params.insert(QStringLiteral("today"), filter.businessDate);
    }
    // The id settles the order of lines stored on the same date.
    sql += QStringLiteral(" Order by SW_StoreDate,SW_ID");
    return m_db.load(into, sql, params);
}

// The count takes in retrieved and cancelled lines too, so a card with any line on record is kept.
CardRegister::Deletion CardRegister::deleteCard(const QString &cardNo)
{
    QSqlError e;
    const QVariant lines = m_db.scalar(QStringLiteral("Select COUNT(*) from StoredWine Where SWM_No=:no"),
                                       {{QStringLiteral("no"), cardNo}}, &e);
    // An unreadable count must not pass for zero, or a card with lines could be deleted.
    if (!lines.isValid())
        return Deletion::Failed;
    if (lines.toLongLong() > 0)
        return Deletion::HasLines;
    return m_db.postRecord(QStringLiteral("Delete From StoredWineMain Where SWM_No=:no"),
                           {{QStringLiteral("no"), cardNo}})
        ? Deletion::Deleted
        : Deletion::Failed;
}

// Written-off cards are left out here, unlike in StoredWineCards::physicalCardHolder(), which
// counts them as holders.
Lookup CardRegister::cardOfStoreCard(const QString &storeCardId, QString *cardNo)
{
    return m_db.lookup(
        cardNo, QStringLiteral("Select SWM_No from StoredWineMain Where SWM_StoreCardID=:id And SWM_IfWriteOff=0"),
        {{QStringLiteral("id"), storeCardId}});
}

// Marks one line as cancelled, records it in the line history and queues the guest notices, all or
// nothing.
bool CardRegister::cancelLine(const Session &session, qint64 lineId, const SmsSettings &sms, const QString &spareMonad,
                              Failure *failure)
{
    QSqlQuery q;
    const Lookup found = m_db.openRow(
        q, QStringLiteral("Select SWM_No,SW_FoodName,SW_Quantity,SW_SpareQuantity from StoredWine Where SW_ID=:id"),
        {{QStringLiteral("id"), lineId}});
    // A line that does not exist and a query that failed are told apart, so the operator sees the
    // right reason.
    if (found != Lookup::Found) {
        *failure = found == Lookup::NotFound ? Failure::notFound(QStringLiteral("存酒记录不存在!"))
                                             : Failure::saveOf(m_db.lastFailure());
        return false;
    }
    const CardGuest g = VenueLookups(m_db).cardGuest(q.value(QStringLiteral("SWM_No")).toString());
    // A guest who could not be read stops the cancel here, before anything has been changed; the
    // name and phone are needed for the text message below.
    if (g.unread) {
        *failure = Failure::readOf(kCardGuestReadWhat, m_db.lastFailure());
        return false;
    }
    const QString detail
        = QStringLiteral("%1/数量:%2<已取消>")
              .arg(q.value(QStringLiteral("SW_FoodName")).toString(),
                   RetrievalService::quantityText(q.value(QStringLiteral("SW_Quantity")).toInt(),
                                                  q.value(QStringLiteral("SW_SpareQuantity")).toDouble()));
    // What is needed from the row is now in g and detail, so the read is ended before the
    // transaction starts.
    q.finish();
    QSqlError e;
    const QDateTime now = m_db.serverNow(&e);
    if (!now.isValid()) {
        *failure = Failure::saveOf(m_db.lastFailure());
        return false;
    }
    Db::Transaction tx(m_db);
    if (!tx.begun(failure))
        return false;
    // The order matters: before() is given the line ahead of the update, and record() completes
    // the entry after it.
    LineHistory history(m_db, m_clock, session);
    if (!history.before({lineId}, failure))
        return false;
    // The line is flagged, not deleted. Its quantities and SW_Resumed keep their values.
    if (!m_db.exec(QStringLiteral("Update StoredWine Set SW_CanceledFlag=1,SW_CancelClerk=:clerk,"
                                  "SW_CancelDateTime=:now Where SW_ID=:id"),
                   {{QStringLiteral("clerk"), session.operatorName},
                    {QStringLiteral("now"), now},
                    {QStringLiteral("id"), lineId}},
                   &e)) {
        *failure = Failure::saveOf(m_db.lastFailure());
        return false;
    }
    // The chain stops at the first step that fails. For the WeChat notice just Outcome::Failed
    // counts as such; any other outcome lets the cancel go on. As all this runs before the commit,
    // a message that can't be queued also holds back the cancel.
    if (!history.record(QStringLiteral("撤销"), failure)
        || WeChatNotices(m_db, spareMonad).retrieval(WeChatNotices::Line::byId(lineId), true, failure)
            == WeChatNotices::Outcome::Failed
        || !QueueTemplateSms(m_db, m_clock, sms.enabled, sms.templ, g.phone, g.name, detail, failure))
        return false;
    return tx.commit(failure);
}

// Takes out the card's remaining lines and marks the card as written off. *result is emptied first
// and filled after the commit, so a failed call leaves it empty.
bool CardRegister::writeOff(const Session &session, const QString &cardNo, const SmsSettings &sms,
                            const QString &spareMonad, WriteOff *result, Failure *failure)
{
    *result = {};
    QSqlError e;
    // One server time is used for all the lines and for the card itself, so their stamps are
    // equal.
    const QDateTime now = m_db.serverNow(&e);
    if (!now.isValid()) {
        *failure = Failure::saveOf(m_db.lastFailure());
        return false;
    }
    // One output group number is shared by the lines taken out in this call. It is drawn before
    // the transaction starts, also for a card that turns out to have no lines left.
    const qint64 group = NextSerial(m_db, QStringLiteral("SW_OutputGroupID"), failure);
    if (group <= 0)
        return false;
    const CardGuest g = VenueLookups(m_db).cardGuest(cardNo);
    if (g.unread) {
        *failure = Failure::readOf(kCardGuestReadWhat, m_db.lastFailure());
        return false;
    }
    // The lines are copied into this list so that the query is closed at the end of its block,
    // before the transaction and the updates begin.
    struct Line
    {
        qint64 id;
        QString no, name;
        int bottles;
        double remainder;
    };
    QList<Line> lines;
    {
        QSqlQuery q;
        if (!m_db.openQuery(q,
                            QStringLiteral("select SW_No,SW_ID,SW_FoodName,SW_Quantity,SW_SpareQuantity from "
                                           "StoredWine where SWM_No=:no and SW_Resumed=0 Order By SW_ID"),
                            {{QStringLiteral("no"), cardNo}})) {
            *failure = Failure::saveOf(m_db.lastFailure());
            return false;
        }
        while (q.next())
            lines.append({q.value(QStringLiteral("SW_ID")).toLongLong(), q.value(QStringLiteral("SW_No")).toString(),
                          q.value(QStringLiteral("SW_FoodName")).toString(),
                          q.value(QStringLiteral("SW_Quantity")).toInt(),
                          q.value(QStringLiteral("SW_SpareQuantity")).toDouble()});
    }
    Db::Transaction tx(m_db);
    if (!tx.begun(failure))
        return false;
    WeChatNotices notices(m_db, spareMonad);
    LineHistory history(m_db, m_clock, session);
    // The history is told about all the lines read above before the first update, even those that
    // the loop may skip.
    QList<qint64> ids;
    for (const Line &l : lines)
        ids << l.id;
    if (!history.before(ids, failure))
        return false;
    WriteOff done;
    for (const Line &l : lines) {
        const int changed = m_db.execCount(
            QStringLiteral("Update StoredWine Set SW_Resumed=1,SW_OutputGroupID=:group,SW_ResumeDate=:day,"
                           "SW_ResumeTime=:now,SW_ResumeClerk=:clerk,SW_ResumeFlag=0 Where SW_ID=:id And SW_Resumed=0"),
            {{QStringLiteral("group"), group},
             {QStringLiteral("day"), Day(session.businessDate)},
             {QStringLiteral("now"), now},
             {QStringLiteral("clerk"), session.operatorName},
             {QStringLiteral("id"), l.id}},
            &e);
        if (changed < 0) {
            *failure = Failure::saveOf(m_db.lastFailure());
            return false;
        }
        if (changed == 0) // taken meanwhile on another PC
            continue;
        // Reached only for lines that this call really took out, so a skipped line sends the guest
        // nothing.
        if (notices.retrieval(WeChatNotices::Line::byId(l.id), true, failure) == WeChatNotices::Outcome::Failed
            || !QueueTemplateSms(
                m_db, m_clock, sms.enabled, sms.templ, g.phone, g.name,
                QStringLiteral("%1/数量:%2").arg(l.name, RetrievalService::quantityText(l.bottles, l.remainder)),
                failure))
            return false;
        // The lines come in SW_ID order, so the last id and wine number kept are those of the
        // highest line taken out. Without any, lines stays 0.
        ++done.lines;
        done.lastLineId = l.id;
        done.lastWineNo = l.no;
    }
    // Who wrote the card off and when, for the card view.
    if (!m_db.exec(QStringLiteral("Update StoredWineMain Set SWM_IfWriteOff=1,SWM_WriteOffClerk=:clerk,"
                                  "SWM_WriteOffDateTime=:now Where SWM_No=:no"),
                   {{QStringLiteral("clerk"), session.operatorName},
                    {QStringLiteral("now"), now},
                    {QStringLiteral("no"), cardNo}},
                   &e)) {
        *failure = Failure::saveOf(m_db.lastFailure());
        return false;
    }
    // Recorded after the updates of the lines and the card, and still inside the transaction, so
    // the history is committed together with them.
    if (!history.record(QStringLiteral("核销"), failure))
        return false;
    if (!tx.commit(failure))
        return false;
    *result = done;
    return true;
}

// Later tests overwrite earlier ones, so retrieved wins over expired, and expired over cancelled.
// A line both cancelled and expired gets Expired, and once retrieved it gets Retrieved.
CardRegister::Tone CardRegister::lineTone(bool cancelled, const QString &endDate, const QString &today, bool retrieved)
{
    Tone tone = Tone::Plain;
    if (cancelled)
        tone = Tone::Cancelled;
    // The dates are compared as text, which works as long as both have the same year-first form
    // with leading zeros. A line ending today is not expired, nor is one without an end date.
    if (!endDate.isEmpty() && endDate < today)
        tone = Tone::Expired;
    if (retrieved)
        tone = Tone::Retrieved;
    return tone;
}

} // namespace sw
