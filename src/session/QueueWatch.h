#pragma once
#include "session/RequestQueues.h"

#include <functional>

namespace sw {

// The queue panel's tick without widgets. Each tick asks the queues one
// cheap question (their signature) and tells which list has moved since it
// was shown, so a list is reloaded only when it changed. A short glitch is
// asked again on the next ticks; a link that stays down is asked less and
// less often, so the bar PCs do not hammer a server that is away.
class QueueWatch
{
public:
    using Ask = std::function<bool(const QString &businessDate, RequestQueues::Signature *)>;
    explicit QueueWatch(Ask ask)
        : m_ask(std::move(ask))
    {
    }

    // Failed asks retried on every tick before the pauses begin.
    static constexpr int kFreeRetries = 3;
    static constexpr qint64 kFirstPauseMs = 2000;
    static constexpr qint64 kLongestPauseMs = 30000;

    // Asks, unless pausing after failures and not forced (an operator's
    // refresh always asks). nowMs: a monotonic time. Returns ok().
    bool poll(const QString &businessDate, qint64 nowMs, bool force = false);
    bool ok() const { return m_ok; }
    int failures() const { return m_failures; }
    // When the next unforced poll asks again; 0: on the next tick.
    qint64 nextAskMs() const { return m_nextAskMs; }
    const RequestQueues::Signature &latest() const { return m_latest; }

    // Whether the list showing this status must be read again: the last
    // answer failed, it was never shown so, or its queue moved since.
    bool callsMoved(int status) const { return !m_ok || key(m_latest.calls, status) != m_callsShown; }
    bool depositsMoved(int status) const { return !m_ok || key(m_latest.deposits, status) != m_depositsShown; }
    // What a list now shows; a failed read is read again next time.
    void callsShown(int status, bool loaded) { m_callsShown = loaded ? key(m_latest.calls, status) : QString(); }
    void depositsShown(int status, bool loaded)
    {
        m_depositsShown = loaded ? key(m_latest.deposits, status) : QString();
    }

private:
    QString key(const QList<qint64> &part, int status) const;

    Ask m_ask;
    RequestQueues::Signature m_latest;
    bool m_ok = false;
    int m_failures = 0;
    qint64 m_nextAskMs = 0;
    QString m_callsShown;
    QString m_depositsShown;
};

} // namespace sw
