#pragma once
#include "app/Session.h"
#include "db/Failure.h"
#include "db/Lookup.h"
#include "storedwine/StoredWineRules.h"
#include "storedwine/VisibleCardDeposit.h"

#include <QDate>
#include <QList>
#include <QString>

namespace sw {

class Clock;
class Db;

// One line of a visible card being emptied: bottles taken now, kept on a
// new card, or exchanged for drinks billed to the room.
struct CardRetrievalLine
{
    qint64 id = 0;
    QString wineNo;
    QString foodNo, foodName;
    bool opened = false;
    int bottles = 0;
    double remainder = 0;
    QString endDate;
    qint64 price = 0; // one bottle's exchange value in the current scheme
    int kept = 0, exchanged = 0;
    int taken() const { return opened ? 0 : bottles - kept - exchanged; }
    qint64 exchangeMoney() const { return price * exchanged; }
};

// A drink the bar may give for stored wine, and what the guest chose.
struct ExchangeDrink
{
    QString no, name, inputCode;
    qint64 price = 0;
    int quantity = 0;
    QString printType, monad;
    int overMinutes = 0;
    qint64 money() const { return price * quantity; }
};

// A room a retrieval may name: occupied, settled or being cleaned.
struct RetrievalRoom
{
    QString no, state, reserveClerk, priceScheme, masterId, printLocate;
};

struct RetrievalCard
{
    QString no, oldNo, guest, phone, vipCardNo, category, storeClerk, storeRoom, note;
};

// Bottles a retrieval keeps: the new card as the continued storage screen
// accepted it, its lines, and the deposit SMS it sends.
struct ContinuedStorage
{
    VisibleCard card; // card.no: typed, or drawn by the write
    QList<VisibleLine> lines;
    SmsSettings sms;
};

// What the retrieval writes: who, where, and the bar it happens at.
struct RetrievalContext
{
    QString clerk, note;
    RetrievalRoom room; // masterId empty: no room chosen
    int callId = 0; // the room's request this carries out, marked with it
};

class VisibleRetrieval
{
public:
    VisibleRetrieval(Db &db, const Clock &clock)
        : m_db(db)
        , m_clock(clock)
    {
    }

    Lookup loadCard(const QString &cardNo, RetrievalCard *card);
    // Lines neither confiscated, retrieved nor expired on the business date.
    bool loadLines(const QString &cardNo, const QString &businessDate, QList<CardRetrievalLine> *lines);
    QList<RetrievalRoom> rooms();

    // A price scheme is a number naming a price column of the menu; one
    // whose column the menu lacks is refused (false), the prices unchanged.
    bool applyScheme(const QString &scheme, QList<CardRetrievalLine> *lines, QList<ExchangeDrink> *chosen,
                     QList<ExchangeDrink> *offered);
    // Whole numbers, halves to the even neighbour.
    static qint64 wholePrice(double price);

    static QString changeProblem(const CardRetrievalLine &line, int kept, int exchanged);
    // The drink list after adding count of a drink (a drink already there
    // gets the new count); the message when it cannot be added.
    static QString addDrink(QList<ExchangeDrink> *chosen, const ExchangeDrink *drink, int count);
    // The checks of the confirmation before anything is written, in order;
    // *focusDrinks when the drink list wants the focus.
    QString confirmProblem(const QList<CardRetrievalLine> &lines, const QList<ExchangeDrink> &chosen,
                           const QString &masterId, bool *focusDrinks);

    // The new lines of a continued storage: numbers drawn, expiry by the
    // member's extension (months -1: never).
    QList<VisibleLine> continuedLines(const QList<CardRetrievalLine> &lines, const StorageExtension &extension,
                                      const QDate &businessDate, Failure *failure);

    // Lines, card, bill lines, SMS and the continued storage's new card (its
    // number then in continued->card.no) in one transaction; a line another
    // PC retrieved meanwhile fails it whole. Nothing here touches the card
    // in the guest's hand: that is changed only after this has committed.
    bool write(const Session &session, const QString &cardNo, const RetrievalCard &card,
               const QList<CardRetrievalLine> &lines, const QList<ExchangeDrink> &chosen,
               const RetrievalContext &context, const SmsSettings &sms, Failure *failure,
               ContinuedStorage *continued = nullptr);
    static QString smsDetail(const QList<CardRetrievalLine> &lines);

private:
    Db &m_db;
    const Clock &m_clock;
};

} // namespace sw
