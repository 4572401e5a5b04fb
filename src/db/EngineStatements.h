#pragma once
#include <QStringList>

namespace sw {

class Db;

// Each engine's own DDL and upkeep (triggers, functions, the ledgers'
// fills): run beside Db's statements, on its connection and in its
// transaction, so that the statement catalogue holds only what every
// engine is sent. On PostgreSQL inside a transaction, "already exists,
// skipping" for an upgraded venue is kept from the administrator.
bool runEngineStatements(Db &db, const QStringList &statements, QString *error);

} // namespace sw
