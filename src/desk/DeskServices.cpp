#include "desk/DeskServices.h"

namespace sw {

DeskServices::DeskServices(Db &db, const Clock &clock, const CodecKeys &keys)
    : lookups(db)
    , cardRegister(db, clock)
    , visibleCards(db)
    , deposit(db, clock)
    , confirmation(db, clock)
    , types(db)
    , visibleDeposit(db, clock)
    , retrieval(db, clock)
    , visibleRetrieval(db, clock)
    , confiscation(db, clock)
    , expiry(db, clock)
    , password(db, clock, keys)
    , cardViews(db)
    , borrowLedger(db, clock)
    , borrowCategories(db)
    , borrowRights(db)
    , detailQuery(db)
    , totals(db)
    , dashboard(db)
{
}

} // namespace sw
