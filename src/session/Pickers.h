#pragma once
#include "session/MemberLookup.h"
#include "session/StaffDirectory.h"
#include "storedwine/StorableItems.h"

namespace sw {

class TSysset;

// What the session's pickers read: the staff, the drinks a guest may store,
// the members. Built once with the desk's other services and handed to each
// screen that opens a picker.
struct Pickers
{
    explicit Pickers(TSysset &sys);

    StaffDirectory staff;
    StorableItems items;
    MemberLookup members;
};

} // namespace sw
