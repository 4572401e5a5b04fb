/*
 * Looks up the clerk of a swiped card; any result but Found goes to SayLookupFailure first and
 * then comes back as false.
 */
#include "ui/StaffSwipe.h"

#include "app/Sysset.h"
#include "storedwine/VenueLookups.h"
#include "ui/Failures.h"

namespace sw {

bool ClerkOfSwipedCard(TSysset &sys, const QString &cardNo, QString *clerkNo, QString *clerkName)
{
    const Lookup found = VenueLookups(sys.acZuVor()).clerkByCard(cardNo, clerkNo, clerkName);
    if (found != Lookup::Found)
        SayLookupFailure(sys, found, QStringLiteral("员工资料"), QStringLiteral("你的卡未经授权!"));
    return found == Lookup::Found;
}

} // namespace sw
