#include "queries/StockDashboard.h"

#include "db/Db.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>

namespace sw {

namespace {

QList<QPair<QString, int>> mostFirst(QList<QPair<QString, int>> list, qsizetype keep)
{
    std::stable_sort(list.begin(), list.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    if (list.size() > keep)
        list.resize(keep);
    return list;
}

} // namespace

bool StockDashboard::load(const QDate &today, DashboardFigures *out, Failure *failure)
{
    *out = {};
    const Dialect &d = m_db.dialect();
    QSqlQuery q;
    const auto failed = [&] {
        *failure = Failure::readOf(QStringLiteral("存酒统计"), m_db.lastFailure());
        return false;
    };

    // The week's expiring lines: all counted off the index, the soonest
    // listed (in the index's order, so a long week reads no more rows).
    const QString week = QStringLiteral("SW.SW_EndDate>=%1 And SW.SW_EndDate<=%2 And %3")
                             .arg(d.dateParam(QStringLiteral(":first")), d.dateParam(QStringLiteral(":last")),
                                  d.storedLine(QStringLiteral("SW")));
    const Params weekDays{{QStringLiteral("first"), today.toString(Qt::ISODate)},
                          {QStringLiteral("last"), today.addDays(7).toString(Qt::ISODate)}};
    if (!m_db.openQuery(q, QStringLiteral("Select Count(*) From StoredWine SW Where ") + week, weekDays))
        return failed();
    out->expiringTotal = q.next() ? q.value(0).toInt() : 0;
    if (!m_db.openQuery(q,
                        d.firstRows(QStringLiteral("Select SW.SWM_No,SWM.SWM_GuestName,SW.SW_No,SW.SW_FoodName,"
                                                   "SW.SW_OpenedFlag,SW.SW_Quantity,SW.SW_SpareQuantity,SW.SW_EndDate "
                                                   "From StoredWine SW Left Join StoredWineMain SWM On "
                                                   "SWM.SWM_No=SW.SWM_No Where ")
                                        + week + QStringLiteral(" Order By SW.SW_EndDate,SW.SW_ID"),
                                    DashboardFigures::kExpiringListed),
                        weekDays))
        return failed();
    while (q.next()) {
        DashboardFigures::Expiring e;
        e.cardNo = q.value(QStringLiteral("SWM_No")).toString().trimmed();
        e.guest = q.value(QStringLiteral("SWM_GuestName")).toString().trimmed();
        e.wineNo = q.value(QStringLiteral("SW_No")).toString().trimmed();
        e.drink = q.value(QStringLiteral("SW_FoodName")).toString().trimmed();
        e.opened = q.value(QStringLiteral("SW_OpenedFlag")).toInt() != 0;
        e.amount = q.value(e.opened ? QStringLiteral("SW_SpareQuantity") : QStringLiteral("SW_Quantity")).toDouble();
        e.end = q.value(QStringLiteral("SW_EndDate")).toDate();
        out->expiring << e;
    }

    // Bottles still stored, per bar and per drink, in one pass over the
    // stored lines' index (the dearest statement here); opened lines count
    // as one. The names are the bars' and drinks' own, joined to the groups.
    if (!m_db.openQuery(q,
                        QStringLiteral("Select G.Bar,PFS.PFS_Name,G.Drink,FD.FD_Name,G.Bottles From (Select "
                                       "SW.SW_StorePrintSetNo Bar,SW.FD_No Drink,Sum(Case When SW.SW_OpenedFlag=0 "
                                       "Then SW.SW_Quantity Else 1 End) Bottles From StoredWine SW Where %1 Group By "
                                       "SW.SW_StorePrintSetNo,SW.FD_No) G Left Join PrintFoodSet PFS On "
                                       "PFS.PFS_No=G.Bar Left Join Food FD On FD.FD_No=G.Drink")
                            .arg(d.storedLine(QStringLiteral("SW")))))
        return failed();
    QHash<QString, int> bars, drinks;
    QHash<QString, QString> drinkNames;
    while (q.next()) {
        const QString barName = q.value(QStringLiteral("PFS_Name")).toString().trimmed();
        const QString bar = barName.isEmpty() ? q.value(QStringLiteral("Bar")).toString().trimmed() : barName;
        const QString no = q.value(QStringLiteral("Drink")).toString().trimmed();
        const int bottles = q.value(QStringLiteral("Bottles")).toInt();
        bars[bar] += bottles;
        drinks[no] += bottles;
        if (drinkNames.value(no).isEmpty())
            drinkNames.insert(no, q.value(QStringLiteral("FD_Name")).toString().trimmed());
    }
    QList<QPair<QString, int>> barList, drinkList;
    for (auto it = bars.cbegin(); it != bars.cend(); ++it)
        barList << qMakePair(it.key(), it.value());
    for (auto it = drinks.cbegin(); it != drinks.cend(); ++it)
        drinkList << qMakePair(drinkNames.value(it.key()).isEmpty() ? it.key() : drinkNames.value(it.key()),
                               it.value());
    // Equal counts keep a fixed order, by name.
    std::sort(barList.begin(), barList.end());
    std::sort(drinkList.begin(), drinkList.end());
    out->bottlesPerBar = mostFirst(barList, barList.size());
    out->bottlesPerDrink = mostFirst(drinkList, 10);

    const QDate first = today.addDays(-29);
    QHash<QDate, int> in, outOf;
    for (const auto &[column, into] :
         {qMakePair(QStringLiteral("SW_StoreDate"), &in), qMakePair(QStringLiteral("SW_ResumeDate"), &outOf)}) {
        if (!m_db.openQuery(
                q,
                QStringLiteral("Select %1,Count(*) From StoredWine Where %1>=%2 And %1<=%3 Group By %1")
                    .arg(column, d.dateParam(QStringLiteral(":first")), d.dateParam(QStringLiteral(":last"))),
                {{QStringLiteral("first"), first.toString(Qt::ISODate)},
                 {QStringLiteral("last"), today.toString(Qt::ISODate)}}))
            return failed();
        while (q.next())
            into->insert(q.value(0).toDate(), q.value(1).toInt());
    }
    for (QDate day = first; day <= today; day = day.addDays(1)) {
        out->days << day;
        out->deposits << in.value(day);
        out->retrievals << outOf.value(day);
    }
    return true;
}

bool StockDashboard::signature(const QDate &today, bool withHistory, Signature *out)
{
    // Every part is read off an index: the key's end and one day of a date
    // index each, so the question costs the same on a year's history as on
    // a week's.
    const Dialect &d = m_db.dialect();
    const QString sql
        = QStringLiteral("Select (Select Coalesce(Max(SW_ID),0) From StoredWine),"
                         "(Select Count(*) From StoredWine Where SW_ResumeDate=%1),"
                         "(Select Count(*) From StoredWine Where SW_TurnedDate=%2),"
                         "(Select Count(*) From StoredWine Where SW_CancelDateTime>=:since And "
                         "SW_CancelDateTime<:until),%3")
              .arg(d.dateParam(QStringLiteral(":resumed")), d.dateParam(QStringLiteral(":turned")),
                   withHistory ? QStringLiteral("(Select Coalesce(Max(SWHH_Seq),0) From StoredWineHistoryHead)")
                               : QStringLiteral("0"));
    const QString day = today.toString(Qt::ISODate);
    // A business day runs past midnight into the next date. Bounded on
    // both sides, the range reads as narrow to a planner without
    // statistics (a table just loaded), which then takes the index.
    QSqlQuery *q = m_db.openPrepared(sql,
                                     {{QStringLiteral("resumed"), day},
                                      {QStringLiteral("turned"), day},
                                      {QStringLiteral("since"), today.startOfDay()},
                                      {QStringLiteral("until"), today.addDays(2).startOfDay()}});
    if (!q)
        return false;
    *out = {};
    out->day = today;
    const bool ok = q->next();
    for (int i = 0; ok && i < 5; ++i)
        out->parts << q->value(i).toLongLong();
    q->finish();
    return ok;
}

} // namespace sw
