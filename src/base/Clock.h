#pragma once
#include <QDateTime>

namespace sw {

// "Now" on this PC. Code that needs the local time takes a Clock so tests can
// fix the date without touching the machine's clock.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const { return QDateTime::currentDateTime(); }
};

// Sets this PC's clock from the database server's. The real one asks the
// system and does not care whether that worked; tests and the demo never use
// it.
class ClockSetter
{
public:
    virtual ~ClockSetter() = default;
    virtual bool setLocalTime(const QDateTime &time) = 0;
};

class SystemClockSetter : public ClockSetter
{
public:
    bool setLocalTime(const QDateTime &time) override;
};

} // namespace sw
