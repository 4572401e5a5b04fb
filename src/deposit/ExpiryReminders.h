#pragma once
#include <QDate>
#include <QString>

namespace sw {

class Clock;
class Db;

// Reminders a guest asked for, 7 or 3 days before a line expires: one SMS
// per line and reminder, in the guest's hour window, from the venue's own
// template (row "16" of MobileMsgSet; its flag switches the reminders on).
// A table of what was queued makes a reminder go out once, however often
// and on however many PCs this runs.
class ExpiryReminders
{
public:
    static inline const QString kTemplateNo = QStringLiteral("16");

    struct Outcome
    {
        bool ok = true;
        bool enabled = false;
        int queued = 0;
        int alreadyQueued = 0; // by an earlier run or another PC
        QString error;
    };

    ExpiryReminders(Db &db, const Clock &clock)
        : m_db(db)
        , m_clock(clock)
    {
    }

    // Queues what is due on the given business date.
    Outcome run(const QDate &today);

    // The days before expiry whose reminder is due when daysLeft remain (0 or
    // 7/3): the 7-day one from 7 down to 4 days, or down to the last day
    // when the guest asked for no 3-day one; the 3-day one from 3 to 0.
    static int dueReminder(int daysLeft, bool want7, bool want3, bool sent7, bool sent3);
    // "[G]" guest, "[CJ]" what is stored, "[D]" days left, "[E]" the expiry
    // date; each replaced once.
    static QString fill(const QString &templ, const QString &guest, const QString &wine, int daysLeft,
                        const QDate &endDate);
    // The window as the SMS sender reads it, "15:00"/"17:00"; empty (any
    // time) unless 0 <= begin < end <= 24.
    static bool window(int beginHour, int endHour, QString *begin, QString *end);

private:
    Db &m_db;
    const Clock &m_clock;
};

} // namespace sw
