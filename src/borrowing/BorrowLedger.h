#pragma once
#include "app/Session.h"
#include "db/Failure.h"
#include "db/Lookup.h"
#include "db/RecordModel.h"

#include <QList>
#include <QString>

namespace sw {

class Clock;
class Db;

// The borrowing period of a business date: year digits and the month without
// a leading zero ("2025-03-07" → "20253").
QString BorrowPeriod(const QString &businessDate);

// Ledger directions (SWJJD_Flag).
enum BorrowFlag { Cancelled = 0, Borrowed = 1, Returned = 2, BroughtForward = 3 };

// A staff member's limits and net usage in the category of one item.
struct CategoryUsage
{
    bool found = false; // no right covers the item
    double price = 0; // FD_JieJiuJia
    int dayLimit = 0;
    int monthLimit = 0;
    int day = 0; // net units today
    int month = 0; // net units this period
};

// How far a borrow goes over the limits; 0 when within.
struct BorrowExcess
{
    int day = 0;
    int month = 0;
    bool any() const { return day > 0 || month > 0; }
};
BorrowExcess ExcessOf(const CategoryUsage &usage, int quantity);

// An item that may be borrowed, as the entry screens list it.
struct BorrowableItem
{
    QString no;
    QString name;
    QString inputCode;
    double price = 0;
};

// The borrow/return ledger of marketing staff: who may borrow, how much is
// out, and the movements themselves.
class BorrowLedger
{
public:
    BorrowLedger(Db &db, const Clock &clock)
        : m_db(db)
        , m_clock(clock)
    {
    }

    static RecordModel *newUsageModel(QObject *parent);
    // withCancellation: the query screen's three columns of who cancelled.
    static RecordModel *newLedgerModel(QObject *parent, bool withCancellation);

    // A staff member with at least one borrowing right, by staff card or id;
    // kStaffReadWhat names them when they could not be read.
    static inline const QString kStaffReadWhat = QStringLiteral("营销员资料");
    Lookup staffByCard(const QString &cardNo, QString *staffId, QString *name);
    Lookup staffById(const QString &staffId, QString *name);

    // Rooms the staff member booked whose occupancy of the business date is
    // in use, settled or being cleaned.
    QStringList bookedRooms(const QString &staffId, const QString &businessDate);
    // The room's current occupancy (any date), or empty.
    Lookup occupancyOf(const QString &roomNo, QString *masterId);

    QList<BorrowableItem> items();
    double price(const QString &foodNo);
    // A price as the entry screens show it: to the cent, as it is written.
    static QString priceText(double price) { return QString::number(price, 'f', 2); }

    // The first category holding the item in which the staff member has a
    // right, with his net usage there.
    CategoryUsage categoryUsage(const QString &staffId, const QString &foodNo, const QString &businessDate);
    QList<CategoryUsage> categoryUsages(const QString &staffId, const QString &foodNo, const QString &businessDate);
    bool hasRightFor(const QString &staffId, const QString &foodNo);

    // One row per right, each with the person's totals over every item.
    bool loadUsage(const QString &staffId, const QString &businessDate, RecordModel *into);
    // Live rows of the period.
    bool loadLedger(const QString &staffId, const QString &period, RecordModel *into);
    enum class Direction { All, Borrow, Return, Cancelled };
    bool loadQuery(const QString &staffId, const QString &period, Direction direction, RecordModel *into);

    // What stops a borrow or a return as it was entered: the first in the
    // order the bar meets them, and the box that then wants the focus.
    struct Problem
    {
        enum class Focus { None, Item, Quantity };
        QString text;
        Focus focus = Focus::None;
        bool any() const { return !text.isEmpty(); }
    };
    Problem borrowProblem(const QString &staffId, const QString &foodNo, int quantity, const QString &roomNo);
    static Problem returnProblem(const QString &staffId, const QString &foodNo, int quantity);

    struct Movement
    {
        Session session;
        QString staffId;
        QString foodNo;
        QString foodName; // the price is the item's, read when the row is written
        int quantity = 0;
        QString roomNo; // borrows only
        BorrowExcess excess; // borrows only
        QString noCardAuthorizer;
        QString overAuthorizer;
    };
    // Writes a borrow (flag 1) or a return (flag 2) with its slip number and
    // number of the day, both drawn first. *slipNo: for the slip.
    bool borrow(const Movement &m, qint64 *slipNo, Failure *failure);
    bool giveBack(const Movement &m, qint64 *slipNo, Failure *failure);

    // Cancels a live row (never one brought forward); false with *error.
    bool cancel(const Session &session, qint64 rowId, const QString &authorizer, Failure *failure);

private:
    bool write(const Movement &m, bool isBorrow, qint64 *slipNo, Failure *failure);

    Db &m_db;
    const Clock &m_clock;
};

} // namespace sw
