/*
 * Reads, checks and writes a visible wine card: one StoredWineMain row plus a StoredWine row per
 * bottle line. lineProblem vets a line and saveProblem the whole card; save then either rewrites
 * an existing card row or runs drawNumber followed by writeNew. The number and bar code must exist
 * before writeNew, which stores them and opens the transaction. Continued storage starts from
 * readCard, whose continued flag changes the columns written later. The object keeps no card
 * between calls, so callers pass it in each time; setCardId and queueSms are separate steps that
 * save does not take.
 */
#include "storedwine/VisibleCardDeposit.h"

#include "app/Serials.h"
#include "base/Clock.h"
#include "db/Db.h"
#include "storedwine/LineHistory.h"

namespace sw {

// Resets *out before the query, so any result but Found leaves an empty member with 0 months. The
// inner join needs the card's type row as well as the card itself, and a NULL month count reads as
// 0, which adds no storage time.
Lookup VisibleCardDeposit::member(const QString &vipCardNo, VisibleMember *out)
{
    *out = {};
    QSqlQuery q;
    if (const Lookup found
        = m_db.openRow(q,
                       QStringLiteral("Select VCT.VCT_CunJiuYanQiYueShu,VCM_ID,VCM_GuestName,VCM_MobileNo from "
                                      "VipCardType VCT INNER JOIN VIPCardMaster VCM ON VCT.VCT_No=VCM.VCT_No Where "
                                      "VCM_CardNo=:no"),
                       {{QStringLiteral("no"), vipCardNo}});
        found != Lookup::Found)
        return found;
    out->months = q.value(QStringLiteral("VCT_CunJiuYanQiYueShu")).toInt();
    out->id = q.value(QStringLiteral("VCM_ID")).toString();
    out->name = q.value(QStringLiteral("VCM_GuestName")).toString();
    out->phone = q.value(QStringLiteral("VCM_MobileNo")).toString();
    return Lookup::Found;
}

// Goes from the room's Master row, in state I, S or L, through MT_ReserveClerkNo to that person's
// RS_DangAn record. The text is trimmed whatever the lookup returned, so phone must point to a
// string, and the returned Lookup is what tells a blank number from a missing row.
Lookup VisibleCardDeposit::salesPhone(const QString &room, QString *phone)
{
    const Lookup found
        = m_db.lookup(phone,
                      QStringLiteral("Select DA_LianXiDianHua From Master MT INNER JOIN RS_DangAn DA ON "
                                     "MT.MT_ReserveClerkNo=DA.DA_ID Where MT.R_No=:room And (MT.MT_State='I' Or "
                                     "MT.MT_State='S' Or MT.MT_State='L')"),
                      {{QStringLiteral("room"), room}});
    *phone = phone->trimmed();
    return found;
}

// Without withMembership the months are passed as 0, so the drink's own limits alone decide the
// date.
QDate VisibleCardDeposit::proposedEnd(bool opened, const StorableDrink &drink, int months, const QDate &today,
                                      bool withMembership)
{
    return ExpiryDate(opened, today, drink.limitDays, drink.openedLimitDays,
                      StorageExtension{withMembership ? months : 0, 0});
}

QString VisibleCardDeposit::lineProblem(const QString &drinkText, bool opened, int bottles, double remainder,
                                        const QDate &endDate, const StorableDrink &drink, int months,
                                        const QDate &today)
{
    if (drinkText.isEmpty())
        return QStringLiteral("请选择存酒项目!");
    // Only one amount counts per line: an opened bottle is judged by its remainder, a whole one by
    // its bottle count. Opened with 0.5 passes, opened with 20 is stopped by the second test, and
    // whole with 0 bottles by the third.
    if (opened && remainder == 0)
        return QStringLiteral("余量不能为0!");
    // The card face shows an opened bottle as the share of it left (0.5 is
    // "50%"): a remainder typed in the register's unit would print 2000%.
    if (opened && remainder > 1)
        return QStringLiteral("余量是开封瓶中剩下的部分,应在0.01到1之间(0.5为半瓶)!");
    if (!opened && bottles == 0)
        return QStringLiteral("存量不能为0!");
    // The ceiling includes the membership months even if the screen proposed a date without them.
    // With a latest date of 2030-03-31, that day passes and 2030-04-01 is refused.
    const QDate latest = proposedEnd(opened, drink, months, today, true);
    if (endDate > latest)
        return QStringLiteral("到期日期不能大于:") + latest.toString(Qt::ISODate) + QStringLiteral("日!");
    return {};
}

// The number is checked only when typed, because a drawn one does not exist yet. The table reads
// are skipped for a saved card, whose own row would otherwise count as a duplicate.
QString VisibleCardDeposit::saveProblem(const VisibleCard &card, bool numberTyped, bool saved, bool staffRequired,
                                        int lineCount)
{
    if (numberTyped) {
        // Trimmed as save trims it, so the number is looked up in the form in which it will be
        // stored.
        const QString no = card.no.trimmed();
        if (no.isEmpty())
            return QStringLiteral("请输入酒卡号!");
        // A card with the number would make the save fail or mix two guests' wine.
        if (!saved) {
            // A number that could not be looked up is not a free one.
            for (const QString &sql : {QStringLiteral("Select Count(*) From StoredWine Where SW_No=:no"),
                                       QStringLiteral("Select Count(*) From StoredWineMain Where SWM_No=:no")}) {
                const QVariant taken = m_db.scalar(sql, {{QStringLiteral("no"), no}});
                if (!taken.isValid())
                    return Failure::readOf(QStringLiteral("存酒卡号"), m_db.lastFailure()).text();
                if (taken.toInt() != 0)
                    return QStringLiteral("你输入的存酒卡号重复!");
            }
        }
    }
    if (card.storeType < 0)
        return QStringLiteral("请选择存酒类别!");
    if (staffRequired && card.staff.trimmed().isEmpty())
        return QStringLiteral("请输入存酒员工");
    if (lineCount == 0)
        return QStringLiteral("请先输入存酒明细!");
    return {};
}

// An empty text means no number was drawn. Call it once per line and keep the result in wineNo,
// which writeNew stores unchanged as SW_No.
QString VisibleCardDeposit::nextWineNo(Failure *failure)
{
    const qint64 serial = NextSerial(m_db, QStringLiteral("STOREWINE_NO"), failure);
    return serial > 0 ? SerialText(serial) : QString();
}

namespace {

// The null variant keeps its string type, so the column receives NULL instead of an empty text.
QVariant orNull(const QString &v)
{
    return v.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(v);
}

// The card row's own columns, the same for a first save and a later one.
Params cardColumns(const Session &session, const VisibleCard &card)
{
    // Each key is the column name and, in save's update, also the bind name, so an entry added
    // here reaches both the insert and the update.
    Params columns{{QStringLiteral("SWM_GuestName"), card.guest},
                   {QStringLiteral("SWM_TelNo"), card.phone},
                   {QStringLiteral("SWM_VIPCardNo"), card.vipCardNo},
                   {QStringLiteral("SWM_StoreType"), card.storeType},
                   {QStringLiteral("SWM_StoreClerk"), card.staff},
                   {QStringLiteral("SWM_StoreDate"), session.businessDate},
                   {QStringLiteral("SWM_StoreRoomNo"), orNull(card.room)},
                   {QStringLiteral("SWM_ReceiveHintMsgBeforeDays7"), card.hint7 ? 1 : 0},
                   {QStringLiteral("SWM_ReceiveHintMsgBeforeDays3"), card.hint3 ? 1 : 0},
                   {QStringLiteral("SWM_ReceiveHintBeginTime"), card.hintBegin},
                   {QStringLiteral("SWM_ReceiveHintEndTime"), card.hintEnd},
                   {QStringLiteral("SWM_StoreNote"), card.note}};
    // A continued card records the card it came from and leaves sales phone, member id and bar
    // name out of the statement. An ordinary card does the reverse, with NULL as the member id of
    // a guest who is no member.
    if (card.continued) {
        columns.insert(QStringLiteral("SWM_OldNo"), card.oldNo);
    } else {
        columns.insert(QStringLiteral("SWM_YWTelNo"), card.salesPhone);
        columns.insert(QStringLiteral("SWM_VIPID"), orNull(card.vipId));
        columns.insert(QStringLiteral("SWM_StorePrintSetName"), session.barName);
    }
    return columns;
}

} // namespace

// Works on its own copy of card, so a drawn number reaches the caller only as the return value.
// With saved set, lines is not read and the StoredWine rows stay as they are.
QString VisibleCardDeposit::save(const Session &session, VisibleCard card, const QList<VisibleLine> &lines, bool saved,
                                 Failure *failure)
{
    card.no = card.no.trimmed();
    Params columns = cardColumns(session, card);
    if (saved) {
        columns.insert(QStringLiteral("SWM_ModifyClerk"), session.operatorName);
        columns.insert(QStringLiteral("SWM_ModifyDate"), m_db.serverNow());
        // Builds pairs such as SWM_GuestName=:SWM_GuestName from the keys present so far. card_no
        // joins the parameters only after the loop, since it belongs to the Where clause and would
        // otherwise be set as a column.
        QStringList sets;
        for (auto it = columns.cbegin(); it != columns.cend(); ++it)
            sets << it.key() + QStringLiteral("=:") + it.key();
        columns.insert(QStringLiteral("card_no"), card.no);
        QSqlError e;
        // Anything but one changed row is a failure, so a number that matches no card is not
        // reported as saved.
        if (m_db.execCount(QStringLiteral("Update StoredWineMain Set %1 Where SWM_No=:card_no").arg(sets.join(u',')),
                           columns, &e)
            != 1) {
            *failure = Failure::saveOf(m_db.lastFailure());
            return {};
        }
        return card.no;
    }
    // The order matters: drawNumber completes the copy that writeNew inserts, and a failed draw
    // stops the save before a transaction is opened.
    if (!drawNumber(&card, failure) || !writeNew(session, card, lines, failure))
        return {};
    return card.no;
}

// Draws a serial even when the operator typed a number, because the bar code is built from today's
// date and the serial. With "A12" typed and serial 57, the card stays "A12" while the bar code
// uses 57; with no number typed, both use 57.
bool VisibleCardDeposit::drawNumber(VisibleCard *card, Failure *failure)
{
    const qint64 serial = NextSerial(m_db, QStringLiteral("SWM_NO"), failure);
    if (serial <= 0)
        return false;
    if (card->no.isEmpty())
        card->no = SerialText(serial);
    card->barcode = CardBarcode(m_clock.now().date(), SerialText(serial));
    return true;
}

// Expects card.no and card.barcode to be filled and each line to carry its wineNo. The only commit
// is the last statement, so every earlier return leaves the card, lines, summary and history
// uncommitted.
bool VisibleCardDeposit::writeNew(const Session &session, const VisibleCard &card, const QList<VisibleLine> &lines,
                                  Failure *failure)
{
    Params columns = cardColumns(session, card);
    QSqlError e;
    // One server time serves the card's SWM_InputDate and every line's SW_StoreTime, so they agree
    // exactly. An invalid time ends the save before the transaction.
    const QDateTime now = m_db.serverNow(&e);
    if (!now.isValid()) {
        *failure = Failure::saveOf(m_db.lastFailure());
        return false;
    }
    columns.insert(QStringLiteral("SWM_No"), card.no);
    columns.insert(QStringLiteral("SWM_TiaoxingMa"), card.barcode);
    columns.insert(QStringLiteral("SWM_InputClerk"), session.operatorName);
    columns.insert(QStringLiteral("SWM_InputDate"), now);
    Db::Transaction tx(m_db);
    if (!tx.begun(failure))
        return false;
    if (!m_db.insertRow(QStringLiteral("StoredWineMain"), columns, &e)) {
        qWarning().noquote() << "card not written:" << e.text();
        *failure = Failure::saveOf(m_db.lastFailure());
        return false;
    }
    QList<DetailLine> details;
    // Lines copy the clerk, room and reminder settings from the card, and SWM_No ties them to the
    // row just inserted. A later save of the same card changes its own row, not these copies.
    for (const VisibleLine &l : lines) {
        if (!m_db.insertRow(QStringLiteral("StoredWine"),
                            {{QStringLiteral("SWM_No"), card.no},
                             {QStringLiteral("SW_No"), l.wineNo},
                             {QStringLiteral("FD_No"), l.drink.no},
                             {QStringLiteral("SW_FoodName"), l.drink.name},
                             {QStringLiteral("SW_OpenedFlag"), l.opened ? 1 : 0},
                             {QStringLiteral("SW_Quantity"), l.bottles},
                             {QStringLiteral("SW_SpareQuantity"), l.remainder},
                             {QStringLiteral("SW_EndDate"), l.endDate.toString(Qt::ISODate)},
                             {QStringLiteral("SW_StoreDate"), session.businessDate},
                             {QStringLiteral("SW_StoreTime"), now},
                             {QStringLiteral("SW_StoreClerk"), card.staff},
                             {QStringLiteral("SW_StoreRoomNo"),
                              card.continued ? QVariant(EmptyText(card.room)) : orNull(card.room)},
                             {QStringLiteral("SW_StoreMasterID"), EmptyText(card.masterId)},
                             {QStringLiteral("SW_StoreContinueFlag"), card.continued ? 1 : 0},
                             {QStringLiteral("SW_InputClerk"), session.operatorName},
                             {QStringLiteral("SW_ReceiveHintMsgBeforeDays7"), card.hint7 ? 1 : 0},
                             {QStringLiteral("SW_ReceiveHintMsgBeforeDays3"), card.hint3 ? 1 : 0},
                             {QStringLiteral("SW_ReceiveHintBeginTime"), card.hintBegin},
                             {QStringLiteral("SW_ReceiveHintEndTime"), card.hintEnd},
                             {QStringLiteral("SW_StorePrintSetNo"), session.barNo}},
                            &e)) {
            *failure = Failure::saveOf(m_db.lastFailure());
            return false;
        }
        details << DetailLine{l.drink.name, l.opened, l.bottles};
    }
    // The summary is made from name, opened flag and bottle count; the remainder is not passed on.
    // An empty summary skips the update, otherwise exactly the one row inserted above must change.
    const QString summary = StoreWineDetails(details);
    if (!summary.isEmpty()
        && m_db.execCount(QStringLiteral("Update StoredWineMain Set SWM_StoreWineDetails=:d Where SWM_No=:no"),
                          {{QStringLiteral("d"), summary}, {QStringLiteral("no"), card.no}}, &e)
            != 1) {
        *failure = Failure::saveOf(m_db.lastFailure());
        return false;
    }
    QStringList added;
    for (const VisibleLine &l : lines)
        added << l.wineNo;
    // History is recorded by wine number before the commit, so a failure here keeps the card and
    // its lines from being committed too.
    if (!LineHistory(m_db, m_clock, session)
             .recordNew(card.continued ? QStringLiteral("续存") : QStringLiteral("存酒"), added, failure))
        return false;
    return tx.commit(failure);
}

// A card number that matches no row fails just as a database error does, since one changed row is
// the only success.
bool VisibleCardDeposit::setCardId(const QString &cardNo, const QString &serial, Failure *failure)
{
    QSqlError e;
    if (m_db.execCount(QStringLiteral("Update StoredWineMain Set SWM_StoreCardID=:serial Where SWM_No=:no"),
                       {{QStringLiteral("serial"), serial}, {QStringLiteral("no"), cardNo}}, &e)
        == 1)
        return true;
    *failure = Failure::saveOf(m_db.lastFailure());
    return false;
}

// Puts cardNo into oldNo, leaves out->no alone and sets continued, which makes cardColumns write
// SWM_OldNo. A card whose store type has no StoreWineType row is NotFound because of the inner
// join. Unlike member, it resets nothing first, so fields not read here keep the caller's values,
// and both outputs stay untouched unless Found is returned.
Lookup VisibleCardDeposit::readCard(const QString &cardNo, VisibleCard *out, QString *categoryName)
{
    QSqlQuery q;
    if (!m_db.openQuery(q,
                        QStringLiteral("Select SWM.SWM_GuestName,SWM.SWM_TelNo,SWM.SWM_VIPCardNo,SWM.SWM_StoreType,"
                                       "SWT.SWT_Name,SWM.SWM_StoreNote,SWM.SWM_ReceiveHintMsgBeforeDays7,"
                                       "SWM.SWM_ReceiveHintMsgBeforeDays3,SWM.SWM_ReceiveHintBeginTime,"
                                       "SWM.SWM_ReceiveHintEndTime From StoredWineMain SWM Inner Join StoreWineType "
                                       "SWT On SWM.SWM_StoreType=SWT.SWT_ID Where SWM.SWM_No=:no"),
                        {{QStringLiteral("no"), cardNo}}))
        return Lookup::Failed;
    if (!q.next())
        return Lookup::NotFound;
    out->oldNo = cardNo;
    out->guest = q.value(QStringLiteral("SWM_GuestName")).toString();
    out->phone = q.value(QStringLiteral("SWM_TelNo")).toString();
    out->vipCardNo = q.value(QStringLiteral("SWM_VIPCardNo")).toString();
    out->storeType = q.value(QStringLiteral("SWM_StoreType")).toLongLong();
    *categoryName = q.value(QStringLiteral("SWT_Name")).toString();
    out->note = q.value(QStringLiteral("SWM_StoreNote")).toString();
    out->hint7 = q.value(QStringLiteral("SWM_ReceiveHintMsgBeforeDays7")).toInt() != 0;
    out->hint3 = q.value(QStringLiteral("SWM_ReceiveHintMsgBeforeDays3")).toInt() != 0;
    out->hintBegin = q.value(QStringLiteral("SWM_ReceiveHintBeginTime")).toInt();
    out->hintEnd = q.value(QStringLiteral("SWM_ReceiveHintEndTime")).toInt();
    out->continued = true;
    return Lookup::Found;
}

// A zero remainder is left out. Two whole bottles of X until 2030-03-31 give
// "X/存量:2/到期日期:2030-03-31"; an opened one with half left reads "X/存量:0/余量:0.5/到期日期:2030-03-31".
// Lines are joined by semicolons.
QString VisibleCardDeposit::smsDetail(const QList<VisibleLine> &lines)
{
    QStringList parts;
    for (const VisibleLine &l : lines) {
        QString text = l.drink.name + QStringLiteral("/存量:") + QString::number(l.bottles);
        if (l.remainder != 0)
            text += QStringLiteral("/余量:") + QString::number(l.remainder);
        parts << text + QStringLiteral("/到期日期:") + l.endDate.toString(Qt::ISODate);
    }
    return parts.join(u';');
}

bool VisibleCardDeposit::queueSms(const VisibleCard &card, const QList<VisibleLine> &lines, const SmsSettings &sms,
                                  Failure *failure)
{
    return QueueTemplateSms(m_db, m_clock, sms.enabled, sms.templ, card.phone.trimmed(), card.guest, smsDetail(lines),
                            failure);
}

} // namespace sw
