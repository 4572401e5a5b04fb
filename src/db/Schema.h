#pragma once
#include "db/Dialect.h"

#include <QStringList>

namespace sw {

class Db;

// The statements that create the venue tables on one engine, in order.
QStringList schemaStatements(Engine engine);

// Creates every table and index in one transaction; on failure nothing is
// left behind and *error names the statement that failed.
bool applySchema(Db &db, QString *error);

// True when the venue tables already exist on this connection.
bool schemaPresent(Db &db);

} // namespace sw
