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
// (the extension itself is made by createTextIndexes), on SQL Server none.
// Each statement can be run on a database that already holds rows, and
// again. trgmSchema: where pg_trgm is installed.
QStringList textIndexStatements(Engine engine, const QString &trgmSchema = QStringLiteral("public"));

// Makes the text indexes; inside the caller's transaction where there is
// one. A PostgreSQL server without pg_trgm is no failure: the searches then
// read with LIKE, and the log says so.
bool createTextIndexes(Db &db, QString *error);

// Whether this connection's database has them (asked once when it opens).
bool textIndexesPresent(const QSqlDatabase &handle, Engine engine);

// The condition "fragment found anywhere in alias.column" (whatever the case
// with foldCase), its parameters added under name. The text index picks the
// rows where it can; the LIKE stays as the rule that decides, so the rows are
// the ones LIKE alone would give.
QString textContains(Db &db, TextColumn column, const QString &alias, const QString &name, const QString &fragment,
                     bool foldCase, QVariantMap *params);

} // namespace sw
