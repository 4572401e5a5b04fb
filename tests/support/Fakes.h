#pragma once
#include "app/Session.h"
#include "base/Clock.h"

#include <QList>

namespace sw::test {

// A clock that says what the test wants.
class FixedClock : public Clock
{
public:
    explicit FixedClock(const QDateTime &now = QDateTime(QDate(2026, 12, 13), QTime(21, 5, 33)))
        : m_now(now)
    {
    }
    QDateTime now() const override { return m_now; }
    void set(const QDateTime &now) { m_now = now; }

private:
    QDateTime m_now;
};

// Operator 001 at the first bar on the fixed clock's business day, for
// services tested without the settings module.
inline Session barSession(bool lineHistory = false)
{
    Session s;
    s.operatorNo = QStringLiteral("001");
    s.operatorName = QStringLiteral("管理员");
    s.barNo = QStringLiteral("01");
    s.barName = QStringLiteral("一楼吧台");
    s.businessDate = QStringLiteral("2026-12-13");
    s.lineHistory = lineHistory;
    return s;
}

// Records the times the desk would have set the PC clock to.
class RecordingClockSetter : public ClockSetter
{
public:
    bool setLocalTime(const QDateTime &time) override
    {
        times << time;
        return true;
    }
    QList<QDateTime> times;
};

} // namespace sw::test
