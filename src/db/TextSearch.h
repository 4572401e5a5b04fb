#pragma once
#include "db/Dialect.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QVariantMap>

namespace sw {

class Db;

// A trigram index finds nothing for fewer than three characters.
inline constexpr int kShortestIndexed = 3;

// The columns a search box looks for a typed fragment in.
enum class TextColumn { CardNo, Guest, Phone, VipCardNo, OldCardNo, WineNo };

// The engine's own text indexes on those columns: on SQLite FTS5 tables with
// the trigram tokenizer kept by triggers, on PostgreSQL pg_trgm GIN indexes
// (the extension itself is made by createTextIndexes), and on both a table
// of the number columns' grams; on SQL Server none.
// Each statement can be run on a database that already holds rows, and
// again. trgmSchema: where pg_trgm is installed.
QStringList textIndexStatements(Engine engine, const QString &trgmSchema = QStringLiteral("public"));

// Whether the engine also keeps every seven characters of the cards'
// number columns, by which a fragment of seven or more is found.
bool engineKeepsNumberGrams(Engine engine);

// Makes the text indexes; inside the caller's transaction where there is
// one. A PostgreSQL server without pg_trgm is no failure: the searches then
// read with LIKE, and the log says so.
bool createTextIndexes(Db &db, QString *error);

// Whether this connection's database has them (asked once when it opens).
bool textIndexesPresent(const QSqlDatabase &handle, Engine engine);

// Whether the engine's text index finds the fragment in few rows of its
// column (fewer than it takes to read a list's pages in key order): a search
// for it then starts from the index, not from the list's first key. False
// for a fragment too short for the index, or where there is no index.
bool fragmentIsRare(Db &db, TextColumn column, const QString &fragment);

// The same, asked of the number grams alone: false for a fragment too short
// (or not plain enough) to have one.
bool numberGramIsRare(Db &db, TextColumn column, const QString &fragment);

// The condition "fragment found anywhere in alias.column" (whatever the case
// with foldCase), its parameters added under name. The text index picks the
// rows where it can; the LIKE stays as the rule that decides, so the rows are
// the ones LIKE alone would give.
QString textContains(Db &db, TextColumn column, const QString &alias, const QString &name, const QString &fragment,
                     bool foldCase, QVariantMap *params);

} // namespace sw
