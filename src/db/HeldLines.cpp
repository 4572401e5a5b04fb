#include "db/HeldLines.h"

#include "db/Db.h"
#include "db/EngineStatements.h"

#include <QDate>
#include <QSqlError>

namespace sw {
namespace {

const char kHeld[] = "%1SW_Resumed=0 AND %1SW_TurnedStore=0 AND %1SW_CanceledFlag=0 AND %1SW_EndDate IS NOT NULL AND "
                     "%1SWM_No IS NOT NULL";

QString held(const QString &row)
{
    return QString::fromLatin1(kHeld).arg(row);
}

QString graceDay(const QString &businessDate)
{
    return QDate::fromString(businessDate, Qt::ISODate).addDays(-kHeldLinesGraceDays).toString(Qt::ISODate);
}

} // namespace

bool engineKeepsHeldLines(Engine engine)
{
    return engine == Engine::Sqlite || engine == Engine::Postgres;
}

QStringList heldLinesStatements(Engine engine)
{
    if (!engineKeepsHeldLines(engine))
        return {};
    const bool lite = engine == Engine::Sqlite;
    const QString row = lite ? QStringLiteral("new.") : QStringLiteral("NEW.");
    const QString oldRow = lite ? QStringLiteral("old.") : QStringLiteral("OLD.");
    // A line written over by another program's replace may still have its
    // row: the line's own values win.
    const QString add = QStringLiteral("INSERT%3 INTO StoredWineHeld(SW_ID,SWM_No,SW_EndDate) SELECT %1SW_ID,%1SWM_No,"
                                       "%1SW_EndDate WHERE %2%4;")
                            .arg(row, held(row), lite ? QStringLiteral(" OR REPLACE") : QString(),
                                 lite ? QString()
                                      : QStringLiteral(" ON CONFLICT (SW_ID) DO UPDATE SET SWM_No=excluded.SWM_No,"
                                                       "SW_EndDate=excluded.SW_EndDate"));
    const QString drop = QStringLiteral("DELETE FROM StoredWineHeld WHERE SW_ID=%1SW_ID;").arg(oldRow);
    const QString watched = QStringLiteral("SW_Resumed,SW_TurnedStore,SW_CanceledFlag,SW_EndDate,SWM_No");
    QStringList out{
        QStringLiteral("CREATE TABLE IF NOT EXISTS StoredWineHeld (SW_ID INTEGER NOT NULL PRIMARY KEY, SWM_No "
                       "VARCHAR(12) NOT NULL, SW_EndDate DATE NOT NULL)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ix_StoredWineHeld_SWM_No ON StoredWineHeld (SWM_No, SW_EndDate)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ix_StoredWineHeld_SW_EndDate ON StoredWineHeld (SW_EndDate)"),
        // The lines already there, once, from a week before the machine's
        // day: the triggers keep it from then on.
        QStringLiteral("INSERT INTO StoredWineHeld(SW_ID,SWM_No,SW_EndDate) SELECT SW_ID,SWM_No,SW_EndDate FROM "
                       "StoredWine WHERE %1 AND SW_EndDate>=%2 AND NOT EXISTS (SELECT 1 FROM StoredWineHeld)")
            .arg(held({}), lite ? QStringLiteral("date('now','-%1 days')").arg(kHeldLinesGraceDays)
                                : QStringLiteral("CURRENT_DATE-%1").arg(kHeldLinesGraceDays))};
    if (lite) {
        out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS tr_StoredWine_HeldInsert AFTER INSERT ON StoredWine "
                              "BEGIN %1 END")
                   .arg(add)
            << QStringLiteral("CREATE TRIGGER IF NOT EXISTS tr_StoredWine_HeldDelete AFTER DELETE ON StoredWine "
                              "BEGIN %1 END")
                   .arg(drop)
            << QStringLiteral("CREATE TRIGGER IF NOT EXISTS tr_StoredWine_HeldUpdate AFTER UPDATE OF %1 ON StoredWine "
                              "BEGIN %2%3 END")
                   .arg(watched, drop, add);
        return out;
    }
    out << QStringLiteral("CREATE OR REPLACE FUNCTION sw_stored_wine_held() RETURNS trigger LANGUAGE plpgsql AS "
                          "$body$ BEGIN IF TG_OP <> 'INSERT' THEN %1 END IF; IF TG_OP <> 'DELETE' THEN %2 END IF; "
                          "RETURN NULL; END $body$")
               .arg(drop, add)
        << QStringLiteral("DROP TRIGGER IF EXISTS tr_StoredWine_Held ON StoredWine")
        << QStringLiteral("CREATE TRIGGER tr_StoredWine_Held AFTER INSERT OR DELETE OR UPDATE OF %1 ON StoredWine FOR "
                          "EACH ROW EXECUTE FUNCTION sw_stored_wine_held()")
               .arg(watched);
    return out;
}

bool createHeldLines(Db &db, QString *error)
{
    return runEngineStatements(db, heldLinesStatements(db.settings().engine), error);
}

bool forgetExpiredHeldLines(Db &db, const QString &businessDate, QString *error)
{
    if (!engineKeepsHeldLines(db.settings().engine) || !QDate::fromString(businessDate, Qt::ISODate).isValid())
        return true;
    const Dialect &d = db.dialect();
    const Params p{{QStringLiteral("g"), graceDay(businessDate)}};
    QSqlError e;
    // Most days there is nothing to forget, and a desk that only reads
    // takes no write lock for it.
    const QVariant any = db.scalar(
        d.firstRows(QStringLiteral("Select 1 From StoredWineHeld Where SW_EndDate<%1").arg(d.dateParam(QStringLiteral(":g"))),
                    1),
        p, &e);
    if (e.isValid()) {
        *error = e.text();
        return false;
    }
    if (!any.isValid())
        return true;
    Db::Transaction tx(db);
    if (!tx.isActive()) {
        *error = tx.beginError().text();
        return false;
    }
    if (!db.exec(QStringLiteral("Delete From StoredWineHeld Where SW_EndDate<%1").arg(d.dateParam(QStringLiteral(":g"))),
                 p, &e)
        || !tx.commit(&e)) {
        *error = e.text();
        return false;
    }
    return true;
}

qint64 heldLinesMismatches(Db &db, const QString &businessDate, QString *error)
{
    if (!engineKeepsHeldLines(db.settings().engine))
        return 0;
    const QString g = db.dialect().dateParam(QStringLiteral(":g"));
    const QString sql
        = QStringLiteral("Select (Select Count(*) From StoredWine SW Where %1 And SW.SW_EndDate>=%2 And Not Exists "
                         "(Select 1 From StoredWineHeld H Where H.SW_ID=SW.SW_ID And H.SWM_No=SW.SWM_No And "
                         "H.SW_EndDate=SW.SW_EndDate))+(Select Count(*) From StoredWineHeld H Where Not Exists (Select 1 "
                         "From StoredWine SW Where SW.SW_ID=H.SW_ID And SW.SWM_No=H.SWM_No And SW.SW_EndDate=H.SW_EndDate "
                         "And %1))")
              .arg(held(QStringLiteral("SW.")), g);
    QSqlError e;
    const QVariant n = db.scalar(sql, {{QStringLiteral("g"), graceDay(businessDate)}}, &e);
    if (!n.isValid()) {
        *error = e.text();
        return -1;
    }
    return n.toLongLong();
}

} // namespace sw
