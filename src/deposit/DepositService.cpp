/*
 * Builds deposit lines from the entry screen's values, checks them, and writes them to StoredWine
 * or reads one back for editing. makeLine and checkLine are static and touch no database;
 * everything else goes through the shared m_db. Both saves take the same path: the card's guest is
 * read first, then one transaction takes in the row, its WeChat notice, its SMS and its history
 * record. An early return leaves that transaction uncommitted, so the commit at the end is what
 * makes a save count. Serial numbers are the exception, because they are drawn outside it.
 */
#include "deposit/DepositService.h"

#include "app/Serials.h"
#include "base/Clock.h"
#include "db/ColumnSizes.h"
#include "db/Db.h"
#include "storedwine/LineHistory.h"
#include "storedwine/WeChatNotice.h"

#include <QDateTime>

namespace sw {

DepositLine DepositService::makeLine(const QString &wineNo, const StorableDrink &drink, bool opened, int bottles,
                                     double remainder, const QString &note, const QDate &businessDate,
                                     const StorageExtension &extension, const QString &remainderText)
{
    DepositLine l;
    l.wineNo = wineNo.trimmed();
    l.drink = drink;
    l.opened = opened;
    // A sealed line is measured by its count and an opened one by its remainder, so the measure
    // that does not apply is zeroed. Opened with 2 bottles and a remainder of 0.5 is kept as 0
    // bottles and 0.5.
    l.bottles = opened ? 0 : bottles;
    l.remainder = opened ? remainder : 0;
    l.note = note;
    l.endDate = ExpiryDate(opened, businessDate, drink.limitDays, drink.openedLimitDays, extension);
    // The stored expiry above includes the member extension, while this date for the SMS does not.
    // With a limit of 30 days and a business date of 1 March, the SMS names 31 March even when
    // endDate is later.
    const QDate plain = businessDate.addDays(opened ? drink.openedLimitDays : drink.limitDays);
    // The text is built from l.bottles, not from the argument, so an opened line passes 0 here. It
    // is cut to at most 200 characters.
    l.smsText = SmsWineText(drink.name, opened, l.bottles, remainderText, plain).left(200);
    return l;
}

DepositService::LineCheck DepositService::checkLine(const QString &wineNo, const QString &foodNo, bool staffRequired,
                                                    const QString &staffName, bool opened, int bottles,
                                                    double remainder)
{
    // The checks run in a fixed order and the first failure wins, so a form that is blank
    // throughout reports only the wine number. The second member tells the screen which box gets
    // the focus.
    if (wineNo.trimmed().isEmpty())
        return {QStringLiteral("请输入存酒单号!"), LineCheck::WineNo};
    if (foodNo.trimmed().isEmpty())
        return {QStringLiteral("请选择酒水项目!"), LineCheck::Drink};
    if (staffRequired && staffName.isEmpty())
        return {QStringLiteral("请先刷存酒员工的卡!"), LineCheck::Other};
    // Quantity rules live in QuantityProblem; an empty text from it means the line is acceptable
    // and gives a default LineCheck, with no message and Box None.
    const QString problem = QuantityProblem(opened, bottles, remainder);
    return problem.isEmpty() ? LineCheck{} : LineCheck{problem, LineCheck::Other};
}

bool DepositService::wineNoInUse(const QString &wineNo, const QStringList &otherListed)
{
    // The unsaved list is searched first, and a hit there skips the database query. Both places
    // matter, because a number typed twice in one session is not in StoredWine yet.
    return otherListed.contains(wineNo.trimmed()) || VenueLookups(m_db).wineNoTaken(wineNo);
}

bool DepositService::connected() const
{
    return m_db.isOpen();
}

QString DepositService::nextWineNo(Failure *failure)
{
    const qint64 serial = NextSerial(m_db, QStringLiteral("STOREWINE_NO"), failure);
    // A serial of zero or less counts as a failed draw and becomes an empty string, so callers
    // test for emptiness.
    return serial > 0 ? SerialText(serial) : QString();
}

Lookup DepositService::readLine(qint64 lineId, QString *cardNo, DepositLine *line, DepositCommon *common)
{
    QSqlQuery q;
    // The inner join means a line whose drink has no row in Food is not found. On any result but
    // Found the output arguments stay untouched.
    const Lookup found
        = m_db.openRow(q,
                       QStringLiteral("Select SW.*,FD.FD_Name,FD.FD_StoreLimitDays,FD.FD_StoreLimitDaysOfOpened "
                                      "from StoredWine SW INNER JOIN Food FD ON SW.FD_No=FD.FD_No Where SW_ID=:id"),
                       {{QStringLiteral("id"), lineId}});
    if (found != Lookup::Found)
        return found;
    auto v = [&](const char *field) { return q.value(QLatin1String(field)); };
    *cardNo = v("SWM_No").toString();
    line->wineNo = v("SW_No").toString();
    // The name and limits come from Food as it stands now, not from the SW_FoodName stored with
    // the line. line->endDate and line->smsText are not filled here, so smsText has to be built
    // before the line goes to saveEdit, which queues it.
    line->drink = {v("FD_No").toString(),
                   v("FD_Name").toString(),
                   {},
                   v("FD_StoreLimitDays").toInt(),
                   v("FD_StoreLimitDaysOfOpened").toInt()};
    line->opened = v("SW_OpenedFlag").toInt() != 0;
    line->bottles = v("SW_Quantity").toInt();
    line->remainder = v("SW_SpareQuantity").toDouble();
    line->note = v("SW_StoreNote").toString();
    common->staffNo = v("SW_StoreClerkNo").toString();
    common->staffName = v("SW_StoreClerk").toString();
    common->roomNo = v("SW_StoreRoomNo").toString().trimmed();
    common->hint3 = v("SW_ReceiveHintMsgBeforeDays3").toInt() != 0;
    common->hint7 = v("SW_ReceiveHintMsgBeforeDays7").toInt() != 0;
    common->hintBegin = v("SW_ReceiveHintBeginTime").toInt();
    common->hintEnd = v("SW_ReceiveHintEndTime").toInt();
    return Lookup::Found;
}

bool DepositService::saveEdit(const Session &session, qint64 lineId, const QString &cardNo, const DepositLine &line,
                              const DepositCommon &common, const SmsSettings &sms, const QString &spareMonad,
                              Failure *failure)
{
    // The phone and name are needed for the SMS further down. Reading them before the transaction
    // means a failed read returns with nothing written.
    const CardGuest g = VenueLookups(m_db).cardGuest(cardNo);
    if (g.unread) {
        *failure = Failure::readOf(kCardGuestReadWhat, m_db.lastFailure());
        return false;
    }
    Db::Transaction tx(m_db);
    if (!tx.begun(failure))
        return false;
    // The order matters: before() has to see the row ahead of the Update, and record() runs after
    // it, so that the history can hold both states.
    LineHistory history(m_db, m_clock, session);
    if (!history.before({lineId}, failure))
        return false;
    QSqlError e;
    // Besides the edited values, this sets SW_Resumed and SW_ResumeApplyFlag to 0 whatever they
    // held. An empty room is written as NULL, not as an empty string.
    if (!m_db.exec(
            QStringLiteral("Update StoredWine Set SW_StoreClerkNo=:staffNo,SW_StoreClerk=:staff,"
                           "SW_StoreRoomNo=:room,SW_ReceiveHintMsgBeforeDays3=:h3,SW_ReceiveHintMsgBeforeDays7=:h7,"
                           "SW_ReceiveHintBeginTime=:hb,SW_ReceiveHintEndTime=:he,FD_No=:food,"
                           "SW_FoodName=:name,SW_OpenedFlag=:opened,SW_Quantity=:bottles,"
                           "SW_SpareQuantity=:remainder,SW_ResumeApplyFlag=0,SW_Resumed=0,"
                           "SW_ModifyClerk=:clerk,SW_StoreNote=:note,SW_StorePrintSetNo=:bar Where SW_ID=:id"),
            {{QStringLiteral("staffNo"), common.staffNo},
             {QStringLiteral("staff"), common.staffName},
             {QStringLiteral("room"),
              common.roomNo.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(common.roomNo)},
             {QStringLiteral("h3"), common.hint3 ? 1 : 0},
             {QStringLiteral("h7"), common.hint7 ? 1 : 0},
             {QStringLiteral("hb"), common.hintBegin},
             {QStringLiteral("he"), common.hintEnd},
             {QStringLiteral("food"), line.drink.no},
             {QStringLiteral("name"), line.drink.name},
             {QStringLiteral("opened"), line.opened ? 1 : 0},
             {QStringLiteral("bottles"), line.bottles},
             {QStringLiteral("remainder"), line.remainder},
             {QStringLiteral("clerk"), session.operatorName},
             {QStringLiteral("note"), line.note},
             {QStringLiteral("bar"), session.barNo},
             {QStringLiteral("id"), lineId}},
            &e)) {
        *failure = Failure::saveOf(m_db.lastFailure());
        return false;
    }
    // The steps run left to right and stop at the first failure, which leaves the Update
    // uncommitted too. For the notice only the outcome Failed stops the save; its other outcomes
    // let it go on.
    if (!history.record(QStringLiteral("修改"), failure)
        || WeChatNotices(m_db, spareMonad).deposit(WeChatNotices::Line::byId(lineId), true, failure)
            == WeChatNotices::Outcome::Failed
        || !QueueTemplateSms(m_db, m_clock, sms.enabled, sms.templ, g.phone, g.name, line.smsText, failure))
        return false;
    return tx.commit(failure);
}

bool DepositService::saveNew(const Session &session, const QString &cardNo, const QList<DepositLine> &lines,
                             const DepositCommon &common, const SmsSettings &sms, const QString &spareMonad,
                             qint64 *firstId, Failure *failure)
{
    *firstId = 0;
    if (lines.isEmpty()) {
        *failure = Failure::rule(QStringLiteral("请先添加存酒!"));
        return false;
    }
    // Drawn before the transaction opens (its own, on SQLite a second writer
    // would wait for ours).
    qint64 group = 0;
    // One line keeps group 0 and draws no serial; three lines draw one serial and share it. A
    // group drawn for a save that fails later is not reused, because the next attempt draws again.
    if (lines.size() > 1) {
        group = NextSerial(m_db, QStringLiteral("SW_InputGroupID"), failure);
        if (group <= 0)
            return false;
    }
    // Read once ahead of the loop, so every line of the save carries the same SW_StoreTime.
    const QDateTime now = m_db.serverNow();
    const CardGuest g = VenueLookups(m_db).cardGuest(cardNo);
    if (g.unread) {
        *failure = Failure::readOf(kCardGuestReadWhat, m_db.lastFailure());
        return false;
    }
    Db::Transaction tx(m_db);
    if (!tx.begun(failure))
        return false;
    WeChatNotices notices(m_db, spareMonad);
    // Held locally until the commit succeeds, so *firstId remains 0 after any failure, even when
    // some rows had already been inserted.
    qint64 firstLine = 0;
    for (const DepositLine &l : lines) {
        QSqlError e;
        const QVariant id = m_db.insert(
            QStringLiteral("StoredWine"),
            {{QStringLiteral("SW_No"), l.wineNo},
             {QStringLiteral("SWM_No"), cardNo},
             {QStringLiteral("SW_EndDate"), l.endDate.toString(Qt::ISODate)},
             {QStringLiteral("SW_StoreDate"), session.businessDate},
             {QStringLiteral("SW_StoreTime"), now},
             {QStringLiteral("SW_InputClerk"), session.operatorName},
             {QStringLiteral("FD_No"), l.drink.no},
             {QStringLiteral("SW_FoodName"), l.drink.name},
             {QStringLiteral("SW_OpenedFlag"), l.opened ? 1 : 0},
             {QStringLiteral("SW_Quantity"), l.bottles},
             {QStringLiteral("SW_SpareQuantity"), l.remainder},
             {QStringLiteral("SW_ResumeApplyFlag"), 0},
             {QStringLiteral("SW_Resumed"), 0},
             {QStringLiteral("SW_StoreNote"), l.note},
             {QStringLiteral("SW_StorePrintSetNo"), session.barNo},
             {QStringLiteral("SW_StoreClerkNo"), common.staffNo},
             {QStringLiteral("SW_StoreClerk"), common.staffName},
             {QStringLiteral("SW_StoreRoomNo"),
              common.roomNo.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(common.roomNo)},
             {QStringLiteral("SW_ReceiveHintMsgBeforeDays3"), common.hint3 ? 1 : 0},
             {QStringLiteral("SW_ReceiveHintMsgBeforeDays7"), common.hint7 ? 1 : 0},
             {QStringLiteral("SW_ReceiveHintBeginTime"), common.hintBegin},
             {QStringLiteral("SW_ReceiveHintEndTime"), common.hintEnd},
             {QStringLiteral("SW_InputGroupID"), group}},
            QStringLiteral("SW_ID"), &e);
        // insert hands back the new SW_ID, and an invalid value means the row was not written.
        if (!id.isValid()) {
            *failure = Failure::saveOf(m_db.lastFailure());
            return false;
        }
        if (firstLine == 0)
            firstLine = id.toLongLong();
        // The notice finds its line by wine number here, where saveEdit uses the row id. If the
        // third line fails, the first two go with it, since all share the transaction.
        if (notices.deposit(WeChatNotices::Line::byNo(l.wineNo), true, failure) == WeChatNotices::Outcome::Failed
            || !QueueTemplateSms(m_db, m_clock, sms.enabled, sms.templ, g.phone, g.name, l.smsText, failure))
            return false;
    }
    QStringList added;
    for (const DepositLine &l : lines)
        added << l.wineNo;
    // The history is recorded once for the whole list, after every row has been inserted and still
    // ahead of the commit.
    if (!LineHistory(m_db, m_clock, session).recordNew(QStringLiteral("存酒"), added, failure))
        return false;
    if (!tx.commit(failure))
        return false;
    *firstId = firstLine;
    return true;
}

} // namespace sw
