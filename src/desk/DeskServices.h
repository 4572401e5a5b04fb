#pragma once
#include "borrowing/BorrowLedger.h"
#include "borrowing/BorrowSettings.h"
#include "deposit/DepositConfirmation.h"
#include "deposit/DepositService.h"
#include "deposit/ExpiryReminders.h"
#include "deposit/StoreWineTypes.h"
#include "deposit/StoredWineCards.h"
#include "desk/CardRegister.h"
#include "desk/VisibleCardList.h"
#include "queries/StockDashboard.h"
#include "queries/StoredWineDetailQuery.h"
#include "queries/StoredWineTotals.h"
#include "retrieval/CardViews.h"
#include "retrieval/Confiscation.h"
#include "retrieval/ExpiryChange.h"
#include "retrieval/RetrievalPassword.h"
#include "retrieval/RetrievalService.h"
#include "retrieval/VisibleRetrieval.h"
#include "session/LoginService.h"
#include "session/Pickers.h"
#include "session/RequestQueues.h"
#include "storedwine/ChainBranches.h"
#include "storedwine/ChainTransfers.h"
#include "storedwine/LineHistory.h"
#include "storedwine/VenueLookups.h"
#include "storedwine/VisibleCardDeposit.h"

#include "app/VenueParameters.h"

namespace sw {

class TSysset;

// The services the desk's screens show, built once at start-up from the
// settings module's connections, clock and keys. Each screen is handed the ones it uses and
// never builds its own, so that a test can hand it services on a database
// of its own. None keeps anything between calls but its settings, and the
// queues what they printed.
struct DeskServices
{
    explicit DeskServices(TSysset &sys);

    Pickers pickers;
    LoginService login;
    RequestQueues queues; // remembers the slips printed and not yet marked
    ExpiryReminders reminders;
    VenueLookups lookups;
    CardRegister cardRegister;
    VisibleCardList visibleCards;
    DepositService deposit;
    DepositConfirmation confirmation;
    StoreWineTypes types;
    // A card's member, on the venue or on the chain's member centre.
    StoredWineCards venueCards, chainCards;
    // The member's wine at the chain's other branches, read on the member centre.
    ChainBranches chain;
    // Bottles sent to and received from the chain's other branches.
    ChainTransfers transfers;
    StoredWineCards &storedWineCards(const VenueParameters &venue)
    {
        return venue.vipWithCenter ? chainCards : venueCards;
    }
    VisibleCardDeposit visibleDeposit;
    RetrievalService retrieval;
    VisibleRetrieval visibleRetrieval;
    Confiscation confiscation;
    ExpiryChange expiry;
    RetrievalPassword password;
    CardViews cardViews;
    LineHistoryReader history;
    BorrowLedger borrowLedger;
    BorrowCategories borrowCategories;
    BorrowRights borrowRights;
    StoredWineDetailQuery detailQuery;
    StoredWineTotals totals;
    StockDashboard dashboard;
};

} // namespace sw
