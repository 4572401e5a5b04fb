#pragma once
#include "db/Lookup.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace sw {

class Db;

// A drink that may be stored, with its two storage limits in days.
struct StorableDrink
{
    QString no; // FD_No
    QString name;
    QString inputCode;
    int limitDays = 0;
    int openedLimitDays = 0;
};

// The drink a code typed at the bar names: its input code, whatever the
// case, else its number. Null when none does.
const StorableDrink *drinkTyped(const QList<StorableDrink> &drinks, const QString &typed);

// Whether a deposit or a retrieval queues an SMS, and its template.
struct SmsSettings
{
    bool enabled = false;
    QString templ; // with [G], [T], [CJ]
};

struct Choice
{
    QString no;
    QString name;
};

// The guest a registration card names.
// What an unread card guest names to the operator.
inline const QString kCardGuestReadWhat = QStringLiteral("存酒登记卡");

struct CardGuest
{
    bool found = false;
    bool unread = false; // the database did not answer: neither is known
    QString name;
    QString phone;
};

// The venue's own lists every subsystem picks from: one statement each, so
// a room or a bar means the same on every screen.
class VenueLookups
{
public:
    explicit VenueLookups(Db &db)
        : m_db(db)
    {
    }

    // Rooms a bottle may come from or go to.
    QStringList rooms();
    // Bars that keep wine (PrintFoodSet.PFS_CanStoreWine=1).
    QList<Choice> bars();
    // Every storable drink, by input code.
    QList<StorableDrink> storableDrinks();
    // The staff member whose card this is: found, no such card, or the
    // database could not be read.
    Lookup clerkByCard(const QString &cardNo, QString *clerkNo, QString *clerkName);
    // A wine number a line of StoredWine already has.
    bool wineNoTaken(const QString &wineNo);
    CardGuest cardGuest(const QString &cardNo);

private:
    Db &m_db;
};

} // namespace sw
