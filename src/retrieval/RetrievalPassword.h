#pragma once
#include "app/Session.h"
#include "base/CodecKeys.h"
#include "db/Failure.h"

#include <QString>

#include <functional>

namespace sw {

class Clock;
class Db;

// The one-day password a guest must tell the bar before wine is taken from a
// card with a phone number. The plain password only ever travels in the SMS;
// the card keeps it encoded, with the business date it was issued on.
class RetrievalPassword
{
public:
    RetrievalPassword(Db &db, const Clock &clock, CodecKeys keys)
        : m_db(db)
        , m_clock(clock)
        , m_keys(std::move(keys))
    {
    }

    // Two digits from the seconds of the day and a random number:
    // |sin(seconds + random)| × 100, truncated.
    static QString pair(int secondsOfDay, int random);
    // Six digits: three pairs, each from a freshly seeded generator.
    static QString generate(int secondsOfDay);

    // Issues a password unless the card already has one of this business
    // day (the guest then uses the SMS received earlier). *sent: whether an
    // SMS went out.
    bool prepare(const QString &cardNo, const QString &phone, const QString &businessDate, bool *sent,
                 Failure *failure);
    // A new password replaces the card's and is queued to the phone, in one
    // transaction.
    bool issue(const QString &cardNo, const QString &phone, const QString &businessDate, Failure *failure);

    enum class Check { Accepted, Expired, Wrong, Failed };
    Check check(const QString &cardNo, const QString &typed, const QString &businessDate);

    // A manager's card waives the password; the waiver is logged.
    enum class Waiver { Waived, NotAllowed, Failed };
    Waiver waive(const Session &session, const QString &cardNo, const QString &managerCard, const QString &hostName,
                 Failure *failure);

    // Replaces the generator (tests).
    void setGenerator(std::function<QString()> generator) { m_generator = std::move(generator); }

private:
    Db &m_db;
    const Clock &m_clock;
    CodecKeys m_keys;
    std::function<QString()> m_generator;
};

} // namespace sw
