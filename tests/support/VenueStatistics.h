/*
 * Replaces SQLite's planner statistics with fixed figures, so that a test can look at query plans
 * without filling the tables. It works on the connection of the Db it is given, whose tables must
 * already exist, and returns false at the first statement that fails, leaving the figures half
 * written.
 */
#pragma once
#include "db/Db.h"

#include <QSqlQuery>

namespace sw::test {

// What ANALYZE leaves in sqlite_stat1 on a venue of five years' history
// (storewinectl gen-data --years 5 --lines 20000): the planner then weighs
// the indexes as it does at a venue whose file was analysed, though the
// test's own tables hold a handful of rows.
inline bool giveVenueStatistics(Db &db)
{
    // In stat, the first number is the index's row count; each later one is the average number of
    // rows sharing the first one, two, three columns. "20005 3 1" means 20005 rows, about 3 per
    // value of the first column and 1 per pair. "8015 8015 8015" describes an index whose columns
    // hold one value throughout, so it narrows nothing.
    struct Stat
    {
        const char *table, *index, *stat;
    };
    static const Stat stats[] = {
        {"Food", "ix_Food_FD_InputCode", "12 1"},
        {"Food", "ix_Food_FT_No", "12 3"},
        {"Food", "sqlite_autoindex_Food_1", "12 1"},
        {"StoreWineType", nullptr, "3"},
        {"StoredWine", "ix_StoredWine_FD_No", "20005 2501"},
        {"StoredWine", "ix_StoredWine_HeldCanceled_SW_EndDate", "1082 2 1"},
        {"StoredWine", "ix_StoredWine_Held_SWM_No", "1216 2 1"},
        {"StoredWine", "ix_StoredWine_SWM_No", "20005 3 2"},
        {"StoredWine", "ix_StoredWine_SWM_No_SW_ID", "20005 3 1"},
        {"StoredWine", "ix_StoredWine_SW_CancelDateTime", "20005 19"},
        {"StoredWine", "ix_StoredWine_SW_EndDate", "20005 10"},
        {"StoredWine", "ix_StoredWine_SW_InputGroupID", "20005 20005"},
        {"StoredWine", "ix_StoredWine_SW_OutputGroupID", "20005 20005"},
        {"StoredWine", "ix_StoredWine_SW_ResumeDate", "20005 12"},
        {"StoredWine", "ix_StoredWine_SW_Resumed_SW_CanceledFlag_SW_TurnedStore", "20005 10003 6669 5002"},
        {"StoredWine", "ix_StoredWine_SW_StoreDate", "20005 11"},
        {"StoredWine", "ix_StoredWine_SW_TurnedDate", "20005 12"},
        {"StoredWine", "ix_StoredWine_Stored_SW_EndDate", "1216 4"},
        {"StoredWine", "ix_StoredWine_Stored_Stock", "1216 608 87 49 15"},
        {"StoredWine", "ux_StoredWine_SW_No", "20005 1"},
        {"StoredWineMain", "ix_StoredWineMain_SWM_IfWriteOff_SWM_Resumed", "8015 8015 8015"},
        {"StoredWineMain", "ix_StoredWineMain_SWM_StoreCardID", "8015 2672"},
        {"StoredWineMain", "ix_StoredWineMain_SWM_StoreDate", "8015 5"},
        {"StoredWineMain", "ix_StoredWineMain_SWM_StoreType", "8015 4008"},
        {"StoredWineMain", "ix_StoredWineMain_SWM_TelNo", "8015 10"},
        {"StoredWineMain", "ix_StoredWineMain_SWM_TiaoxingMa", "8015 1"},
        {"StoredWineMain", "ix_StoredWineMain_SWM_VIPID", "8015 2672"},
        {"StoredWineMain", "sqlite_autoindex_StoredWineMain_1", "8015 1"},
        {"StoredWineStockDays", "StoredWineStockDays", "26000 6500 4 1"},
        {"StoredWineStockMonths", "StoredWineStockMonths", "1299 433 7 1"},
    };
    QSqlQuery q(db.handle());
    // ANALYZE is run for its side effect: sqlite_stat1 can't be made with CREATE TABLE, as the
    // sqlite_ prefix is reserved. The DELETE then clears the figures it took from the test's own
    // few rows.
    if (!q.exec(QStringLiteral("ANALYZE")) || !q.exec(QStringLiteral("DELETE FROM sqlite_stat1")))
        return false;
    for (const Stat &s : stats) {
        if (!q.prepare(QStringLiteral("INSERT INTO sqlite_stat1 (tbl, idx, stat) VALUES (?, ?, ?)")))
            return false;
        q.addBindValue(QString::fromLatin1(s.table));
        // A null index name is bound as NULL, SQLite's way to record the row count of a table
        // without index figures.
        q.addBindValue(s.index ? QVariant(QString::fromLatin1(s.index)) : QVariant());
        q.addBindValue(QString::fromLatin1(s.stat));
        if (!q.exec())
            return false;
    }
    // The planner reads the table again only when told.
    return q.exec(QStringLiteral("ANALYZE sqlite_schema"));
}

} // namespace sw::test
