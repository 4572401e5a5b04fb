/*
 * Turns submitted deposits waiting in StoredWine_Tmp into rows of StoredWine. load reads a
 * submission into a header and its lines, and confirm takes such data back in a Request. It checks
 * the request and draws the numbers first, then in one transaction saves the lines to
 * StoredWine_Tmp, copies each into StoredWine, marks it confirmed and records its notice and
 * history. The line number SW_No ties the two tables together throughout. The other methods look
 * up a guest or a drink, work out the photo's address and check a single line's entries.
 */
#include "deposit/DepositConfirmation.h"

#include "app/Serials.h"
#include "base/Pubs.h"
#include "db/Db.h"
#include "storedwine/LineHistory.h"
#include "storedwine/WeChatNotice.h"

#include <QUrlQuery>

namespace sw {

// A group of 1 or more wins over the row: load(5, 12) reads every line of group 5 and ignores 12,
// while load(0, 12) reads only the row whose SW_ID is 12. Finding no row is still true, with the
// header and the lines left empty; false means the query failed.
bool DepositConfirmation::load(int group, qint64 rowId, SubmittedHeader *header, QList<SubmittedLine> *lines)
{
    *header = {};
    lines->clear();
    QSqlQuery q;
    const bool byGroup = group >= 1;
    if (!m_db.openQuery(q,
                        QStringLiteral("Select * from StoredWine_Tmp Where %1 Order By SW_ID")
                            .arg(byGroup ? QStringLiteral("SW_InputGroupID=:key") : QStringLiteral("SW_ID=:key")),
                        {{QStringLiteral("key"), byGroup ? qint64(group) : rowId}}))
        return false;
    // The header's fields are repeated on each row of a group; they are taken from the row with
    // the lowest SW_ID.
    bool first = true;
    while (q.next()) {
        // Fields are read by name because Select * promises no column order. A NULL becomes an
        // empty text, or 0 where a number is read.
        auto v = [&](const char *field) { return q.value(QLatin1String(field)); };
        auto t = [&](const char *field) { return v(field).toString().trimmed(); };
        if (first) {
            header->cardNo = t("SWM_No");
            header->phone = t("SW_TelNo");
            header->storeDate = DateTextOf(v("SW_StoreDate"));
            header->staffNo = t("SW_StoreClerkNo");
            header->staffName = t("SW_StoreClerk");
            header->roomNo = t("SW_StoreRoomNo");
            header->masterId = t("SW_StoreMasterID");
            header->imageUrl = t("SW_FoodImageURL");
            // Kept as the raw database value, not turned into text, so confirm can bind it again
            // as it was read.
            header->storeTime = v("SW_StoreTime");
            first = false;
        }
        SubmittedLine l;
        l.wineNo = t("SW_No");
        l.foodNo = t("FD_No");
        l.foodName = t("SW_FoodName");
        l.opened = v("SW_OpenedFlag").toInt() != 0;
        l.bottles = v("SW_Quantity").toInt();
        l.remainder = v("SW_SpareQuantity").toDouble();
        l.endDate = DateTextOf(v("SW_EndDate"));
        lines->append(l);
    }
    return true;
}

Lookup DepositConfirmation::guestName(const QString &cardNo, QString *name)
{
    return m_db.lookup(name, QStringLiteral("Select SWM_GuestName from StoredWineMain where SWM_No=:no"),
                       {{QStringLiteral("no"), cardNo}});
}

// *out is written only when the drink is found and otherwise keeps what it held. The third member
// is left empty because the query reads nothing for it.
Lookup DepositConfirmation::drink(const QString &foodNo, StorableDrink *out)
{
    QSqlQuery q;
    const Lookup found = m_db.openRow(
        q, QStringLiteral("Select FD_Name,FD_StoreLimitDays,FD_StoreLimitDaysOfOpened From Food Where FD_No=:no"),
        {{QStringLiteral("no"), foodNo}});
    if (found == Lookup::Found)
        *out = {foodNo, q.value(0).toString(), {}, q.value(1).toInt(), q.value(2).toInt()};
    return found;
}

// The name is the piece between the first and the second underscore, with .jpg added when it has
// no dot: "a_b.png" gives "b.png", and "a_b_c" gives "b.jpg". Without an underscore, or with
// nothing after it, the result is empty.
QString DepositConfirmation::photoFileName(const QString &imageUrl)
{
    const QStringList parts = imageUrl.split(QLatin1Char('_'));
    if (parts.size() < 2)
        return {};
    QString name = parts.at(1).trimmed();
    if (name.isEmpty())
        return {};
    if (!name.contains(QLatin1Char('.')))
        name += QStringLiteral(".jpg");
    return name;
}

QUrl DepositConfirmation::photoUrl(const QString &mainServerIp, int port, const QString &fileName)
{
    // "." is this PC, as everywhere in the suite's settings.
    const QString host
        = mainServerIp.trimmed() == QLatin1String(".") ? QStringLiteral("localhost") : mainServerIp.trimmed();
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host);
    // 80 is HTTP's default port, so it is left out, as is 0 or less, which stands for no port set;
    // 8080 would be written.
    if (port > 0 && port != 80)
        url.setPort(port);
    url.setPath(QStringLiteral("/GetPhoto.aspx"));
    QUrlQuery query;
    // The name comes from a guest's submission: encoded, it stays one value.
    query.addQueryItem(QStringLiteral("Flag"), QStringLiteral("12"));
    // An "a&b" in the name becomes "a%26b" and cannot begin another parameter. Dots, which
    // toPercentEncoding leaves alone by default, are encoded too; the folder's own slash is
    // outside the call and stays.
    query.addQueryItem(QStringLiteral("id"),
                       QStringLiteral("StoreWineImage/")
                           + QString::fromLatin1(QUrl::toPercentEncoding(fileName, QByteArrayLiteral("."))));
    url.setQuery(query);
    return url;
}

// An empty result means the line may be saved. An unopened drink is measured in bottles and an
// opened one by its remainder, so only the matching figure is checked: opened with 0 bottles and
// 0.5 left passes, unopened with 0 bottles does not.
QString DepositConfirmation::lineProblem(const QString &foodNo, bool opened, int bottles, double remainder)
{
    if (foodNo.trimmed().isEmpty())
        return QStringLiteral("请选择酒水项目!");
    if (!opened && bottles == 0)
        return QStringLiteral("存量不能为0!");
    if (opened && remainder == 0)
        return QStringLiteral("余量不能为0!");
    return {};
}

// The card number, last line number and group in the Outcome are filled only after the commit; an
// earlier return leaves them at their defaults.
DepositConfirmation::Outcome DepositConfirmation::confirm(const Request &r)
{
    Outcome out;
    if (r.lines.isEmpty()) {
        out.failure = Failure::rule(QStringLiteral("请先添加存酒!"));
        return out;
    }
    if (r.staffCardRequired) {
        if (r.confirmStaffName.isEmpty()) {
            out.failure = Failure::rule(QStringLiteral("请刷存酒员工的卡!"));
            return out;
        }
        // The staff number is compared, not the name, so another clerk with the same name does not
        // pass.
        if (r.confirmStaffNo != r.header.staffNo) {
            out.failure = Failure::rule(QStringLiteral("必须存酒人自己来刷卡确认!"));
            return out;
        }
    }
    // Numbers first: the bill numbers come from a connection of their own,
    // which on SQLite would wait for our transaction.
    int group = 0;
    // A single line keeps group 0, which load treats as no group. Three lines loaded from group 12
    // stay in 12, and three lines without a group share one newly drawn number.
    if (r.lines.size() > 1) {
        group = r.loadedGroup;
        if (group < 1) {
            const qint64 drawn = NextSerial(m_db, QStringLiteral("SW_InputGroupID"), &out.failure);
            if (drawn <= 0)
                return out;
            group = int(drawn);
        }
    }
    // Already confirmed (by another PC, or before): nothing is drawn or written.
    for (const SubmittedLine &l : r.lines) {
        QSqlQuery q;
        if (!m_db.openQuery(q, QStringLiteral("Select SW_No,SWM_No from StoredWine Where SW_No=:no"),
                            {{QStringLiteral("no"), l.wineNo}})) {
            out.failure = Failure::saveOf(m_db.lastFailure());
            return out;
        }
        if (q.next()) {
            out.failure = Failure::rule(QStringLiteral("已执行过存酒操作!"));
            return out;
        }
    }
    // bills runs parallel to r.lines: the bill at position i belongs to the line at position i.
    // Each line gets its own number, even within a group.
    QList<qint64> bills;
    for (int i = 0; i < r.lines.size(); ++i) {
        const qint64 bill = GetIdentityID(m_db, QStringLiteral("WXStoreWineBillNo") + r.session.barNo,
                                          r.session.businessDate, m_clock, r.logDir);
        if (bill <= 0) {
            out.failure = Failure::rule(QStringLiteral("存酒单号获取失败,请重试!"));
            return out;
        }
        bills << bill;
    }
    QSqlError e;
    // The server's clock is used, so PCs whose clocks differ record comparable times, and one
    // value serves all lines. The step below drops the seconds: 14:35:48 becomes 14:35:00.
    QDateTime now = m_db.serverNow(&e);
    if (!now.isValid()) {
        out.failure = Failure::saveOf(m_db.lastFailure());
        return out;
    }
    now.setTime(QTime(now.time().hour(), now.time().minute())); // kept to the minute

    Db::Transaction tx(m_db);
    if (!tx.isActive()) {
        out.failure = Failure::saveOf(m_db.lastFailure());
        return out;
    }
    auto fail = [&](const Failure &why) {
        out.failure = why;
        return out;
    };
    // Lines the operator removed leave StoredWine_Tmp only; they were never copied to StoredWine.
    for (const QString &no : r.deleted)
        if (!m_db.exec(QStringLiteral("Delete From StoredWine_Tmp Where SW_No=:no"), {{QStringLiteral("no"), no}}, &e))
            return fail(Failure::saveOf(m_db.lastFailure()));
    // A null that still has the type text: a missing room is stored as NULL, not as an empty
    // string.
    const QVariant noRoom(QMetaType::fromType<QString>());
    for (const SubmittedLine &l : r.lines) {
        // The keys are both the column names for insertRow and the placeholders of the Update
        // below, so a column added here must be added to that statement too.
        Params row{
            {QStringLiteral("SWM_No"), r.header.cardNo},
            {QStringLiteral("SW_TelNo"), r.header.phone},
            {QStringLiteral("SW_StoreDate"), r.header.storeDate.isEmpty() ? QVariant() : Day(r.header.storeDate)},
            {QStringLiteral("SW_StoreClerkNo"), r.header.staffNo},
            {QStringLiteral("SW_StoreClerk"), r.header.staffName},
            {QStringLiteral("SW_StoreRoomNo"), r.header.roomNo.isEmpty() ? noRoom : r.header.roomNo},
            {QStringLiteral("SW_StoreMasterID"), r.header.masterId},
            {QStringLiteral("SW_FoodImageURL"), r.header.imageUrl},
            {QStringLiteral("FD_No"), l.foodNo},
            {QStringLiteral("SW_FoodName"), l.foodName},
            {QStringLiteral("SW_OpenedFlag"), l.opened ? 1 : 0},
            {QStringLiteral("SW_Quantity"), l.bottles},
            {QStringLiteral("SW_SpareQuantity"), l.remainder},
            {QStringLiteral("SW_StoreTime"), r.header.storeTime},
            {QStringLiteral("SW_EndDate"), l.endDate.isEmpty() ? QVariant() : Day(l.endDate)},
            {QStringLiteral("SW_InputGroupID"), group},
            {QStringLiteral("SW_No"), l.wineNo}};
        const int changed = m_db.execCount(
            QStringLiteral("Update StoredWine_Tmp Set SWM_No=:SWM_No,SW_TelNo=:SW_TelNo,SW_StoreDate=:SW_StoreDate,"
                           "SW_StoreClerkNo=:SW_StoreClerkNo,SW_StoreClerk=:SW_StoreClerk,"
                           "SW_StoreRoomNo=:SW_StoreRoomNo,SW_StoreMasterID=:SW_StoreMasterID,"
                           "SW_FoodImageURL=:SW_FoodImageURL,FD_No=:FD_No,SW_FoodName=:SW_FoodName,"
                           "SW_OpenedFlag=:SW_OpenedFlag,SW_Quantity=:SW_Quantity,SW_SpareQuantity=:SW_SpareQuantity,"
                           "SW_StoreTime=:SW_StoreTime,SW_EndDate=:SW_EndDate,SW_InputGroupID=:SW_InputGroupID,"
                           "SW_ConfirmDateTime=NULL Where SW_No=:SW_No"),
            row, &e);
        // A negative count is an error, while 0 only means that no row has this SW_No yet, as for
        // a line added at the desk; such a line is inserted instead.
        if (changed < 0)
            return fail(Failure::saveOf(m_db.lastFailure()));
        if (changed == 0 && !m_db.insertRow(QStringLiteral("StoredWine_Tmp"), row, &e))
            return fail(Failure::saveOf(m_db.lastFailure()));
    }
    WeChatNotices notices(m_db, r.spareMonad);
    for (int i = 0; i < r.lines.size(); ++i) {
        const QString &no = r.lines.at(i).wineNo;
        // The values are copied from StoredWine_Tmp, so the loop above must have saved the
        // operator's changes first. Only what that table is not asked for here is bound: the bar,
        // the bill, the clerk and the reminder settings.
        if (!m_db.exec(
                QStringLiteral(
                    "Insert into StoredWine (SW_No,SWM_No,SW_TelNo,FD_No,SW_FoodName,SW_OpenedFlag,SW_Quantity,"
                    "SW_SpareQuantity,SW_StoreDate,SW_StoreTime,SW_StoreClerkNo,SW_StoreClerk,SW_StoreRoomNo,"
                    "SW_StoreMasterID,SW_EndDate,SW_FoodImageURL,SW_InputGroupID,SW_StorePrintSetNo,SW_BillNo,"
                    "SW_InputClerk,SW_ReceiveHintMsgBeforeDays3,SW_ReceiveHintMsgBeforeDays7,SW_ReceiveHintBeginTime,"
                    "SW_ReceiveHintEndTime) Select SW_No,SWM_No,SW_TelNo,FD_No,SW_FoodName,SW_OpenedFlag,SW_Quantity,"
                    "SW_SpareQuantity,SW_StoreDate,SW_StoreTime,SW_StoreClerkNo,SW_StoreClerk,SW_StoreRoomNo,"
                    "SW_StoreMasterID,SW_EndDate,SW_FoodImageURL,SW_InputGroupID,:bar,:bill,:clerk,:h3,:h7,:hb,:he "
                    "from StoredWine_Tmp where SW_No=:no"),
                {{QStringLiteral("bar"), r.session.barNo},
                 {QStringLiteral("bill"), bills.at(i)},
                 {QStringLiteral("clerk"), r.session.operatorName},
                 {QStringLiteral("h3"), r.hint3 ? 1 : 0},
                 {QStringLiteral("h7"), r.hint7 ? 1 : 0},
                 {QStringLiteral("hb"), r.hintBegin},
                 {QStringLiteral("he"), r.hintEnd},
                 {QStringLiteral("no"), no}},
                &e)) {
            // Kept before the rollback and the next query, either of which could replace what
            // lastFailure() gives.
            const Failure refused = Failure::saveOf(m_db.lastFailure());
            // The rollback has to come before the count: after a failed statement PostgreSQL
            // refuses further queries until the transaction is ended.
            tx.rollback();
            // Another PC confirmed the request since the check above: the
            // line's number is taken now, and nothing of ours is written.
            QSqlError ignored;
            if (m_db.scalar(QStringLiteral("Select Count(*) from StoredWine Where SW_No=:no"),
                            {{QStringLiteral("no"), no}}, &ignored)
                    .toInt()
                > 0)
                return fail(Failure::rule(QStringLiteral("已执行过存酒操作!")));
            // A count of 0 means the insert failed for some other reason, so the first error is
            // the one reported.
            return fail(refused);
        }
        // Has to follow the save loop, which sets SW_ConfirmDateTime to NULL. The bill is the one
        // just written to StoredWine, so both rows carry the same number.
        if (!m_db.exec(QStringLiteral("Update StoredWine_Tmp Set SW_ConfirmFlag=1,SW_ConfrmOperater=:op,"
                                      "SW_ConfirmStoreClerk=:staff,SW_ConfirmDateTime=:now,SW_ConfirmBillNo=:bill "
                                      "Where SW_No=:no"),
                       {{QStringLiteral("op"), r.session.operatorName},
                        {QStringLiteral("staff"), r.confirmStaffName},
                        {QStringLiteral("now"), now},
                        {QStringLiteral("bill"), bills.at(i)},
                        {QStringLiteral("no"), no}},
                       &e))
            return fail(Failure::saveOf(m_db.lastFailure()));
        Failure why;
        // Only Failed stops the deposit; with any other outcome the line goes on. A failure at one
        // line returns before the commit for all of them.
        if (notices.deposit(WeChatNotices::Line::byNo(no), true, &why) == WeChatNotices::Outcome::Failed)
            return fail(why);
    }
    QStringList added;
    for (const SubmittedLine &l : r.lines)
        added << l.wineNo;
    Failure why;
    // Recorded inside the transaction, so the deposit is not committed when its history cannot be
    // written.
    if (!LineHistory(m_db, m_clock, r.session).recordNew(QStringLiteral("存酒"), added, &why))
        return fail(why);
    if (!tx.commit(&e))
        return fail(Failure::saveOf(m_db.lastFailure()));
    out.ok = true;
    out.cardNo = r.header.cardNo;
    // last() needs a list with at least one line, which the first check of this method ensures.
    out.lastWineNo = r.lines.last().wineNo;
    out.group = group;
    return out;
}

} // namespace sw
