/*
 * Queues an SMS for stored lines that are close to expiry, at most once per line and kind of
 * reminder. run reads the template, copies the candidate lines and the reminders already recorded
 * into memory, and then handles each line in its own transaction. dueReminder decides which
 * reminder applies, fill writes the text and window gives the sending hours. The table
 * StoredWineReminder is the state shared between runs and PCs: its record is written together with
 * the SMS, so neither exists without the other.
 */
#include "deposit/ExpiryReminders.h"

#include "app/Serials.h"
#include "base/Clock.h"
#include "base/Pubs.h"
#include "db/Db.h"

#include <QSet>
#include <QSqlQuery>

namespace sw {

int ExpiryReminders::dueReminder(int daysLeft, bool want7, bool want3, bool sent7, bool sent3)
{
    if (daysLeft < 0 || daysLeft > 7)
        return 0;
    // With both reminders wanted and 2 days left, this gives 3; once that one is sent the result
    // is 0, because the 7-day one is held back below. A guest who wanted only the 7-day one still
    // gets 7 with 2 days left.
    if (daysLeft <= 3 && want3 && !sent3)
        return 3;
    // Late runs (the desk closed for days) still send the 7-day one, unless
    // the 3-day one is the guest's next anyway.
    if (want7 && !sent7 && (daysLeft > 3 || !want3))
        return 7;
    return 0;
}

QString ExpiryReminders::fill(const QString &templ, const QString &guest, const QString &wine, int daysLeft,
                              const QDate &endDate)
{
    QString text = ReplaceFirst(templ, QStringLiteral("[G]"), guest);
    text = ReplaceFirst(text, QStringLiteral("[CJ]"), wine);
    text = ReplaceFirst(text, QStringLiteral("[D]"), QString::number(daysLeft));
    return ReplaceFirst(text, QStringLiteral("[E]"), endDate.toString(QStringLiteral("yyyy-MM-dd")));
}

bool ExpiryReminders::window(int beginHour, int endHour, QString *begin, QString *end)
{
    // Hours 9 and 17 give "09:00" and "17:00". An empty or reversed range such as 17 to 17 clears
    // both strings, so no half-open window is ever returned.
    if (beginHour < 0 || endHour > 24 || beginHour >= endHour) {
        begin->clear();
        end->clear();
        return false;
    }
    *begin = QStringLiteral("%1:00").arg(beginHour, 2, 10, QLatin1Char('0'));
    *end = QStringLiteral("%1:00").arg(endHour, 2, 10, QLatin1Char('0'));
    return true;
}

ExpiryReminders::Outcome ExpiryReminders::run(const QDate &today)
{
    Outcome out;
    QSqlQuery q;
    if (!m_db.openQuery(q, QStringLiteral("Select MMS_UsedFlag,MMS_Msgs From MobileMsgSet Where MMS_No=:no"),
                        {{QStringLiteral("no"), kTemplateNo}})) {
        out.ok = false;
        out.error = m_db.lastError(q).text();
        return out;
    }
    QString templ;
    // A missing row or a zero flag leaves templ empty. The run then ends with enabled false but ok
    // true, which tells "switched off" apart from an error.
    if (q.next() && q.value(0).toInt() != 0)
        templ = q.value(1).toString();
    // Assigning a fresh query lets go of the result set before q is used again.
    q = QSqlQuery();
    out.enabled = !templ.trimmed().isEmpty();
    if (!out.enabled)
        return out;

    // Lines are copied out of the query first, so that no read is still open on the connection
    // when the loop below starts its write transactions.
    struct Line
    {
        qint64 id;
        QString guest, phone, wine;
        QDate end;
        bool want7, want3;
        int begin, endHour;
    };
    QList<Line> lines;
    const Dialect &d = m_db.dialect();
    // Both ends of the date range are included, from today to today plus 7, which matches the 0 to
    // 7 days dueReminder accepts. Lines with neither reminder wanted are filtered out here.
    if (!m_db.openQuery(
            q,
            QStringLiteral("Select S.SW_ID,M.SWM_GuestName,M.SWM_TelNo,S.SW_FoodName,S.SW_OpenedFlag,S.SW_Quantity,"
                           "S.SW_SpareQuantity,S.SW_EndDate,S.SW_ReceiveHintMsgBeforeDays7,"
                           "S.SW_ReceiveHintMsgBeforeDays3,S.SW_ReceiveHintBeginTime,S.SW_ReceiveHintEndTime From "
                           "StoredWine S Inner Join StoredWineMain M On M.SWM_No=S.SWM_No Where S.SW_Resumed=0 And "
                           "S.SW_CanceledFlag=0 And S.SW_TurnedStore=0 And (S.SW_ReceiveHintMsgBeforeDays7<>0 Or "
                           "S.SW_ReceiveHintMsgBeforeDays3<>0) And S.SW_EndDate>=%1 And S.SW_EndDate<=%2 Order By "
                           "S.SW_ID")
                .arg(d.dateParam(QStringLiteral(":first")), d.dateParam(QStringLiteral(":last"))),
            {{QStringLiteral("first"), today.toString(Qt::ISODate)},
             {QStringLiteral("last"), today.addDays(7).toString(Qt::ISODate)}})) {
        out.ok = false;
        out.error = m_db.lastError(q).text();
        return out;
    }
    while (q.next()) {
        const bool opened = q.value(QStringLiteral("SW_OpenedFlag")).toInt() != 0;
        // An opened line shows its remainder and a sealed one its count, so 3 sealed bottles end
        // in "/数量:3".
        const QString amount = opened
            ? QStringLiteral("/余量:") + QString::number(q.value(QStringLiteral("SW_SpareQuantity")).toDouble())
            : QStringLiteral("/数量:") + q.value(QStringLiteral("SW_Quantity")).toString();
        lines << Line{q.value(QStringLiteral("SW_ID")).toLongLong(),
                      q.value(QStringLiteral("SWM_GuestName")).toString().trimmed(),
                      q.value(QStringLiteral("SWM_TelNo")).toString().trimmed(),
                      q.value(QStringLiteral("SW_FoodName")).toString().trimmed() + amount,
                      q.value(QStringLiteral("SW_EndDate")).toDate(),
                      q.value(QStringLiteral("SW_ReceiveHintMsgBeforeDays7")).toInt() != 0,
                      q.value(QStringLiteral("SW_ReceiveHintMsgBeforeDays3")).toInt() != 0,
                      q.value(QStringLiteral("SW_ReceiveHintBeginTime")).toInt(),
                      q.value(QStringLiteral("SW_ReceiveHintEndTime")).toInt()};
    }
    q = QSqlQuery();

    // Pairs of line id and reminder days, loaded once to spare a query per line. The set can be
    // out of date by the time a line is handled, so the insert below checks again.
    QSet<QPair<qint64, int>> sent;
    if (!lines.isEmpty()) {
        if (!m_db.openQuery(q,
                            QStringLiteral("Select R.SW_ID,R.SWR_Days From StoredWineReminder R Inner Join StoredWine "
                                           "S On S.SW_ID=R.SW_ID Where S.SW_Resumed=0 And S.SW_EndDate>=%1")
                                .arg(d.dateParam(QStringLiteral(":first"))),
                            {{QStringLiteral("first"), today.toString(Qt::ISODate)}})) {
            out.ok = false;
            out.error = m_db.lastError(q).text();
            return out;
        }
        while (q.next())
            sent.insert({q.value(0).toLongLong(), q.value(1).toInt()});
        q = QSqlQuery();
    }

    for (const Line &l : std::as_const(lines)) {
        // Without a phone number or a valid date nothing can be sent; such lines are passed over
        // and appear in neither count.
        if (l.phone.isEmpty() || !l.end.isValid())
            continue;
        const int daysLeft = int(today.daysTo(l.end));
        const int due = dueReminder(daysLeft, l.want7, l.want3, sent.contains({l.id, 7}), sent.contains({l.id, 3}));
        if (due == 0) {
            // Asking again as if nothing had been sent tells two zeros apart. With 6 days left and
            // the 7-day one sent, this gives 7 and the line counts as already queued; with only
            // the 3-day one wanted it gives 0 and is not counted.
            if (dueReminder(daysLeft, l.want7, l.want3, false, false) != 0)
                ++out.alreadyQueued;
            continue;
        }
        // The record and the SMS in one transaction: the record's key and the
        // line's state are checked by the insert itself, so a line taken or
        // reminded meanwhile on another PC queues nothing.
        Db::Transaction tx(m_db);
        if (!tx.isActive()) {
            out.ok = false;
            out.error = tx.beginError().text();
            return out;
        }
        QSqlError e;
        const int recorded = m_db.execCount(
            QStringLiteral("Insert Into StoredWineReminder (SW_ID,SWR_Days,SWR_DateTime,SWR_MobileNo) Select "
                           "SW_ID,:days,:now,:phone From StoredWine Where SW_ID=:id And SW_Resumed=0 And "
                           "SW_CanceledFlag=0 And SW_TurnedStore=0 And Not Exists (Select 1 From "
                           "StoredWineReminder Where SW_ID=:id2 And SWR_Days=:days2)"),
            {{QStringLiteral("days"), due},
             {QStringLiteral("now"), m_clock.now()},
             {QStringLiteral("phone"), l.phone},
             {QStringLiteral("id"), l.id},
             {QStringLiteral("id2"), l.id},
             {QStringLiteral("days2"), due}},
            &e);
        if (recorded < 0) {
            // The failed transaction is ended first, so the count below runs outside it and can
            // see a record committed by the other PC.
            tx.rollback();
            // Two PCs inserting the same record at once: the key refused ours.
            if (m_db.scalar(QStringLiteral("Select Count(*) From StoredWineReminder Where SW_ID=:id And SWR_Days=:d"),
                            {{QStringLiteral("id"), l.id}, {QStringLiteral("d"), due}})
                    .toInt()
                > 0) {
                ++out.alreadyQueued;
                continue;
            }
            out.ok = false;
            out.error = e.text();
            return out;
        }
        // The statement ran but its conditions matched no row, so no SMS is queued and the
        // transaction is left without a commit.
        if (recorded == 0) {
            ++out.alreadyQueued;
            continue;
        }
        QString begin, end;
        window(l.begin, l.endHour, &begin, &end);
        QString why;
        // The text in why comes from queueing and e from the commit, hence the choice of message
        // below. Lines committed earlier in the loop stay queued, and the next run skips them
        // through their records.
        if (!QueueSms(m_db, m_clock, fill(templ, l.guest, l.wine, daysLeft, l.end), l.phone, begin, {}, end, &why)
            || !tx.commit(&e)) {
            out.ok = false;
            out.error = why.isEmpty() ? e.text() : why;
            return out;
        }
        ++out.queued;
    }
    return out;
}

} // namespace sw
