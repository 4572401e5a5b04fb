#pragma once
#include <QString>

namespace sw {

// The twelve operator rights, SWO_Right01 … SWO_Right12.
struct OperatorRights
{
    bool canStoreRetrieve = false;
    bool canRetrieve = false;
    bool canConfiscate = false;
    bool canViewTotals = false;
    bool canViewDetail = false;
    bool right06 = false;
    bool canCancelStoredWine = false;
    bool canChangeExpiry = false;
    bool canSetBorrowItems = false;
    bool canSetBorrowRights = false;
    bool canManageBorrowing = false;
    bool canQueryBorrowing = false;

    bool *byIndex(int i); // 1 … 12
};

// What a service needs to know of the desk it works for: who is logged in,
// at which bar, on which business day. Taken fresh for each operation, so a
// re-login or a new business date is never missed.
struct Session
{
    QString operatorNo;
    QString operatorName;
    QString barNo;
    QString barName;
    QString businessDate; // yyyy-MM-dd
    OperatorRights rights;
    int storeWineMode = 0; // 0: registration cards, else visible cards
    bool lineHistory = false; // every movement of a line goes to the chained history
};

} // namespace sw
