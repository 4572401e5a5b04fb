#pragma once
#include "app/Session.h"
#include "db/Failure.h"
#include "db/Lookup.h"
#include "db/RecordModel.h"
#include "storedwine/StoredWineRules.h"

#include <QString>

namespace sw {

class Clock;
class Db;

// What the bar types to find a visible card. A phone number, when typed
// last, is the whole search; an old number stands for the number.
struct VisibleCardSearch
{
    QString no, oldNo, guest, vipCardNo, phone;
    bool byPhone = false;
};

// The visible-card list: cards that still hold wine (or all of them), the
// lines of one card, finding a card by bar code or by its serial number,
// the bar rules of a retrieval without the card, and cancelling a card.
class VisibleCardList
{
public:
    explicit VisibleCardList(Db &db)
        : m_db(db)
    {
    }

    static RecordModel *newCardModel(QObject *parent);
    static RecordModel *newLineModel(QObject *parent);

    // Open cards with at least one line neither confiscated, retrieved nor
    // expired on the business date; all: every card, with its count. Only
    // those the search finds, in card-number order, a page at a time (the
    // grid asks for more as it scrolls); from: the list starts at this card.
    bool loadCards(bool all, const QString &businessDate, RecordModel *into, const VisibleCardSearch &search = {},
                   const QString &from = {});
    // How many cards the same list holds, counted up to one past the cap;
    // -1 when they cannot be counted.
    qint64 countCards(bool all, const QString &businessDate, const VisibleCardSearch &search = {});
    void setPageSize(int rows) { m_pageSize = rows; }
    void setCountCap(int cards) { m_countCap = cards; }
    int countCap() const { return m_countCap; }
    bool loadLines(const QString &cardNo, bool withRetrieved, RecordModel *into);

    // The card with this bar code.
    Lookup cardByBarcode(const QString &barcode, QString *cardNo);
    // The open card with this serial that holds wine this bar may give back.
    Lookup cardBySerial(const QString &serial, const QString &barNo, QString *cardNo);
    // Why this bar may not give back the card's wine without the card, or
    // empty: a drink kept to its own bar, or an opened bottle of another bar.
    QString barProblem(const QString &cardNo, const QString &barNo);
    // Cancels the card and every line on it, in one transaction.
    bool cancelCard(const Session &session, const Clock &clock, const QString &cardNo, Failure *failure);

    // Row colours of the lines: later rules win.
    using Tone = LineTone;
    static Tone toneOf(bool cancelled, bool retrieved, const QString &endDate, const QString &today);

private:
    // The list's tables and conditions, from "From" on, and their values:
    // the cards within bound (a key condition with %1 for the card number,
    // or empty), of which stopAfter in number order are wanted.
    // rare: what is typed of the card is found by the text index in few
    // cards, which are then read by number instead of walking the held lines.
    QString cardsFrom(bool all, bool rare, const QString &businessDate, const VisibleCardSearch &search,
                      const QString &bound, int stopAfter, QVariantMap *params) const;
    // The search on the card is one the text index finds in few cards.
    bool typedIsRare(const VisibleCardSearch &search) const;
    // The search on the cards of alias, its values named with suffix;
    // plainNo: the number already picked the cards, and is asked with LIKE
    // alone.
    QString searchConditions(const VisibleCardSearch &search, const QString &alias, const QString &suffix,
                             QVariantMap *params, bool plainNo = false) const;

    Db &m_db;
    int m_pageSize = 200;
    int m_countCap = 1000;
};

} // namespace sw
