#pragma once
#include <QStringList>
#include <QTextStream>

namespace sw {

class Db;

// A bar PC without its screens: for the given time it deposits, confirms
// waiting requests, retrieves keeping a bottle back and borrows, through the
// desk's own services, as fast as the database lets it. Prints one line per
// line it retrieved ("retrieved ID"), per request it confirmed ("confirmed
// ID") and per number it drew ("drawn NAME N"), then its counts.
int runWorker(Db &db, const QStringList &args, QTextStream &out);

// What several PCs at once must never leave behind: numbers given twice,
// quantities below zero, a line taken beyond its bottles. Prints each count;
// non-zero when any is found.
int checkIntegrity(Db &db, QTextStream &out);

} // namespace sw
