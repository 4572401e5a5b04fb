/*
 * Read-only lookups in the venue's database for rooms, bars, storable drinks, staff cards, wine
 * numbers and the guest on a card, plus a search that needs no database. The list methods return
 * an empty list when their query fails, while clerkByCard() and cardGuest() keep a failed read
 * apart from a missing row. drinkTyped() works on a list such as storableDrinks() returns.
 */
#include "storedwine/VenueLookups.h"

#include "db/ColumnSizes.h"
#include "db/Db.h"

namespace sw {

QStringList VenueLookups::rooms()
{
    QStringList rooms;
    QSqlQuery q;
    if (m_db.openQuery(q, QStringLiteral("Select R_No from Ok_Room Where R_LimitToVod=0 Order By R_No")))
        while (q.next())
            rooms << q.value(0).toString().trimmed();
    return rooms;
}

QList<Choice> VenueLookups::bars()
{
    QList<Choice> list;
    QSqlQuery q;
    if (m_db.openQuery(q,
                       QStringLiteral("Select PFS_No,PFS_Name From PrintFoodSet Where PFS_CanStoreWine=1 "
                                      "Order By PFS_No")))
        while (q.next())
            list << Choice{q.value(0).toString().trimmed(), q.value(1).toString()};
    return list;
}

// Input codes are tried over the whole list before item numbers, so for "12" a drink with input
// code 12 wins even when an earlier drink has the number 12. Codes ignore case, numbers do not.
// The result points into the given list and is valid only while that list lives unchanged.
const StorableDrink *drinkTyped(const QList<StorableDrink> &drinks, const QString &typed)
{
    const QString code = typed.trimmed();
    // Blank input must stop here, or it would match the first drink that has no input code.
    if (code.isEmpty())
        return nullptr;
    for (const StorableDrink &d : drinks)
        if (d.inputCode.trimmed().compare(code, Qt::CaseInsensitive) == 0)
            return &d;
    for (const StorableDrink &d : drinks)
        if (d.no.trimmed() == code)
            return &d;
    return nullptr;
}

// A limit that is NULL reads as 0, which by the expiry rule means the deposit day itself.
QList<StorableDrink> VenueLookups::storableDrinks()
{
    QList<StorableDrink> drinks;
    QSqlQuery q;
    if (m_db.openQuery(q,
                       QStringLiteral("select FD_InputCode,FD_Name,FD_No,FD_StoreLimitDays,FD_StoreLimitDaysOfOpened "
                                      "from Food where FD_CanStore=1 Order By FD_InputCode")))
        while (q.next())
            drinks << StorableDrink{q.value(QStringLiteral("FD_No")).toString(),
                                    q.value(QStringLiteral("FD_Name")).toString(),
                                    q.value(QStringLiteral("FD_InputCode")).toString(),
                                    q.value(QStringLiteral("FD_StoreLimitDays")).toInt(),
                                    q.value(QStringLiteral("FD_StoreLimitDaysOfOpened")).toInt()};
    return drinks;
}

// The two outputs are written only when the result is Found; otherwise they keep what the caller
// had in them.
Lookup VenueLookups::clerkByCard(const QString &cardNo, QString *clerkNo, QString *clerkName)
{
    const QString card = cardNo.trimmed();
    // A number no column holds is no staff card.
    if (card.isEmpty() || !fitsColumn(card, column::C_CardNo))
        return Lookup::NotFound;
    QSqlQuery q;
    if (!m_db.openQuery(q, QStringLiteral("Select C_No,C_Name from Clerk Where C_CardNo=:card"),
                        {{QStringLiteral("card"), card}}))
        return Lookup::Failed;
    if (!q.next())
        return Lookup::NotFound;
    *clerkNo = q.value(0).toString().trimmed();
    *clerkName = q.value(1).toString();
    return Lookup::Found;
}

bool VenueLookups::wineNoTaken(const QString &wineNo)
{
    QSqlQuery q;
    return m_db.openQuery(q, QStringLiteral("Select SW_ID from StoredWine Where SW_No=:no"),
                          {{QStringLiteral("no"), wineNo.trimmed()}})
        && q.next();
}

// With found and unread both false, the query worked and there is no such card; unread means that
// the answer is not known.
CardGuest VenueLookups::cardGuest(const QString &cardNo)
{
    CardGuest g;
    QSqlQuery q;
    const Lookup row = m_db.openRow(q,
                                    QStringLiteral("Select SWM_GuestName,SWM_TelNo From StoredWineMain Where "
                                                   "SWM_No=:no"),
                                    {{QStringLiteral("no"), cardNo}});
    g.unread = row == Lookup::Failed;
    if (row == Lookup::Found) {
        g.found = true;
        g.name = q.value(0).toString();
        g.phone = q.value(1).toString().trimmed();
    }
    return g;
}

} // namespace sw
