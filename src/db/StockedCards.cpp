/*
 * Keeps StoredWineMainStocked, one row for each card with wine still stored, in step with
 * StoredWine. Unlike the monthly ledger, which adds differences, a change here makes the card's
 * row again from its lines: remake() writes that SQL and the triggers run it. cardsOf() is the one
 * definition of a row, shared by the first fill, the triggers and stockedCardMismatches(). On
 * PostgreSQL a bulk load goes between pauseStockedCards() and resumeStockedCards(), which refills
 * the table.
 */
#include "db/StockedCards.h"

#include "db/Db.h"

#include <QSqlError>
#include <QSqlQuery>

namespace sw {
namespace {

// Each engine's own DDL: run beside Db's statements, on its connection and
// in its transaction.
bool run(Db &db, const QString &sql, QString *error)
{
    // The text is not split at semicolons, since trigger bodies contain them. error must point to
    // a string.
    QSqlQuery q(db.handle());
    if (q.exec(sql))
        return true;
    *error = q.lastError().text() + QStringLiteral("\nwhile running:\n") + sql;
    return false;
}

// The SQLite insert and delete triggers spell out this same test with new. and old. before the
// columns, so the two must change together.
const char *const kStillStored = "SW_TurnedStore=0 AND SW_Resumed=0";

// What the lines of a card make of its row, for card an expression (or a
// column) naming it.
QString cardsOf(const QString &where)
{
    // MAX passes over nulls, so the date is null only when no remaining line has one. Grouping
    // gives no row at all for a card without such lines.
    return QStringLiteral("SELECT SWM_No,MAX(SW_EndDate) FROM StoredWine WHERE %1 AND %2 GROUP BY SWM_No")
        .arg(where, QLatin1String(kStillStored));
}

// The card's row made again from its lines: gone when none is left.
QString remake(const QString &card)
{
    // For a card with lines ending 1 May and 1 June, giving back the June line updates the row to
    // 1 May; giving back the other leaves the select empty, and the DELETE removes the row. A null
    // card equals nothing, so neither statement acts.
    return QStringLiteral("DELETE FROM StoredWineMainStocked WHERE SWM_No=%1 AND NOT EXISTS (SELECT 1 FROM StoredWine "
                          "WHERE SWM_No=%1 AND %2); INSERT INTO StoredWineMainStocked(SWM_No,SS_EndDate) %3 ON "
                          "CONFLICT(SWM_No) DO UPDATE SET SS_EndDate=excluded.SS_EndDate;")
        .arg(card, QLatin1String(kStillStored), cardsOf(QStringLiteral("SWM_No=") + card));
}

// The columns a card's row depends on; an update that names none of them does not fire the
// trigger.
const char *const kWatched = "SWM_No,SW_TurnedStore,SW_Resumed,SW_EndDate";

} // namespace

bool engineKeepsStockedCards(Engine engine)
{
    return engine == Engine::Sqlite || engine == Engine::Postgres;
}

QStringList stockedCardStatements(Engine engine)
{
    if (!engineKeepsStockedCards(engine))
        return {};
    // The fill must stay second, as resumeStockedCards() picks it by position. It acts only on an
    // empty table, and skips lines without a card because the key cannot be null.
    QStringList out{
        QStringLiteral("CREATE TABLE IF NOT EXISTS StoredWineMainStocked (SWM_No VARCHAR(12) NOT NULL PRIMARY KEY, "
                       "SS_EndDate DATE)%1")
            .arg(engine == Engine::Sqlite ? QStringLiteral(" WITHOUT ROWID") : QString()),
        QStringLiteral("INSERT INTO StoredWineMainStocked(SWM_No,SS_EndDate) %1")
            .arg(cardsOf(QStringLiteral("SWM_No IS NOT NULL AND NOT EXISTS (SELECT 1 FROM StoredWineMainStocked)")))};
    // Inserting or deleting a line that is not still stored cannot change a row, so WHEN skips it.
    // An update has no such test and remakes both cards, since the line may have moved from one to
    // the other.
    if (engine == Engine::Sqlite) {
        out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS tr_StoredWine_StockedInsert AFTER INSERT ON StoredWine "
                              "WHEN new.SW_TurnedStore=0 AND new.SW_Resumed=0 BEGIN %1 END")
                   .arg(remake(QStringLiteral("new.SWM_No")))
            << QStringLiteral("CREATE TRIGGER IF NOT EXISTS tr_StoredWine_StockedDelete AFTER DELETE ON StoredWine "
                              "WHEN old.SW_TurnedStore=0 AND old.SW_Resumed=0 BEGIN %1 END")
                   .arg(remake(QStringLiteral("old.SWM_No")))
            << QStringLiteral("CREATE TRIGGER IF NOT EXISTS tr_StoredWine_StockedUpdate AFTER UPDATE OF %1 ON "
                              "StoredWine BEGIN %2%3 END")
                   .arg(QLatin1String(kWatched), remake(QStringLiteral("old.SWM_No")),
                        remake(QStringLiteral("new.SWM_No")));
        return out;
    }
    // Not deferred, unlike the ledger's trigger, so the row is current as soon as the writing
    // statement ends.
    out << QStringLiteral("CREATE OR REPLACE FUNCTION sw_stored_wine_stocked() RETURNS trigger LANGUAGE plpgsql AS "
                          "$body$ BEGIN IF TG_OP <> 'INSERT' THEN %1 END IF; IF TG_OP <> 'DELETE' THEN %2 END IF; "
                          "RETURN NULL; END $body$")
               .arg(remake(QStringLiteral("OLD.SWM_No")), remake(QStringLiteral("NEW.SWM_No")))
        << QStringLiteral("CREATE OR REPLACE TRIGGER tr_StoredWine_Stocked AFTER INSERT OR DELETE OR UPDATE OF %1 ON "
                          "StoredWine FOR EACH ROW EXECUTE FUNCTION sw_stored_wine_stocked()")
               .arg(QLatin1String(kWatched));
    return out;
}

bool createStockedCards(Db &db, QString *error)
{
    // "already exists, skipping" for an upgraded venue says nothing to the
    // administrator.
    if (db.settings().engine == Engine::Postgres && db.inTransaction()
        && !run(db, QStringLiteral("SET LOCAL client_min_messages TO warning"), error))
        return false;
    // The first failure ends the run, and earlier statements stand unless the caller rolls back.
    for (const QString &sql : stockedCardStatements(db.settings().engine))
        if (!run(db, sql, error))
            return false;
    return true;
}

qint64 stockedCardMismatches(Db &db, QString *error)
{
    if (!engineKeepsStockedCards(db.settings().engine))
        return 0;
    const QString made = cardsOf(QStringLiteral("SWM_No IS NOT NULL"));
    const QString kept = QStringLiteral("SELECT SWM_No,SS_EndDate FROM StoredWineMainStocked");
    QSqlQuery q(db.handle());
    // Compares both ways, with nulls taken as equal. A missing or surplus card adds 1; a card with
    // a different date appears on both sides and adds 2.
    if (!q.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM (%1 EXCEPT %2) A)+(SELECT COUNT(*) FROM (%2 EXCEPT %1) B)")
                    .arg(made, kept))
        || !q.next()) {
        *error = q.lastError().text();
        return -1;
    }
    return q.value(0).toLongLong();
}

bool pauseStockedCards(Db &db, QString *error)
{
    if (db.settings().engine != Engine::Postgres)
        return true;
    // Until resumeStockedCards() runs, the table no longer follows the lines.
    return run(db, QStringLiteral("ALTER TABLE StoredWine DISABLE TRIGGER tr_StoredWine_Stocked"), error);
}

bool resumeStockedCards(Db &db, QString *error)
{
    if (db.settings().engine != Engine::Postgres)
        return true;
    // Emptying comes before the fill, which does nothing while a row is left.
    return run(db, QStringLiteral("ALTER TABLE StoredWine ENABLE TRIGGER tr_StoredWine_Stocked"), error)
        && run(db, QStringLiteral("DELETE FROM StoredWineMainStocked"), error)
        && run(db, stockedCardStatements(Engine::Postgres).value(1), error);
}

} // namespace sw
