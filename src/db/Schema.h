#pragma once
#include "db/Dialect.h"

#include <QList>
#include <QPair>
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

// Why a SQLite venue file cannot be read as a database (a file cut short, a
// header or pages overwritten), in SQLite's own words from its integrity
// check; empty when it is whole, and on the other engines.
QString sqliteFileDamage(Db &db);

// The version of what the desk adds to the suite's database, kept in a row
// of its own (StoreWineSchemaVersion), apart from the suite's own version.
// Raised whenever a table, column or index is added.
inline constexpr int kSchemaVersion = 6;

// The version a venue database is at: 0 for one made before versions were
// kept, -1 (with *error) when it cannot be read or is no version this
// program knows (below 0, not a number).
int schemaVersion(Db &db, QString *error);
// Writes kSchemaVersion as the database's version.
bool writeSchemaVersion(Db &db, QString *error);
// What the desk tells the operator about a database of another version; empty
// when the version is the desk's own.
QString schemaVersionProblem(int found);

// The schema files read as definitions: each table with its columns, each
// index with its table, so that a database made by an earlier version can be
// given what it lacks.
struct SchemaTable
{
    QString name;
    QString create;
    QList<QPair<QString, QString>> columns; // name, definition as created
};
struct SchemaIndex
{
    QString name;
    QString table;
    QString columns;
    QString create;
    bool unique = false;
};
struct SchemaDefinition
{
    QList<SchemaTable> tables;
    QList<SchemaIndex> indexes;
};
SchemaDefinition schemaDefinition(Engine engine);

// Splits a column list at the commas outside parentheses.
QStringList topLevelParts(const QString &list);

} // namespace sw
