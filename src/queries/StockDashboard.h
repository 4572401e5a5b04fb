#pragma once

#include "db/Failure.h"
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

namespace sw {

class Db;

// What the stock dashboard shows: the wine that expires within a week, the
// bottles stored per bar and per drink, and the deposits and retrievals of
// the last 30 business days. Each figure is one grouped statement on an
// indexed column, so a venue's whole history is never read row by row.
struct DashboardFigures
{
    static constexpr int kExpiringListed = 200;
    struct Expiring
    {
        QString cardNo, guest, wineNo, drink;
        bool opened = false;
        double amount = 0; // bottles, or the remainder of an opened one
        QDate end;
    };
    QList<Expiring> expiring; // the soonest kExpiringListed
    int expiringTotal = 0;
    QList<QPair<QString, int>> bottlesPerBar; // most first
    QList<QPair<QString, int>> bottlesPerDrink; // most first, at most 10
    QList<QDate> days; // oldest first, 30 of them
    QList<int> deposits, retrievals; // lines per day
};

class StockDashboard
{
public:
    explicit StockDashboard(Db &db)
        : m_db(db)
    {
    }

    bool load(const QDate &today, DashboardFigures *out, Failure *failure);

    // What the figures rest on, in one cheap question for the desk's tick:
    // the newest line, the day's lines given back, confiscated and
    // cancelled, and, where the venue keeps the bottle history, its last
    // movement (which also moves on an edit or an expiry change). Without
    // the history an edit made on another PC shows at the next other
    // change, or on 刷新.
    struct Signature
    {
        QDate day;
        QList<qint64> parts;
        bool operator==(const Signature &) const = default;
    };
    bool signature(const QDate &today, bool withHistory, Signature *out);

private:
    Db &m_db;
};

} // namespace sw
