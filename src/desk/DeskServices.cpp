/*
 * Hands the services the connections, clock, keys and parameters that the settings module holds,
 * all in one member initialiser list.
 */
#include "desk/DeskServices.h"

#include "app/Sysset.h"

namespace sw {

// The two card services differ only in their second connection: venueCards gets acZuVor twice,
// chainCards gets acCenterDB there, and storedWineCards() picks one by vipWithCenter. The list
// keeps the header's order, the one C++ initialises members in.
DeskServices::DeskServices(TSysset &sys)
    : pickers(sys)
    , login(sys)
    , queues(sys.acZuVor())
    , reminders(sys.acZuVor(), sys.clock())
    , lookups(sys.acZuVor())
    , cardRegister(sys.acZuVor(), sys.clock())
    , visibleCards(sys.acZuVor())
    , deposit(sys.acZuVor(), sys.clock())
    , confirmation(sys.acZuVor(), sys.clock())
    , types(sys.acZuVor())
    , venueCards(sys.acZuVor(), sys.acZuVor(), sys.conf().keys.cardKey)
    , chainCards(sys.acZuVor(), sys.acCenterDB(), sys.conf().keys.cardKey)
    , chain(sys.acCenterDB(), sys.conf().keys)
    , transfers(sys.acZuVor(), sys.acCenterDB(), sys.clock(), sys.params)
    , visibleDeposit(sys.acZuVor(), sys.clock())
    , retrieval(sys.acZuVor(), sys.clock())
    , visibleRetrieval(sys.acZuVor(), sys.clock())
    , confiscation(sys.acZuVor(), sys.clock())
    , expiry(sys.acZuVor(), sys.clock())
    , password(sys.acZuVor(), sys.clock(), sys.conf().keys)
    , cardViews(sys.acZuVor())
    , history(sys.acZuVor())
    , borrowLedger(sys.acZuVor(), sys.clock())
    , borrowCategories(sys.acZuVor())
    , borrowRights(sys.acZuVor())
    , detailQuery(sys.acZuVor())
    , totals(sys.acZuVor())
    , dashboard(sys.acZuVor())
{
}

} // namespace sw
