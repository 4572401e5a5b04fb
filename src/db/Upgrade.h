#pragma once
#include <QStringList>

#include <functional>

namespace sw {

class Db;

struct UpgradeReport
{
    int from = 0; // the version found
    QStringList added; // tables, columns and indexes made, and what else was done
    QStringList skipped; // what could not be made, and why
    // Told as each step that builds something starts (seconds < 0) and
    // when it ends, with its time: a large venue's indexes take minutes.
    std::function<void(const QString &step, double seconds)> progress;
};

// Brings a SQLite or PostgreSQL venue database made by any earlier version
// of the desk to the current one: creates the missing tables, columns (with
// their defaults), indexes and text indexes, then writes the version. It
// drops or rewrites no row, runs in the caller's transaction (or its own),
// and can be run again. A database newer than the desk is refused; SQL
// Server takes the script of storewinectl sqlserver-script instead.
bool upgradeSchema(Db &db, UpgradeReport *report, QString *error);

// Indexes an earlier version made and this one replaced; upgradeSchema drops
// them, and on SQL Server the administrator does (docs/sqlserver.md).
QStringList retiredIndexes();

} // namespace sw
