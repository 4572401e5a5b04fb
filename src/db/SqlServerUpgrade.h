#pragma once
#include <QStringList>

namespace sw {

// A Transact-SQL script that brings an existing SQL Server venue database up
// to the tables, columns and indexes the desk uses, adding only what is
// missing: no table, column, row or index that is there is changed or
// dropped. Columns added to a table that has rows take their default (or
// NULL) in those rows.
QString sqlServerUpgradeScript();

// The session settings a filtered index needs, for creating one and for
// every statement that writes its table afterwards: the script's header, and
// what the desk sets on each of its SQL Server connections.
QString sqlServerSessionSettings();

// The statements of that script without their guards, for checking.
QStringList sqlServerUpgradeStatements();

} // namespace sw
