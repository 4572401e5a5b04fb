/*
 * Empties a visible card: it reads the card and its open lines, prices them against the drinks
 * offered in exchange, checks the guest's choice and writes the outcome. The line and drink lists
 * belong to the caller and are passed from step to step, so repricing, adding drinks and checking
 * all work on the same data. confirmProblem has to run before write, because write itself compares
 * neither the money on both sides nor the state of the room.
 */
#include "retrieval/VisibleRetrieval.h"

#include "app/Serials.h"
#include "base/Clock.h"
#include "base/Pubs.h"
#include "db/Db.h"
#include "retrieval/RoomRequest.h"
#include "storedwine/LineHistory.h"

#include <QRegularExpression>

#include <cmath>

namespace sw {

// The inner join means that a card whose store type has no StoreWineType row comes back as
// NotFound. Failed is kept for a query that couldn't run, so a database error isn't mistaken for
// an unknown card number. *card is assigned only when the result is Found.
Lookup VisibleRetrieval::loadCard(const QString &cardNo, RetrievalCard *card)
{
    QSqlQuery q;
    if (!m_db.openQuery(q,
                        QStringLiteral("Select SWM.SWM_No,SWM.SWM_OldNo,SWM.SWM_GuestName,SWM.SWM_TelNo,"
                                       "SWM.SWM_VIPCardNo,SWT.SWT_Name,SWM.SWM_StoreClerk,SWM.SWM_StoreRoomNo,"
                                       "SWM.SWM_StoreNote From StoredWineMain SWM Inner Join StoreWineType SWT On "
                                       "SWM.SWM_StoreType=SWT.SWT_ID Where SWM.SWM_No=:no"),
                        {{QStringLiteral("no"), cardNo}}))
        return Lookup::Failed;
    if (!q.next())
        return Lookup::NotFound;
    *card = {q.value(QStringLiteral("SWM_No")).toString().trimmed(),
             q.value(QStringLiteral("SWM_OldNo")).toString().trimmed(),
             q.value(QStringLiteral("SWM_GuestName")).toString(),
             q.value(QStringLiteral("SWM_TelNo")).toString(),
             q.value(QStringLiteral("SWM_VIPCardNo")).toString(),
             q.value(QStringLiteral("SWT_Name")).toString(),
             q.value(QStringLiteral("SWM_StoreClerk")).toString(),
             q.value(QStringLiteral("SWM_StoreRoomNo")).toString(),
             q.value(QStringLiteral("SWM_StoreNote")).toString()};
    return Lookup::Found;
}

// The end date counts as a valid day: a line ending on the business date is still listed, one that
// ended the day before is not. The list is cleared first, so a false return leaves it empty rather
// than holding the previous card's lines. Lines whose drink is absent from Food are dropped by the
// join.
bool VisibleRetrieval::loadLines(const QString &cardNo, const QString &businessDate, QList<CardRetrievalLine> *lines)
{
    lines->clear();
    QSqlQuery q;
    if (!m_db.openQuery(q,
                        QStringLiteral("Select SW_ID,SW_No,SW.FD_No,FD.FD_Name,FD.FD_Price1,SW_EndDate,SW_OpenedFlag,"
                                       "SW_Quantity,SW_SpareQuantity From StoredWine SW Inner Join Food FD On "
                                       "SW.FD_No=FD.FD_No Where SW.SWM_No=:no And SW_TurnedStore=0 And SW_Resumed=0 "
                                       "And SW_EndDate>=%1 Order By SW_ID")
                            .arg(m_db.dialect().dateParam(QStringLiteral(":d"))),
                        {{QStringLiteral("no"), cardNo}, {QStringLiteral("d"), businessDate}}))
        return false;
    while (q.next()) {
        CardRetrievalLine l;
        l.id = q.value(QStringLiteral("SW_ID")).toLongLong();
        l.wineNo = q.value(QStringLiteral("SW_No")).toString().trimmed();
        l.foodNo = q.value(QStringLiteral("FD_No")).toString().trimmed();
        l.foodName = q.value(QStringLiteral("FD_Name")).toString();
        // FD_Price1 is the starting exchange value; applyScheme replaces it once a room's scheme
        // is applied.
        l.price = wholePrice(q.value(QStringLiteral("FD_Price1")).toDouble());
        l.endDate = DateTextOf(q.value(QStringLiteral("SW_EndDate")));
        l.opened = q.value(QStringLiteral("SW_OpenedFlag")).toInt() != 0;
        l.bottles = q.value(QStringLiteral("SW_Quantity")).toInt();
        l.remainder = q.value(QStringLiteral("SW_SpareQuantity")).toDouble();
        *lines << l;
    }
    return true;
}

QList<RetrievalRoom> VisibleRetrieval::rooms()
{
    QList<RetrievalRoom> out;
    QSqlQuery q;
    if (m_db.openQuery(q,
                       QStringLiteral("Select R.R_No,Case When MT_State='I' then '消费' When MT_State='S' then "
                                      "'结账' When MT_State='L' then '清洁' end State,MT.MT_ReserveClerk,"
                                      "R.R_PriceID,MT.MT_ID,R.R_PrintLocate From Ok_Room R Inner Join Master MT On "
                                      "R.R_No=MT.R_No Where R_LimitToVod=0 And (MT.MT_State='I' Or "
                                      "MT.MT_State='S' Or MT.MT_State='L') Order By R.R_No")))
        while (q.next())
            out << RetrievalRoom{q.value(QStringLiteral("R_No")).toString().trimmed(),
                                 q.value(QStringLiteral("State")).toString(),
                                 q.value(QStringLiteral("MT_ReserveClerk")).toString(),
                                 q.value(QStringLiteral("R_PriceID")).toString().trimmed(),
                                 q.value(QStringLiteral("MT_ID")).toString().trimmed(),
                                 q.value(QStringLiteral("R_PrintLocate")).toString().trimmed()};
    return out;
}

// With the default mode 12.5 becomes 12, 13.5 becomes 14 and 12.51 becomes 13. Wine and drink
// prices both pass through here, so the sums compared in confirmProblem are whole numbers without
// floating point residue.
qint64 VisibleRetrieval::wholePrice(double price)
{
    return qint64(std::nearbyint(price)); // the default rounding: halves to even
}

// Reprices the wine lines, rebuilds the offered drinks, then carries the new prices over to drinks
// already chosen. The caller's lists are touched only after the column probe and the price query
// have both succeeded, so a false return leaves them as they were.
bool VisibleRetrieval::applyScheme(const QString &scheme, QList<CardRetrievalLine> *lines, QList<ExchangeDrink> *chosen,
                                   QList<ExchangeDrink> *offered)
{
    // The scheme comes from the room's row and names a column: only a
    // number, and only one whose column exists.
    static const QRegularExpression number(QStringLiteral("^[0-9]{1,3}$"));
    if (!number.match(scheme).hasMatch())
        return false;
    // A column name can't be bound as a parameter, so it is joined into the SQL text; that is why
    // the digit check has to come first. Scheme "2" gives FD_Price2.
    const QString column = QStringLiteral("FD_Price") + scheme;
    QSqlError e;
    // The condition 1=0 selects no rows. The statement is run only to see whether it fails, which
    // it does when the menu has no such column.
    if (!m_db.exec(QStringLiteral("Select %1 From Food Where 1=0").arg(column), {}, &e))
        return false;
    QHash<QString, qint64> prices;
    QSqlQuery q;
    if (!m_db.openQuery(q, QStringLiteral("Select FD_No,%1 From Food").arg(column)))
        return false;
    while (q.next())
        prices.insert(q.value(0).toString().trimmed(), wholePrice(q.value(1).toDouble()));
    // A line whose drink isn't in the price table keeps the price it had.
    for (CardRetrievalLine &l : *lines)
        if (prices.contains(l.foodNo))
            l.price = prices.value(l.foodNo);
    offered->clear();
    if (m_db.openQuery(
            q,
            QStringLiteral("Select FD_No,FD_Name,FD_InputCode,%1 ExchangePrice,FD_PrintType,FD_Monad,FD_OverTimes "
                           "From Food Where FD_IfUsed=1 And FD_ExchangeForStoreWine=1 Order By "
                           "FD_InputCode")
                .arg(column)))
        while (q.next())
            *offered << ExchangeDrink{q.value(QStringLiteral("FD_No")).toString().trimmed(),
                                      q.value(QStringLiteral("FD_Name")).toString(),
                                      q.value(QStringLiteral("FD_InputCode")).toString(),
                                      wholePrice(q.value(QStringLiteral("ExchangePrice")).toDouble()),
                                      0,
                                      q.value(QStringLiteral("FD_PrintType")).toString().trimmed(),
                                      q.value(QStringLiteral("FD_Monad")).toString(),
                                      q.value(QStringLiteral("FD_OverTimes")).toInt()};
    // Chosen drinks are matched by number and keep their quantity. One that is not in the offered
    // list keeps its old price too.
    for (ExchangeDrink &d : *chosen)
        for (const ExchangeDrink &o : std::as_const(*offered))
            if (o.no == d.no)
                d.price = o.price;
    return true;
}

// The two counts together may use up all the bottles: of 5, keeping 2 and exchanging 3 passes and
// leaves 0 to take, while 3 and 3 is refused. This limit keeps CardRetrievalLine::taken() from
// going below zero. An empty string means the change is acceptable.
QString VisibleRetrieval::changeProblem(const CardRetrievalLine &line, int kept, int exchanged)
{
    return kept + exchanged > line.bottles ? QStringLiteral("续存数+兑换数量应小于存酒数量!") : QString();
}

// drink is null when nothing is selected. A count of 0 is refused rather than treated as removal,
// so a drink can't be taken off the list through this method.
QString VisibleRetrieval::addDrink(QList<ExchangeDrink> *chosen, const ExchangeDrink *drink, int count)
{
    if (!drink)
        return QStringLiteral("请先选择想要兑换的酒水项目!");
    if (count == 0)
        return QStringLiteral("兑换数量不能为0!");
    // Works on a copy, so the count is not written into the caller's own entry.
    ExchangeDrink d = *drink;
    d.quantity = count;
    for (ExchangeDrink &listed : *chosen)
        if (listed.no == d.no) {
            listed = d; // the new count replaces the old one
            return {};
        }
    *chosen << d;
    return {};
}

// An empty return means the confirmation may proceed. *focusDrinks becomes true in one case only:
// wine is marked for exchange but no drink has been chosen.
QString VisibleRetrieval::confirmProblem(const QList<CardRetrievalLine> &lines, const QList<ExchangeDrink> &chosen,
                                         const QString &masterId, bool *focusDrinks)
{
    *focusDrinks = false;
    qint64 wine = 0;
    for (const CardRetrievalLine &l : lines) {
        if (l.exchanged <= 0)
            continue;
        // Checked inside the loop so that the message can name the first wine concerned.
        if (chosen.isEmpty()) {
            *focusDrinks = true;
            return QStringLiteral("存酒:") + l.foodName
                + QStringLiteral(",选择了兑换饮品的方式,但没有选择被兑换的饮品!");
        }
        wine += l.exchangeMoney();
    }
    // With no drinks chosen, the loop has already shown that no wine is exchanged either. This is
    // a plain retrieval, which needs neither a room nor a money comparison.
    if (chosen.isEmpty())
        return {};
    if (masterId.isEmpty())
        return QStringLiteral("存酒兑换饮品,必须选择有消费的房台!");
    const QVariant inUse = m_db.scalar(QStringLiteral("Select Count(*) From Master Where MT_State='I' And MT_ID=:id"),
                                       {{QStringLiteral("id"), masterId}});
    // A room that could not be read is not a room that is not in use.
    if (!inUse.isValid())
        return Failure::readOf(QStringLiteral("房台"), m_db.lastFailure()).text();
    if (inUse.toInt() == 0)
        return QStringLiteral("必须是消费中的房台才能兑换存酒,你选的房台无效!");
    qint64 drinks = 0;
    for (const ExchangeDrink &d : chosen)
        drinks += d.money();
    // Equal sums pass and any surplus of wine is accepted. Two bottles at 300 give 600, which
    // covers three drinks at 200, but a fourth brings the drinks to 800 and is refused.
    if (wine < drinks)
        return QStringLiteral("用来兑换的饮品的累计金额不应大于兑换存酒的累计金额!");
    return {};
}

// Builds a new line for each unopened line that keeps bottles. An empty result can mean that
// nothing was kept or that drawing a number failed, so the caller has to look at *failure to tell
// them apart.
QList<VisibleLine> VisibleRetrieval::continuedLines(const QList<CardRetrievalLine> &lines,
                                                    const StorageExtension &extension, const QDate &businessDate,
                                                    Failure *failure)
{
    QList<VisibleLine> out;
    for (const CardRetrievalLine &l : lines) {
        if (l.opened || l.kept <= 0)
            continue;
        StorableDrink drink{l.foodNo, l.foodName, QString(), 0, 0};
        QSqlQuery q;
        if (m_db.openQuery(q,
                           QStringLiteral("Select FD_StoreLimitDays,FD_StoreLimitDaysOfOpened From Food Where "
                                          "FD_No=:no"),
                           {{QStringLiteral("no"), l.foodNo}})
            && q.next()) {
            drink.limitDays = q.value(0).toInt();
            drink.openedLimitDays = q.value(1).toInt();
        }
        // Every new line gets its own serial. If one can't be drawn, the lines built so far are
        // discarded, and the serials already used for them are not handed back here.
        const qint64 serial = NextSerial(m_db, QStringLiteral("STOREWINE_NO"), failure);
        if (serial <= 0)
            return {};
        out << VisibleLine{SerialText(serial),
                           drink,
                           false,
                           l.kept,
                           0,
                           ExpiryDate(false, businessDate, drink.limitDays, drink.openedLimitDays, extension)};
    }
    return out;
}

// An unopened line with 3 bottles taken and no remainder reads "name/数量:3". An opened line with a
// remainder of 0.5 reads "name/数量:/余量:0.5", its bottle count left blank. Lines are joined with
// semicolons.
QString VisibleRetrieval::smsDetail(const QList<CardRetrievalLine> &lines)
{
    QStringList parts;
    for (const CardRetrievalLine &l : lines) {
        QString text = l.foodName + QStringLiteral("/数量:") + (l.opened ? QString() : QString::number(l.taken()));
        if (l.remainder != 0)
            text += QStringLiteral("/余量:") + QString::number(l.remainder);
        parts << text;
    }
    return parts.join(u';');
}

// Every early return after the transaction has begun leaves without calling commit. Serials are
// drawn ahead of it, so a retrieval that fails later has still used up its numbers. continued may
// be null, which means that no bottles go onto a new card.
bool VisibleRetrieval::write(const Session &session, const QString &cardNo, const RetrievalCard &card,
                             const QList<CardRetrievalLine> &lines, const QList<ExchangeDrink> &chosen,
                             const RetrievalContext &c, const SmsSettings &sms, Failure *failure,
                             ContinuedStorage *continued)
{
    // Drawn before the transaction opens, like every serial.
    VisibleCardDeposit deposit(m_db, m_clock);
    if (continued && !deposit.drawNumber(&continued->card, failure))
        return false;
    QString group;
    // One group number is shared by all the drinks of this retrieval on the bill. Without drinks
    // there are no bill lines, so none is drawn.
    if (!chosen.isEmpty()) {
        const qint64 g = NextSerial(m_db, QStringLiteral("INPUTGROUPID"), failure);
        if (g <= 0)
            return false;
        group = QString::number(g);
    }
    QSqlError e;
    // The time is taken from the server once, so the wine lines, the card and the bill lines carry
    // the same moment whatever this PC's clock says.
    const QDateTime now = m_db.serverNow(&e);
    if (!now.isValid()) {
        *failure = Failure::saveOf(m_db.lastFailure());
        return false;
    }
    // The business date comes from the session and not from the server time. SW_ResumeDate and
    // SW_ResumeTime can therefore name different days, for instance when a business day runs past
    // midnight.
    const QString today = session.businessDate;
    Db::Transaction tx(m_db);
    if (!tx.begun(failure))
        return false;
    LineHistory history(m_db, m_clock, session);
    QList<qint64> ids;
    bool exchange = false;
    for (const CardRetrievalLine &l : lines) {
        ids << l.id;
        // One exchanged unopened line is enough to label the whole retrieval as an exchange in the
        // history; otherwise it is recorded as a plain retrieval.
        exchange = exchange || (!l.opened && l.exchanged > 0);
    }
    // Has to stay ahead of the updates below, with history.record after them, so that the history
    // object is called on both sides of the change.
    if (!history.before(ids, failure))
        return false;
    for (const CardRetrievalLine &l : lines) {
        // Of 5 bottles with 1 kept and 2 exchanged, taken is written as 2. An opened line writes 0
        // for both taken and exchanged.
        Params p{{QStringLiteral("clerk"), c.clerk},
                 {QStringLiteral("room"), c.room.no},
                 {QStringLiteral("taken"), l.taken()},
                 {QStringLiteral("exchanged"), l.opened ? 0 : l.exchanged},
                 {QStringLiteral("master"), c.room.masterId},
                 {QStringLiteral("day"), Day(today)},
                 {QStringLiteral("at"), now},
                 {QStringLiteral("note"), c.note},
                 {QStringLiteral("operator"), session.operatorName},
                 {QStringLiteral("id"), l.id}};
        QString sets = QStringLiteral(
            "SW_Resumed=1,SW_ResumeFlag=0,SW_ResumeClerk=:clerk,SW_ResumeRoomNo=:room,SW_ResumeQuantity=:taken,"
            "SW_ResumeExchangeQuantity=:exchanged,SW_ResumeMasterID=:master,SW_ResumeDate=:day,SW_ResumeTime=:at,"
            "SW_ResumeNote=:note,SW_ResumeOperater=:operator");
        // The kept count and the bar are stored for unopened lines only. Their parameters are
        // added together with their columns, so the statement and its bindings stay in step.
        if (!l.opened) {
            sets += QStringLiteral(",SW_ResumeContinueQuantity=:kept,SW_ResumePrintSetNo=:bar");
            p.insert(QStringLiteral("kept"), l.kept);
            p.insert(QStringLiteral("bar"), session.barNo);
        }
        // A line given back on another PC meanwhile fails the whole retrieval.
        const int changed = m_db.execCount(
            QStringLiteral("Update StoredWine Set %1 Where SW_ID=:id And SW_Resumed=0").arg(sets), p, &e);
        // The SW_Resumed=0 condition turns the row count into the test. One row is the normal
        // case, zero means that the line was no longer open, and other values are reported as a
        // database failure.
        if (changed != 1) {
            *failure = changed == 0 ? Failure::rule(QStringLiteral("存酒:%1 已取过!").arg(l.wineNo))
                                    : Failure::saveOf(m_db.lastFailure());
            return false;
        }
    }
    // The card is marked as retrieved whatever the mix of taken, kept and exchanged bottles. Only
    // a negative count, meaning that the statement failed, stops the write here.
    if (m_db.execCount(QStringLiteral("Update StoredWineMain Set SWM_Resumed=1,SWM_ResumeClerk=:clerk,"
                                      "SWM_ResumeRoomNo=:room,SWM_ResumeDateTime=:at,SWM_ResumeNote=:note,"
                                      "SWM_ResumeOperater=:operator Where SWM_No=:no"),
                       {{QStringLiteral("clerk"), c.clerk},
                        {QStringLiteral("room"), c.room.no},
                        {QStringLiteral("at"), now},
                        {QStringLiteral("note"), c.note},
                        {QStringLiteral("operator"), session.operatorName},
                        {QStringLiteral("no"), cardNo}},
                       &e)
        < 0) {
        *failure = Failure::saveOf(m_db.lastFailure());
        return false;
    }
    if (!chosen.isEmpty()) {
        QVariant times;
        // The room's counter is read inside the transaction and copied to each bill line. A failed
        // read and a missing opening record give different messages, and either one stops the
        // retrieval, since the drinks would have no bill to go on.
        if (const Lookup room
            = m_db.lookup(&times, QStringLiteral("Select MT_CancelCheckOutTimes From Master Where MT_ID=:id"),
                          {{QStringLiteral("id"), c.room.masterId}});
            room != Lookup::Found) {
            *failure = room == Lookup::Failed ? Failure::saveOf(m_db.lastFailure())
                                              : Failure::notFound(QStringLiteral("房台的开台记录不存在!"));
            return false;
        }
        const int reopened = times.toInt();
        // Each drink becomes one Folio row at its exchange price, linked to the card through
        // F_SWM_No. The printer number is the drink's print type followed by the room's print
        // location, so "A" and "1" give "A1". F_OverTime is the server time plus the drink's
        // minutes: 30 minutes add 1800 seconds. The minutes are widened to 64 bits before
        // multiplying, so the product can't overflow an int.
        for (const ExchangeDrink &d : chosen)
            if (!m_db.insertRow(QStringLiteral("Folio"),
                                {{QStringLiteral("MT_ID"), c.room.masterId},
                                 {QStringLiteral("FD_No"), d.no},
                                 {QStringLiteral("F_FoodName"), d.name},
                                 {QStringLiteral("F_AddsName1"), EmptyText()},
                                 {QStringLiteral("F_AddsName2"), EmptyText()},
                                 {QStringLiteral("F_Flag"), QStringLiteral("S")},
                                 {QStringLiteral("F_Price"), double(d.price)},
                                 {QStringLiteral("F_Quantity"), d.quantity},
                                 {QStringLiteral("F_CanDiscount"), 0},
                                 {QStringLiteral("F_DisRate"), 1.0},
                                 {QStringLiteral("F_Monad"), d.monad},
                                 {QStringLiteral("F_IfLowLimitRoomPrice"), 1},
                                 {QStringLiteral("F_IfPack"), 0},
                                 {QStringLiteral("F_IfPackChild"), 0},
                                 {QStringLiteral("F_InputTime"), now},
                                 {QStringLiteral("F_InputClerk"), session.operatorName},
                                 {QStringLiteral("F_InputClerkNo"), session.operatorNo},
                                 {QStringLiteral("F_InputLocate"), QStringLiteral("存酒")},
                                 {QStringLiteral("F_PrinterNo"), d.printType + c.room.printLocate},
                                 {QStringLiteral("F_IfPrinted"), 0},
                                 {QStringLiteral("F_IfTransed"), 0},
                                 {QStringLiteral("F_OverTime"), now.addSecs(qint64(d.overMinutes) * 60)},
                                 {QStringLiteral("F_IfOverTime"), 0},
                                 {QStringLiteral("F_RoomReceiveFlag"), 0},
                                 {QStringLiteral("F_SettleFlag"), 0},
                                 {QStringLiteral("F_AutoFreed"), 0},
                                 {QStringLiteral("F_AutoFreeCount"), 0},
                                 {QStringLiteral("F_Note"), QStringLiteral("存酒兑换")},
                                 {QStringLiteral("F_ParentFoodNo"), EmptyText()},
                                 {QStringLiteral("F_InputGroupID"), group},
                                 {QStringLiteral("F_LimitDisRate"), 1.0},
                                 {QStringLiteral("F_ConsumeType"), 0},
                                 {QStringLiteral("F_VipSpecialPrice"), 0},
                                 {QStringLiteral("F_BanCi"), 0},
                                 {QStringLiteral("F_CancelCheckOutTimes"), reopened},
                                 {QStringLiteral("F_SWM_No"), cardNo}},
                                &e)) {
                *failure = Failure::saveOf(m_db.lastFailure());
                return false;
            }
    }
    // The conditions are evaluated in order, so the retrieval SMS is queued only once the history
    // has been recorded. Both come before the commit and either failure ends the write.
    if (!history.record(exchange ? QStringLiteral("兑换") : QStringLiteral("取酒"), failure)
        || !QueueTemplateSms(m_db, m_clock, sms.enabled, sms.templ, card.phone.trimmed(), card.guest, smsDetail(lines),
                             failure))
        return false;
    // The new card follows the closing of the old lines. Only its card number is drawn in this
    // method; its lines are passed on as the caller supplied them, so their own serials must
    // already be in place.
    if (continued
        && (!deposit.writeNew(session, continued->card, continued->lines, failure)
            || !deposit.queueSms(continued->card, continued->lines, continued->sms, failure)))
        return false;
    // A callId of 0 means that no room request led to this retrieval, so there is nothing to mark.
    if (c.callId > 0 && !RoomRequest::markExecuted(m_db, session, c.callId, failure))
        return false;
    // The commit can fail too, so its result is the method's result: the caller may act on the
    // retrieval only after true is returned.
    return tx.commit(failure);
}

} // namespace sw
