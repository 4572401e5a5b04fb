#pragma once
#include <QStringList>
#include <QVariantMap>

class QSqlQuery;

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
// The same, leaving the rows in query for the caller to read (forward only);
// *error: the database's words alone.
// Values are bound as Db binds them: a time read from the server goes back
// as the server's own wall clock, not shifted by this PC's zone.
bool openEngineQuery(Db &db, QSqlQuery &query, const QString &sql, const QVariantMap &values, QString *error);

} // namespace sw
