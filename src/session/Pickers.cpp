/*
 * Gives staff and items the venue connection, and members the whole TSysset.
 */
#include "session/Pickers.h"

#include "app/Sysset.h"

namespace sw {

Pickers::Pickers(TSysset &sys)
    : staff(sys.acZuVor())
    , items(sys.acZuVor())
    , members(sys)
{
}

} // namespace sw
