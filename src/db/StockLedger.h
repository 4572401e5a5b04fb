#pragma once
#include "db/Dialect.h"

#include <QString>
#include <QStringList>

namespace sw {

class Db;

// What one line of StoredWine adds to a figure of the totals, as SQL over
// its unqualified columns. at is a date expression, bar a bar's expression
// or empty for every bar. A stock figure is what was there before the day
// at began (Opening) or when it ended (Closing); a movement is what moved
// before that, so that a range's movement is its closing form at the range's
// end less its opening form at the range's beginning. Expired figures are
// the lines still stored that expired before at.
namespace stock {
enum class Edge { Opening, Closing };
enum class Figure {
    Whole,
    Opened,
    Stored,
    Continued,
    Taken,
    Exchanged,
    Confiscated,
    OpenedStored,
    OpenedTaken,
    OpenedConfiscated,
    Expired,
    ExpiredOpened
};
bool isStock(Figure figure);
// Opened bottles: the remainder, or 1 a line where lines are counted.
QString value(Figure figure, const QString &at, const QString &bar, Edge edge, bool remainder);
// The ledger's column that sums it.
QString column(Figure figure, bool remainder);
} // namespace stock

// A month-by-month ledger of those figures per bar ('' for every bar) and
// item, and a day-by-day one for the ends of a range inside months, kept by
// triggers on StoredWine so that every program that writes lines keeps
// them: the stock at the start of a day is the sum of the months before its
// month and of its month's days before it. SQLite and PostgreSQL; SQL
// Server reads the lines. Each statement can be run on a database that
// already holds lines, and again.
QStringList stockLedgerStatements(Engine engine);
// Both ledgers emptied and made again from the lines.
QStringList stockLedgerRefill(Engine engine);
bool createStockLedger(Db &db, QString *error);
bool engineKeepsStockLedger(Engine engine);

// How many ledger rows differ from what the lines make of them (0 where no
// ledger is kept); -1 with *error.
qint64 stockLedgerMismatches(Db &db, QString *error);

// For a bulk load of lines, inside its transaction: on PostgreSQL the
// trigger costs a bulk load ten times its own work, so it is switched off
// and the ledger made again from the lines at the end; on SQLite the
// triggers cost less than making it again, and stay.
bool pauseStockLedger(Db &db, QString *error);
bool resumeStockLedger(Db &db, QString *error);

} // namespace sw
