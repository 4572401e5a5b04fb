#pragma once
#include "app/Session.h"
#include "db/Failure.h"

#include <QDate>
#include <QString>

namespace sw {

class Clock;
class Db;

// Moving a line's expiry date. Any date is accepted, past ones too: the bar
// uses that to let a line lapse at once.
class ExpiryChange
{
public:
    ExpiryChange(Db &db, const Clock &clock)
        : m_db(db)
        , m_clock(clock)
    {
    }

    // What the authorization log records about the change.
    static QString description(const QString &guest, const QString &drink, const QString &quantityText,
                               const QString &oldDate, const QDate &newDate);

    bool setEndDate(const Session &session, qint64 lineId, const QDate &date, Failure *failure);

private:
    Db &m_db;
    const Clock &m_clock;
};

} // namespace sw
