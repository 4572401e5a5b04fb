#pragma once
#include "db/Dialect.h"

#include <QString>
#include <QStringList>

namespace sw {

class Db;

// The lines still held and not cancelled whose date has not long passed,
// by card and date, kept by triggers on StoredWine beside the lines'
// partial index: a venue that never confiscates keeps its expired lines
// held for years, and a walk of the held lines in card order would pass
// every one of them. Rows a week past their date are forgotten, so the
// walk passes at most a week of expirations; a desk whose business date is
// up to a week behind another's still finds every line it counts as held.
// SQLite and PostgreSQL; SQL Server walks the lines' index.
inline constexpr int kHeldLinesGraceDays = 7;

bool engineKeepsHeldLines(Engine engine);
// Each statement can be run on a database that already holds lines, and
// again.
QStringList heldLinesStatements(Engine engine);
bool createHeldLines(Db &db, QString *error);

// Forgets the rows a week before businessDate, in a transaction of its own
// when there are any (a read of the key's first entry otherwise).
bool forgetExpiredHeldLines(Db &db, const QString &businessDate, QString *error);

// Beside each held row, every one, two and three characters of its card
// number (StoredWineHeldGrams): a typed number walks the rows of its first
// three characters in card order, so that a key reads a page of cards that
// have them, not every held line. heldGramOf: that gram, folded as the
// table folds it; empty where the fragment cannot be found so.
QString heldGramOf(const QString &fragment);
// Whether the grams find the fragment: none held has a number they leave
// out (too long, or other than printable ASCII).
bool heldGramsServe(Db &db, const QString &fragment);

// Held lines from the grace day on that the table lacks, rows it has that
// no held line gives, and the same between the rows and their grams (0
// where none is kept); -1 with *error.
qint64 heldLinesMismatches(Db &db, const QString &businessDate, QString *error);

} // namespace sw
