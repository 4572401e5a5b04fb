#pragma once
#include "db/Dialect.h"

#include <QString>
#include <QStringList>

namespace sw {

class Db;

// What one line of StoredWine adds to the stock figures, as SQL over its
// unqualified columns. at is a date expression, bar a bar's expression or
// empty for every bar. The opening form counts what was in stock before the
// day at begins; the closing form what was still there when the day ended.
namespace stock {
enum class Edge { Opening, Closing };
QString whole(const QString &at, const QString &bar, Edge edge = Edge::Opening);
// Opened bottles: the remainder, or 1 a line where lines are counted.
QString opened(const QString &at, const QString &bar, bool remainder, Edge edge = Edge::Opening);
// Still stored and expired before the day at.
QString expired(const QString &at, const QString &bar, bool openedBottle, bool remainder);
} // namespace stock

// A month-by-month ledger of those figures per bar ('' for every bar) and
// item, kept by triggers on StoredWine so that every program that writes
// lines keeps it: the stock at the start of a month is the sum of the
// months before it. SQLite and PostgreSQL; SQL Server reads the lines.
// Each statement can be run on a database that already holds lines, and
// again.
QStringList stockLedgerStatements(Engine engine);
bool createStockLedger(Db &db, QString *error);
bool engineKeepsStockLedger(Engine engine);

} // namespace sw
