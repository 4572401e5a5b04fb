#pragma once
#include <QStringList>
#include <QVariantMap>

namespace sw {

class Db;

// Each engine's own DDL and upkeep (triggers, functions, the ledgers'
// fills): run beside Db's statements, on its connection and in its
// transaction, so that the statement catalogue holds only what every
// engine is sent. On PostgreSQL inside a transaction, "already exists,
// skipping" for an upgraded venue is kept from the administrator.
bool runEngineStatements(Db &db, const QStringList &statements, QString *error);
// One of them with values bound; *first: the first row's first column
// (invalid where there is no row).
bool runEngineStatement(Db &db, const QString &sql, const QVariantMap &values, QString *error,
                        QVariant *first = nullptr);

} // namespace sw
