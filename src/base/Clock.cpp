/*
 * Sets the system's real-time clock to a given time, returning false if the time is invalid or
 * refused.
 */
#include "base/Clock.h"

#include <ctime>

namespace sw {

bool SystemClockSetter::setLocalTime(const QDateTime &time)
{
    if (!time.isValid())
        return false;
    const qint64 ms = time.toMSecsSinceEpoch();
    timespec ts{};
    ts.tv_sec = time_t(ms / 1000);
    ts.tv_nsec = long(ms % 1000) * 1000000L;
    return clock_settime(CLOCK_REALTIME, &ts) == 0;
}

} // namespace sw
