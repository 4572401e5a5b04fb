/*
 * Keeps the ledger of drinks that staff borrow and give back, and measures borrowing against day
 * and month limits set per category. categoryUsage reads limits and net use, ExcessOf turns them
 * into the units over, and write stores a movement with the excess its caller passes in, so the
 * checks belong before it. A row's flag decides whether it counts: cancelling sets it to 0 and
 * keeps the row, while the sums take only flags above 0. Rows are tied to a month by the text
 * BorrowPeriod makes, in writing as in reading.
 */
#include "borrowing/BorrowLedger.h"

#include "app/Serials.h"
#include "base/Clock.h"
#include "db/ColumnSizes.h"
#include "db/Db.h"

#include <QDate>

namespace sw {

namespace {

// Shared by loadLedger and loadQuery, which append their own Where; the trailing blank is needed
// for that. FlagName has no case for flag 0, so it is NULL on cancelled rows.
const QString kLedgerColumns = QStringLiteral(
    "Select SWJJD_ID,SWJJD_SysDate,SWJJD_FoodName,SWJJD_Price,SWJJD_Flag,SWJJD_RoomNo,Case When SWJJD_Flag=1 then "
    "'借酒' When SWJJD_Flag=2 then '还酒' When SWJJD_Flag=3 then '上月余' end FlagName,SWJJD_Quantity_Jie,"
    "SWJJD_Quantity_Huan,SWJJD_OverQuantity,SWJJD_MonthOverQuantity,SWJJD_OverAuthClerk,SWJJD_InputDateTime,"
    "SWJJD_InputClerk,SWJJD_ModifyAuthClerk,SWJJD_ModifyDateTime,SWJJD_ModifyClerk From StoreWineJieJiuDetail ");

// The inner join leaves out staff without any borrowing right, so for both lookups they count as
// not found. The text ends in "Where " and a condition must follow.
const QString kStaffWithRights
    = QStringLiteral("Select DA.DA_ID,DA.DA_XingMing From RS_DangAn DA INNER JOIN StoreWineJieJiuRights SWJJR ON "
                     "DA.DA_ID=SWJJR.SWJJR_DangAnID Where ");

} // namespace

// The month is not padded: "2024-03-15" gives "20243" and "2024-12-01" gives "202412". These texts
// are stored in the ledger rows, so another format would no longer match rows already written, and
// sorting them as text does not give the order of time. A time after the first ten characters is
// ignored; an invalid date gives an empty text.
QString BorrowPeriod(const QString &businessDate)
{
    const QDate d = QDate::fromString(businessDate.left(10), Qt::ISODate);
    return d.isValid() ? QString::number(d.year()) + QString::number(d.month()) : QString();
}

// Units over each limit once this quantity is added. With 3 used today of 5 and 10 this month of
// 20, borrowing 4 gives 3+4-5=2 over for the day and 10+4-20=-6, so 0, for the month.
BorrowExcess ExcessOf(const CategoryUsage &usage, int quantity)
{
    // Without a limit to measure against, the whole quantity counts as over, for the day and for
    // the month.
    if (!usage.found)
        return {quantity, quantity};
    BorrowExcess e;
    e.day = usage.day + quantity - usage.dayLimit;
    e.month = usage.month + quantity - usage.monthLimit;
    if (e.day < 1)
        e.day = 0;
    if (e.month < 1)
        e.month = 0;
    return e;
}

// The keys are the column names and aliases of the Select in loadUsage; renaming one there means
// renaming it here.
RecordModel *BorrowLedger::newUsageModel(QObject *parent)
{
    return new RecordModel({{QStringLiteral("SWJJLB_Name"), QStringLiteral("存酒类别")},
                            {QStringLiteral("JieJiu_Day"), QStringLiteral("日累计")},
                            {QStringLiteral("SWJJR_DayQuantity"), QStringLiteral("日限数")},
                            {QStringLiteral("JieJiu_Month"), QStringLiteral("月累计")},
                            {QStringLiteral("SWJJR_MonthQuantity"), QStringLiteral("当月限")}},
                           parent);
}

// The keys match names in kLedgerColumns. The three cancellation columns are filled by cancel, so
// they matter only where cancelled rows are listed.
RecordModel *BorrowLedger::newLedgerModel(QObject *parent, bool withCancellation)
{
    QList<RecordModel::Column> columns{{QStringLiteral("SWJJD_SysDate"), QStringLiteral("日期")},
                                       {QStringLiteral("SWJJD_FoodName"), QStringLiteral("酒水")},
                                       {QStringLiteral("SWJJD_Price"), QStringLiteral("单价")},
                                       {QStringLiteral("FlagName"), QStringLiteral("方向")},
                                       {QStringLiteral("SWJJD_Quantity_Jie"), QStringLiteral("借")},
                                       {QStringLiteral("SWJJD_Quantity_Huan"), QStringLiteral("还")},
                                       {QStringLiteral("SWJJD_OverQuantity"), QStringLiteral("日超借")},
                                       {QStringLiteral("SWJJD_MonthOverQuantity"), QStringLiteral("月超借")},
                                       {QStringLiteral("SWJJD_OverAuthClerk"), QStringLiteral("超限授权")},
                                       {QStringLiteral("SWJJD_InputDateTime"), QStringLiteral("时间")},
                                       {QStringLiteral("SWJJD_InputClerk"), QStringLiteral("操作员")}};
    if (withCancellation)
        columns << RecordModel::Column{QStringLiteral("SWJJD_ModifyAuthClerk"), QStringLiteral("取消授权")}
                << RecordModel::Column{QStringLiteral("SWJJD_ModifyDateTime"), QStringLiteral("取消时间")}
                << RecordModel::Column{QStringLiteral("SWJJD_ModifyClerk"), QStringLiteral("取消操作")};
    return new RecordModel(columns, parent);
}

Lookup BorrowLedger::staffByCard(const QString &cardNo, QString *staffId, QString *name)
{
    const QString card = cardNo.trimmed();
    // A blank card or one too long for the column cannot match, so the database is not asked. The
    // two outputs are written only when a row is found.
    if (card.isEmpty() || !fitsColumn(card, column::C_CardNo))
        return Lookup::NotFound;
    QSqlQuery q;
    const Lookup found
        = m_db.openRow(q, kStaffWithRights + QStringLiteral("DA.DA_CardID=:card"), {{QStringLiteral("card"), card}});
    if (found == Lookup::Found) {
        *staffId = q.value(0).toString().trimmed();
        *name = q.value(1).toString();
    }
    return found;
}

Lookup BorrowLedger::staffById(const QString &staffId, QString *name)
{
    if (staffId.isEmpty())
        return Lookup::NotFound;
    QSqlQuery q;
    const Lookup found
        = m_db.openRow(q, kStaffWithRights + QStringLiteral("DA.DA_ID=:id"), {{QStringLiteral("id"), staffId}});
    if (found == Lookup::Found)
        *name = q.value(1).toString();
    return found;
}

// Rooms booked in the staff member's name for that business day. The list is empty when there are
// none, when staffId is empty and when the query fails.
QStringList BorrowLedger::bookedRooms(const QString &staffId, const QString &businessDate)
{
    QStringList rooms;
    QSqlQuery q;
    if (!staffId.isEmpty()
        && m_db.openQuery(q,
                          QStringLiteral("Select MT.R_No from Ok_Room R INNER JOIN Master MT ON R.R_No=MT.R_No "
                                         "Where R.R_LimitToVod=0 And MT.MT_State IN ('I','S','L') "
                                         "And MT.MT_ReserveClerkNo=:staff And MT.MT_Date=:day Order By MT.R_No"),
                          {{QStringLiteral("staff"), staffId}, {QStringLiteral("day"), businessDate}}))
        while (q.next())
            rooms << q.value(0).toString().trimmed();
    return rooms;
}

// Unlike bookedRooms this has no date condition: the state and the cancel flag alone decide
// whether a record of the room counts.
Lookup BorrowLedger::occupancyOf(const QString &roomNo, QString *masterId)
{
    return m_db.lookup(masterId,
                       QStringLiteral("Select MT_ID From Master Where R_No=:room And MT_State IN ('I','S','L') And "
                                      "MT_CancelCheckOutFlag=0"),
                       {{QStringLiteral("room"), roomNo}});
}

QList<BorrowableItem> BorrowLedger::items()
{
    QList<BorrowableItem> items;
    QSqlQuery q;
    if (m_db.openQuery(q,
                       QStringLiteral("Select FD.FD_Name,FD.FD_InputCode,FD.FD_No,FD.FD_JieJiuJia From "
                                      "StoreWineJieJiuSetDetail JJSD INNER JOIN Food FD ON "
                                      "JJSD.SWJJSD_FoodNo=FD.FD_No Order By FD.FD_InputCode")))
        while (q.next()) {
            // Trimmed before it is compared and stored, so blanks that pad the column do not get
            // into the number used in later queries.
            const QString no = q.value(QStringLiteral("FD_No")).toString().trimmed();
            // An item of two categories is one choice.
            if (std::any_of(items.cbegin(), items.cend(), [&](const BorrowableItem &i) { return i.no == no; }))
                continue;
            items << BorrowableItem{no, q.value(QStringLiteral("FD_Name")).toString(),
                                    q.value(QStringLiteral("FD_InputCode")).toString(),
                                    q.value(QStringLiteral("FD_JieJiuJia")).toDouble()};
        }
    return items;
}

// Gives 0 for an unknown item as well as for a price that is NULL. The error is not passed on, so
// write reads the price itself, where a failed query has to stop the booking.
double BorrowLedger::price(const QString &foodNo)
{
    QSqlError e;
    return m_db
        .scalar(QStringLiteral("Select FD_JieJiuJia From Food Where FD_No=:no"), {{QStringLiteral("no"), foodNo}}, &e)
        .toDouble();
}

// One row for each right the staff member holds in a category of this item; the inner joins leave
// no rows when there is no such right. The sums are joined with LEFT JOIN, so a category without
// movements stays in and COALESCE makes its use 0.
QList<CategoryUsage> BorrowLedger::categoryUsages(const QString &staffId, const QString &foodNo,
                                                  const QString &businessDate)
{
    QList<CategoryUsage> rows;
    // Net units per category the item belongs to: a ledger row counts in
    // every category of its item.
    auto sum = [](const char *alias, const char *where) {
        // Borrowing 5 and giving back 2 leaves 3 used. write fills only one of the two quantity
        // columns, so the other must read as 0: were it NULL, the difference would be NULL and Sum
        // would pass over the row. %1 names the subquery, %2 is its day or month condition.
        return QStringLiteral("LEFT JOIN (Select L.SWJJLB_ID,Sum(D.SWJJD_Quantity_Jie-D.SWJJD_Quantity_Huan) Used "
                              "From StoreWineJieJiuLeiBie L INNER JOIN StoreWineJieJiuSetDetail S ON "
                              "L.SWJJLB_ID=S.SWJJLB_ID INNER JOIN StoreWineJieJiuDetail D ON "
                              "S.SWJJSD_FoodNo=D.SWJJD_FoodNo Where %2 And D.SWJJD_Flag>0 And "
                              "D.SWJJD_DangAnID=:staff Group By L.SWJJLB_ID) %1 ON JJLB.SWJJLB_ID=%1.SWJJLB_ID ")
            .arg(QLatin1String(alias), QLatin1String(where));
    };
    QSqlQuery q;
    if (!m_db.openQuery(
            q,
            QStringLiteral("Select FD.FD_JieJiuJia,JJR.SWJJR_DayQuantity,JJR.SWJJR_MonthQuantity,"
                           "COALESCE(JRJJ.Used,0) JieJiu_Day,COALESCE(BYJJ.Used,0) JieJiu_Month "
                           "From StoreWineJieJiuLeiBie JJLB INNER JOIN StoreWineJieJiuSetDetail JJSD ON "
                           "JJLB.SWJJLB_ID=JJSD.SWJJLB_ID INNER JOIN Food FD ON JJSD.SWJJSD_FoodNo=FD.FD_No "
                           "INNER JOIN StoreWineJieJiuRights JJR ON JJLB.SWJJLB_ID=JJR.SWJJLB_ID ")
                + sum("JRJJ", "D.SWJJD_SysDate=:day") + sum("BYJJ", "D.SWJJD_ZhangQi=:period")
                + QStringLiteral("Where JJSD.SWJJSD_FoodNo=:food And JJR.SWJJR_DangAnID=:staff "
                                 "Order By JJLB.SWJJLB_ID,JJR.SWJJR_ID"),
            {{QStringLiteral("staff"), staffId},
             {QStringLiteral("day"), businessDate},
             {QStringLiteral("period"), BorrowPeriod(businessDate)},
             {QStringLiteral("food"), foodNo}}))
        return rows;
    // The first field marks the entry as found, which is what ExcessOf tests before it uses the
    // limits.
    while (q.next())
        rows << CategoryUsage{true,
                              q.value(QStringLiteral("FD_JieJiuJia")).toDouble(),
                              q.value(QStringLiteral("SWJJR_DayQuantity")).toInt(),
                              q.value(QStringLiteral("SWJJR_MonthQuantity")).toInt(),
                              q.value(QStringLiteral("JieJiu_Day")).toInt(),
                              q.value(QStringLiteral("JieJiu_Month")).toInt()};
    return rows;
}

// For an item in several categories the one with the lowest category ID decides, by the order of
// the query. The empty case is caught because first() must not be called on an empty list.
CategoryUsage BorrowLedger::categoryUsage(const QString &staffId, const QString &foodNo, const QString &businessDate)
{
    const QList<CategoryUsage> rows = categoryUsages(staffId, foodNo, businessDate);
    return rows.isEmpty() ? CategoryUsage{} : rows.first();
}

// Any matching right counts, even one whose limits are 0, as the limits are not read here. No
// value from the query converts to 0 and so means no right.
bool BorrowLedger::hasRightFor(const QString &staffId, const QString &foodNo)
{
    QSqlError e;
    return m_db.scalar(QStringLiteral("Select Count(JJR.SWJJR_ID) From StoreWineJieJiuRights JJR INNER JOIN "
                                      "StoreWineJieJiuLeiBie JJLB ON JJR.SWJJLB_ID=JJLB.SWJJLB_ID INNER JOIN "
                                      "StoreWineJieJiuSetDetail JJSD ON JJLB.SWJJLB_ID=JJSD.SWJJLB_ID "
                                      "Where JJSD.SWJJSD_FoodNo=:food And JJR.SWJJR_DangAnID=:staff"),
                       {{QStringLiteral("food"), foodNo}, {QStringLiteral("staff"), staffId}}, &e)
               .toInt()
        > 0;
}

// Lists one row per right of the staff member. The left joins keep a right in the list when there
// is no movement in the day or month, and COALESCE shows 0 for it.
bool BorrowLedger::loadUsage(const QString &staffId, const QString &businessDate, RecordModel *into)
{
    auto sum = [](const char *alias, const char *where) {
        return QStringLiteral("LEFT JOIN (Select SWJJD_DangAnID,Sum(SWJJD_Quantity_Jie-SWJJD_Quantity_Huan) Used "
                              "From StoreWineJieJiuDetail Where %2 And SWJJD_Flag>0 And SWJJD_DangAnID=:staff "
                              "Group By SWJJD_DangAnID) %1 ON JJR.SWJJR_DangAnID=%1.SWJJD_DangAnID ")
            .arg(QLatin1String(alias), QLatin1String(where));
    };
    return m_db.load(into,
                     QStringLiteral("Select JJLB.SWJJLB_Name,JJR.SWJJR_DayQuantity,JJR.SWJJR_MonthQuantity,"
                                    "COALESCE(JRJJ.Used,0) JieJiu_Day,COALESCE(BYJJ.Used,0) JieJiu_Month From "
                                    "StoreWineJieJiuLeiBie JJLB INNER JOIN StoreWineJieJiuRights JJR ON "
                                    "JJLB.SWJJLB_ID=JJR.SWJJLB_ID ")
                         + sum("JRJJ", "SWJJD_SysDate=:day") + sum("BYJJ", "SWJJD_ZhangQi=:period")
                         + QStringLiteral("Where JJR.SWJJR_DangAnID=:staff Order By JJR.SWJJR_ID"),
                     {{QStringLiteral("staff"), staffId},
                      {QStringLiteral("day"), businessDate},
                      {QStringLiteral("period"), BorrowPeriod(businessDate)}});
}

// The period must be a text as BorrowPeriod makes it. Cancelled rows are left out, rows brought
// forward stay in.
bool BorrowLedger::loadLedger(const QString &staffId, const QString &period, RecordModel *into)
{
    return m_db.load(into,
                     kLedgerColumns
                         + QStringLiteral("Where SWJJD_Flag>0 And SWJJD_DangAnID=:staff And SWJJD_ZhangQi=:period "
                                          "Order By SWJJD_ID"),
                     {{QStringLiteral("staff"), staffId}, {QStringLiteral("period"), period}});
}

bool BorrowLedger::loadQuery(const QString &staffId, const QString &period, Direction direction, RecordModel *into)
{
    QString flag;
    switch (direction) {
    case Direction::All:
        flag = QStringLiteral("SWJJD_Flag>0");
        break;
    case Direction::Borrow:
        flag = QStringLiteral("SWJJD_Flag=1");
        break;
    case Direction::Return:
        // Balances brought forward, flag 3, are listed with the returns. The brackets are needed
        // because And binds tighter than Or: without them flag 2 rows of every period and flag 3
        // rows of every staff member would come in.
        flag = QStringLiteral("(SWJJD_Flag=2 Or SWJJD_Flag=3)");
        break;
    case Direction::Cancelled:
        flag = QStringLiteral("SWJJD_Flag=0");
        break;
    }
    return m_db.load(into,
                     kLedgerColumns
                         + QStringLiteral("Where SWJJD_DangAnID=:staff And %1 And SWJJD_ZhangQi=:period "
                                          "Order By SWJJD_ID")
                               .arg(flag),
                     {{QStringLiteral("staff"), staffId}, {QStringLiteral("period"), period}});
}

bool BorrowLedger::borrow(const Movement &m, qint64 *slipNo, Failure *failure)
{
    return write(m, true, slipNo, failure);
}

bool BorrowLedger::giveBack(const Movement &m, qint64 *slipNo, Failure *failure)
{
    return write(m, false, slipNo, failure);
}

// The first problem met is returned, and one without text means the borrowing may go on. The
// checks on the input come first, so the database is asked only when they pass. Going over a limit
// is no problem here: the excess and its authorizer travel in the Movement instead.
BorrowLedger::Problem BorrowLedger::borrowProblem(const QString &staffId, const QString &foodNo, int quantity,
                                                  const QString &roomNo)
{
    if (foodNo.isEmpty())
        return {QStringLiteral("请先选择借酒的酒水名称!"), Problem::Focus::Item};
    if (quantity <= 0)
        return {QStringLiteral("借酒数量必须大于0!"), Problem::Focus::Quantity};
    if (roomNo.isEmpty())
        return {QStringLiteral("请选择借酒房台!")};
    if (!hasRightFor(staffId, foodNo))
        return {QStringLiteral("无该酒水项目的借酒权限设置!")};
    return {};
}

// No right is asked for, so someone whose right has since been removed can still give drinks back.
BorrowLedger::Problem BorrowLedger::returnProblem(const QString &staffId, const QString &foodNo, int quantity)
{
    if (foodNo.isEmpty())
        return {QStringLiteral("请先选择还酒的酒水名称!"), Problem::Focus::Item};
    if (quantity <= 0)
        return {QStringLiteral("还酒数量必须大于0!"), Problem::Focus::Quantity};
    // Nobody to book the return on: the ledger would get a row of no one.
    if (staffId.isEmpty())
        return {QStringLiteral("请先刷还酒员工的卡!")};
    return {};
}

// Common path of borrow and giveBack. slipNo is 0 until the row is stored, so a failure never
// leaves a usable number behind, and each false return goes with a reason in failure. The excess
// is stored as it was passed in, not worked out again.
bool BorrowLedger::write(const Movement &m, bool isBorrow, qint64 *slipNo, Failure *failure)
{
    *slipNo = 0;
    if (m.staffId.isEmpty()) {
        *failure
            = Failure::rule(isBorrow ? QStringLiteral("请先刷借酒员工的卡!") : QStringLiteral("请先刷还酒员工的卡!"));
        return false;
    }
    // Borrowing and giving back draw on different serial names, so the slips of each are numbered
    // apart.
    const QString type = isBorrow ? QStringLiteral("SWJJD_ID_JIE") : QStringLiteral("SWJJD_ID_Huan");
    const qint64 slip = NextSerial(m_db, type, failure);
    if (slip <= 0)
        return false;
    // With the business date in its name this serial belongs to one day, for instance
    // SWJJD_ID_JIE2024-03-15. It is stored as the BillNo, next to the running number in the
    // BillID.
    const qint64 ofDay = NextSerial(m_db, type + m.session.businessDate, failure);
    if (ofDay <= 0)
        return false;
    QSqlError e;
    const QVariant price = m_db.scalar(QStringLiteral("Select FD_JieJiuJia From Food Where FD_No=:no"),
                                       {{QStringLiteral("no"), m.foodNo}}, &e);
    // Only a failed query stops here. An item that is not found or has no price is booked at 0.
    if (e.type() != QSqlError::NoError) {
        *failure = Failure::saveOf(m_db.lastFailure());
        return false;
    }
    // The server's time is preferred so that all stations stamp rows by one clock. A failure is
    // not fatal: an invalid time is replaced by the local clock below.
    const QDateTime now = m_db.serverNow(&e);
    // Name and price are copied into the row, and the ledger lists show these copies, so later
    // changes to the menu do not alter what was booked.
    Params row{{QStringLiteral("SWJJD_SysDate"), m.session.businessDate},
               {QStringLiteral("SWJJD_ZhangQi"), BorrowPeriod(m.session.businessDate)},
               {QStringLiteral("SWJJD_DangAnID"), m.staffId},
               {QStringLiteral("SWJJD_FoodNo"), m.foodNo},
               {QStringLiteral("SWJJD_FoodName"), m.foodName},
               {QStringLiteral("SWJJD_Price"), price.toDouble()},
               {QStringLiteral("SWJJD_Flag"), isBorrow ? int(Borrowed) : int(Returned)},
               {QStringLiteral("SWJJD_OverAuthClerk"), EmptyText(m.overAuthorizer)},
               {QStringLiteral("SWJJD_InputDateTime"), now.isValid() ? QVariant(now) : QVariant(m_clock.now())},
               {QStringLiteral("SWJJD_InputClerk"), m.session.operatorName},
               {QStringLiteral("SWJJD_PrinterSetNo"), m.session.barNo}};
    // Each direction has its own quantity, BillID and BillNo columns; the sums subtract the
    // returned quantity from the borrowed one. Room, excess and the authorizer for a missing card
    // are stored for borrowing only.
    if (isBorrow) {
        row.insert(QStringLiteral("SWJJD_RoomNo"), m.roomNo);
        row.insert(QStringLiteral("SWJJD_Quantity_Jie"), m.quantity);
        // ExcessOf already stops at 0, but a Movement can be filled in any way, and a negative
        // excess must not reach the ledger.
        row.insert(QStringLiteral("SWJJD_OverQuantity"), qMax(0, m.excess.day));
        row.insert(QStringLiteral("SWJJD_MonthOverQuantity"), qMax(0, m.excess.month));
        row.insert(QStringLiteral("SWJJD_NoCardAuthClerk"), EmptyText(m.noCardAuthorizer));
        row.insert(QStringLiteral("SWJJD_JieJiuBillID"), slip);
        row.insert(QStringLiteral("SWJJD_JieJiuBillNo"), ofDay);
    } else {
        row.insert(QStringLiteral("SWJJD_Quantity_Huan"), m.quantity);
        row.insert(QStringLiteral("SWJJD_HuanJiuBillID"), slip);
        row.insert(QStringLiteral("SWJJD_HuanJiuBillNo"), ofDay);
    }
    if (!m_db.insertRow(QStringLiteral("StoreWineJieJiuDetail"), row, &e)) {
        *failure = Failure::saveOf(m_db.lastFailure());
        return false;
    }
    *slipNo = slip;
    return true;
}

// The row stays, with who cancelled it, who authorized that and when. The flag is tested in the
// Update itself, so of two attempts on the same row only the first changes it.
bool BorrowLedger::cancel(const Session &session, qint64 rowId, const QString &authorizer, Failure *failure)
{
    QSqlError e;
    const QDateTime now = m_db.serverNow(&e);
    // Rows brought forward belong to the month's closing, never to the bar.
    const int changed = m_db.execCount(
        QStringLiteral("Update StoreWineJieJiuDetail Set SWJJD_Flag=0,SWJJD_ModifyAuthClerk=:auth,"
                       "SWJJD_ModifyDateTime=:now,SWJJD_ModifyClerk=:clerk Where SWJJD_ID=:id And SWJJD_Flag IN (1,2)"),
        {{QStringLiteral("auth"), authorizer},
         {QStringLiteral("now"), now.isValid() ? QVariant(now) : QVariant(m_clock.now())},
         {QStringLiteral("clerk"), session.operatorName},
         {QStringLiteral("id"), rowId}},
        &e);
    // A negative count means that the statement failed, which is reported as a save failure and
    // not as a broken rule.
    if (changed < 0) {
        *failure = Failure::saveOf(m_db.lastFailure());
        return false;
    }
    // Nothing matched: the row is already cancelled, was brought forward from the month before, or
    // does not exist.
    if (changed == 0) {
        *failure = Failure::rule(QStringLiteral("该记录已取消或不能取消!"));
        return false;
    }
    return true;
}

} // namespace sw
