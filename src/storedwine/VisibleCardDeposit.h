#pragma once
#include "app/Session.h"
#include "db/Failure.h"
#include "db/Lookup.h"
#include "storedwine/StoredWineRules.h"
#include "storedwine/VenueLookups.h"

#include <QDate>
#include <QList>
#include <QString>

namespace sw {

class Clock;
class Db;

// A member as the visible-card deposit takes it over; months of extra
// storage for whole bottles, -1: they never expire.
struct VisibleMember
{
    QString id, name, phone;
    int months = 0;
};

// One line of a visible card before it is written.
struct VisibleLine
{
    QString wineNo; // drawn when the line is listed
    StorableDrink drink;
    bool opened = false;
    int bottles = 0;
    double remainder = 0;
    QDate endDate;
};

// The card as the screen's boxes give it.
struct VisibleCard
{
    QString no; // typed, or empty to draw the next "SWM_NO"
    QString guest, phone, salesPhone;
    QString vipId, vipCardNo; // vipId empty: no member
    qint64 storeType = -1; // SWT_ID; -1: none chosen
    QString staff, room, note;
    bool hint7 = false, hint3 = false;
    int hintBegin = 15, hintEnd = 16;
    // Continued storage: the card the bottles come from and the room's
    // occupancy; the new card carries no member link.
    QString oldNo, masterId;
    bool continued = false;
    QString barcode; // drawn with the number (drawNumber)
};

// Visible-card mode deposits: a new card with all its lines in one go.
class VisibleCardDeposit
{
public:
    VisibleCardDeposit(Db &db, const Clock &clock)
        : m_db(db)
        , m_clock(clock)
    {
    }

    Lookup member(const QString &vipCardNo, VisibleMember *out);
    // The contact number of the staff member who booked the room now in use.
    Lookup salesPhone(const QString &room, QString *phone);

    // The expiry the screen proposes: opened bottles the drink's opened
    // limit; whole bottles its limit and, withMembership, the member's
    // extra months (-1: 2999-12-31).
    static QDate proposedEnd(bool opened, const StorableDrink &drink, int months, const QDate &today,
                             bool withMembership);
    // The first reason a line cannot be listed, or empty.
    static QString lineProblem(const QString &drinkText, bool opened, int bottles, double remainder,
                               const QDate &endDate, const StorableDrink &drink, int months, const QDate &today);
    // The first reason the card cannot be saved, or empty.
    QString saveProblem(const VisibleCard &card, bool numberTyped, bool saved, bool staffRequired, int lineCount);
    QString nextWineNo(Failure *failure);

    // The first save writes the card, every line and the card's summary in
    // one transaction; a saved card only has its own row rewritten. The
    // card's number, empty after a failure (*error says why).
    QString save(const Session &session, VisibleCard card, const QList<VisibleLine> &lines, bool saved,
                 Failure *failure);
    // The two halves of a first save, for an operation that writes a new
    // card in its own transaction (a continued storage): the number and bar
    // code drawn before that transaction opens, as every serial is, then the
    // card, its lines and summary written inside it.
    bool drawNumber(VisibleCard *card, Failure *failure);
    bool writeNew(const Session &session, const VisibleCard &card, const QList<VisibleLine> &lines, Failure *failure);
    bool setCardId(const QString &cardNo, const QString &serial, Failure *failure);
    // The card a continued storage starts from.
    Lookup readCard(const QString &cardNo, VisibleCard *out, QString *categoryName);
    // The deposit SMS listing every line; false only on a database error.
    bool queueSms(const VisibleCard &card, const QList<VisibleLine> &lines, const SmsSettings &sms, Failure *failure);
    static QString smsDetail(const QList<VisibleLine> &lines);

private:
    Db &m_db;
    const Clock &m_clock;
};

} // namespace sw
