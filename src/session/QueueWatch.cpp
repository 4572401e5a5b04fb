/*
 * Decides at each tick whether the queues are asked again, spacing the asks out after repeated
 * failures, and builds the text keys by which a changed list is recognised.
 */
#include "session/QueueWatch.h"

#include <QStringList>

#include <algorithm>

namespace sw {

bool QueueWatch::poll(const QString &businessDate, qint64 nowMs, bool force)
{
    if (!force && nowMs < m_nextAskMs)
        return m_ok;
    m_ok = m_ask(businessDate, &m_latest);
    if (m_ok) {
        m_failures = 0;
        m_nextAskMs = 0;
        return true;
    }
    ++m_failures;
    if (m_failures <= kFreeRetries) {
        m_nextAskMs = 0;
    } else {
        // The fourth failure in a row pauses 2 s, then 4, 8 and 16 s; from the eighth on, 2000 <<
        // 4 = 32000 is capped to 30 s. The limit of 8 keeps the shift small however long the
        // failures last.
        const int doublings = std::min(m_failures - kFreeRetries - 1, 8);
        m_nextAskMs = nowMs + std::min(kFirstPauseMs << doublings, kLongestPauseMs);
    }
    return false;
}

// The values 3, 7, 6, 0 at status 1 give the business date followed by "|1|3|7|6|0".
QString QueueWatch::key(const QList<qint64> &part, int status) const
{
    QStringList k{m_latest.businessDate, QString::number(status)};
    for (qint64 v : part)
        k << QString::number(v);
    return k.join(QLatin1Char('|'));
}

} // namespace sw
