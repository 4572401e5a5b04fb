#pragma once
#include "base/CodecKeys.h"
#include "db/Lookup.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace sw {

class Clock;
class Db;

// A guest asks, from the page behind the slip's QR code, for bottles to be
// brought to the room they are in. The request joins the bar's queue as a
// room terminal's does, one row per line, with "自助取酒" as the caller; the
// bar hands the wine over with its own screens and checks.
//
// Only the guest may ask: the page's signed token names the card, and the
// request needs a second factor the guest has (the day's retrieval password
// where the venue asks one, otherwise the last four digits of the card's
// phone). Five wrong answers lock the card's requests for 15 minutes, and
// requests are limited per card and per address. These counts live in the
// one server process that serves the page.
class GuestRequests
{
public:
    GuestRequests(Db &db, const Clock &clock, CodecKeys keys);

    static const QString &caller(); // "自助取酒"
    static constexpr int kMaxFailures = 5;
    static constexpr int kLockMinutes = 15;
    static constexpr int kPerCardPerMinute = 5;
    static constexpr int kPerAddressPerMinute = 10;

    struct Line
    {
        qint64 id = 0;
        QString drink;
        bool opened = false;
        int bottles = 0;
        double remainder = 0;
        QDate end;
        bool expired = false; // the bar gives no expired wine back
        int most = 0; // what may be asked: the bottles, or 1 for an opened bottle
    };
    struct Sent
    {
        QString drink;
        int quantity = 0;
        QString room;
        QDateTime at;
        int state = 0; // 0 waiting, 1 brought, 2 cancelled
    };
    struct Form
    {
        bool enabled = false; // the venue's switch
        bool hasPhone = false;
        bool needsPassword = false; // otherwise the phone's last four digits
        // Visible-card mode: the bar hands a whole card over, so the guest
        // asks for the card (kWholeCard), not for lines.
        bool wholeCard = false;
        // The card may be asked for: it still holds wine to give and no
        // request of it is waiting.
        bool cardAskable = false;
        QList<Line> lines;
        QStringList rooms; // in use now
        QList<Sent> sent; // today's requests of the card
    };
    // What the page shows for a card; false when the database did not answer.
    bool form(const QString &cardNo, Form *out);
    static QString stateName(int state);

    enum class Refusal { None, Off, NoPhone, Nothing, Quantity, Room, Factor, Locked, TooMany, Failed };
    struct Outcome
    {
        Refusal refusal = Refusal::None;
        QString message; // for the guest
        int rows = 0; // request rows written
    };
    static constexpr qint64 kWholeCard = 0;
    // asked: line id → bottles (or kWholeCard → 1). Every refusal writes
    // nothing.
    Outcome submit(const QString &cardNo, const QString &room, const QMap<qint64, int> &asked, const QString &factor,
                   const QString &address);
    // Sends the day's retrieval password to the card's phone unless one went
    // out today (counted as a request for the limits).
    Outcome sendPassword(const QString &cardNo, const QString &address);

private:
    // The venue's parameters; one never set reads as empty. False when the
    // database did not answer: a page that cannot read whether the venue
    // asks for a password must not go on as if it did not.
    bool parameter(const QString &name, QString *value);
    bool enabled(bool *on);
    bool businessDate(QString *day);
    // Counts an attempt for the card and the address; a refusal when either
    // is over its limit or the card is locked.
    Outcome admit(const QString &cardNo, const QString &address);
    Lookup cardPhone(const QString &cardNo, QString *phone);

    Db &m_db;
    const Clock &m_clock;
    CodecKeys m_keys;
    QHash<QString, QList<QDateTime>> m_byCard, m_byAddress; // attempts in the last minute
    struct Failures
    {
        int count = 0;
        QDateTime lockedUntil;
    };
    QHash<QString, Failures> m_failures;
};

} // namespace sw
