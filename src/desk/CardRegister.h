#pragma once
#include "app/Session.h"
#include "db/Failure.h"
#include "db/Lookup.h"
#include "db/RecordModel.h"
#include "deposit/DepositService.h"

#include <QDate>

#include <functional>

namespace sw {

class Clock;
class Db;

// The register-mode desk's two lists: the open registration cards, and the
// bottle lines of one card.
class CardRegister
{
public:
    CardRegister(Db &db, const Clock &clock)
        : m_db(db)
        , m_clock(clock)
    {
    }

    static RecordModel *newCardModel(QObject *parent);
    static RecordModel *newLineModel(QObject *parent);

    // The search boxes: each filled box must appear in its column.
    struct CardFilter
    {
        QString cardNo, guest, vipCardNo, phone;
    };
    // Cards not written off whose category exists and that match the
    // filter, in card-number order, a page at a time: the grid asks for the
    // next page as it scrolls, so the list costs what it shows, not the
    // venue's years of cards. from: the list starts at this card (a swiped
    // card beyond the first page); empty: at the first.
    bool loadCards(RecordModel *into, const CardFilter &filter = {}, const QString &from = {});
    // How many cards the filter finds, counted up to one past the cap (a
    // count of every card would cost what the venue's history costs); -1
    // when they cannot be counted.
    qint64 countCards(const CardFilter &filter = {});
    void setPageSize(int rows) { m_pageSize = rows; }
    void setCountCap(int cards) { m_countCap = cards; }
    int countCap() const { return m_countCap; }

    struct LineFilter
    {
        bool showRetrieved = false;
        int retrievedDays = 7; // retrieved lines shown from this many days back
        bool showExpired = false;
        QString businessDate;
    };
    bool loadLines(const QString &cardNo, const LineFilter &filter, RecordModel *into);

    // A card with no line at all may be deleted; false when it has lines or
    // the check fails.
    enum class Deletion { Deleted, HasLines, Failed };
    Deletion deleteCard(const QString &cardNo);

    // The card a physical card is bound to.
    Lookup cardOfStoreCard(const QString &storeCardId, QString *cardNo);

    // Cancels a stored line with its retrieval notice and SMS, in one
    // transaction.
    bool cancelLine(const Session &session, qint64 lineId, const SmsSettings &sms, const QString &spareMonad,
                    Failure *failure);

    // Writes a card off: every line not yet taken is taken (one output
    // group), with notices and SMS, and the card leaves the list; all in one
    // transaction. lines: how many were taken; the last one's id and number
    // go on the retrieval slip.
    struct WriteOff
    {
        int lines = 0;
        qint64 lastLineId = 0;
        QString lastWineNo;
    };
    bool writeOff(const Session &session, const QString &cardNo, const SmsSettings &sms, const QString &spareMonad,
                  WriteOff *result, Failure *failure);

    // The colour a line is painted in; later rules win over earlier ones.
    using Tone = LineTone;
    static Tone lineTone(bool cancelled, const QString &endDate, const QString &today, bool retrieved);

private:
    // The cards' select without its order, and its values.
    QString cardsWhere(const CardFilter &filter, bool rare, QVariantMap *params) const;
    // A typed fragment the text index finds in few cards: the list starts
    // from those cards instead of walking the card numbers to meet them.
    bool typedIsRare(const CardFilter &filter) const;

    Db &m_db;
    const Clock &m_clock;
    int m_pageSize = 200;
    int m_countCap = 1000;
};

// The count under a card list: "共N张", or "超过cap张" past the cap.
QString CardCountText(qint64 count, int cap);
// How many cards a list holds once its first page is read: a page read from
// the list's start that ends the list is its own count, otherwise the
// database's (count); -1 when the page could not be read.
qint64 CardCount(bool read, bool fromStart, const RecordModel &page, const std::function<qint64()> &count);

} // namespace sw
