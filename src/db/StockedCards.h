#pragma once
#include "db/Dialect.h"

#include <QStringList>

namespace sw {

class Db;

// The cards that still hold wine: StoredWineMainStocked has a row for each
// card with a line neither given back nor confiscated, with the latest
// expiry date of those lines, kept by triggers on StoredWine (every program
// that writes lines keeps it). The visible-card list reads the cards with
// wine from it instead of asking each card of the venue's years whether it
// still holds any. SQLite and PostgreSQL; SQL Server asks the lines.
bool engineKeepsStockedCards(Engine engine);
QStringList stockedCardStatements(Engine engine);
bool createStockedCards(Db &db, QString *error);
// Cards whose row differs from what their lines make of it; -1 with *error.
qint64 stockedCardMismatches(Db &db, QString *error);
// Around a bulk load on PostgreSQL, as the totals' ledger.
bool pauseStockedCards(Db &db, QString *error);
bool resumeStockedCards(Db &db, QString *error);

} // namespace sw
