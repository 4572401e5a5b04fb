#pragma once
#include <QStringList>

namespace sw {

// A Transact-SQL script that brings an existing SQL Server venue database up
// to the tables, columns and indexes the desk uses, adding only what is
// missing: no table, column, row or index that is there is changed or
// dropped. Columns added to a table that has rows take their default (or
// NULL) in those rows.
QString sqlServerUpgradeScript();

// The statements of that script without their guards, for checking.
QStringList sqlServerUpgradeStatements();

} // namespace sw
