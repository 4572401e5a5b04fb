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

// Numbers longer than this (wider than the column, which SQLite does not
// hold to), or with other than printable ASCII, keep one empty gram: while
// one is held, a typed number is looked for by walking the held lines.
constexpr int kHeldGrammedChars = 30;
// The longest gram kept: a typed number is found by its first this many
// characters.
constexpr int kHeldGramChars = 3;

// The grams of the held rows of from that match where (HG_Gram, SWM_No,
// SW_ID, SW_EndDate): every one, two and three characters of the card
// number from each position, folded as LOWER folds ASCII on both engines.
// Repeats within a number (a gram met twice) are the caller's. A SELECT
// without WITH, which a trigger cannot hold.
QString heldGrams(bool lite, const QString &where)
{
    QStringList positions, lengths;
    for (int p = 1; p <= kHeldGrammedChars; ++p)
        positions << QStringLiteral("(%1)").arg(p);
    for (int n = 1; n <= kHeldGramChars; ++n)
        lengths << QStringLiteral("(%1)").arg(n);
    const QString plain
        = lite ? QStringLiteral("H.SWM_No NOT GLOB '*[^ -~]*'") : QStringLiteral("H.SWM_No !~ '[^ -~]'");
    return QStringLiteral("SELECT LOWER(SUBSTR(H.SWM_No,P.column1,N.column1)) HG_Gram,H.SWM_No SWM_No,H.SW_ID SW_ID,"
                          "H.SW_EndDate SW_EndDate FROM StoredWineHeld H,(VALUES %1) P,(VALUES %2) N WHERE %3 "
                          "AND P.column1+N.column1-1<=LENGTH(H.SWM_No) AND LENGTH(H.SWM_No)<=%4 AND %5 UNION ALL "
                          "SELECT '',H.SWM_No,H.SW_ID,H.SW_EndDate FROM StoredWineHeld H WHERE %3 AND "
                          "(LENGTH(H.SWM_No)>%4 OR NOT (%5))")
        .arg(positions.join(u','), lengths.join(u','), where)
        .arg(kHeldGrammedChars)
        .arg(plain);
}

QString addHeldGrams(bool lite, const QString &select)
{
    return lite
        ? QStringLiteral("INSERT OR IGNORE INTO StoredWineHeldGrams(HG_Gram,SWM_No,SW_ID,SW_EndDate) %1").arg(select)
        : QStringLiteral("INSERT INTO StoredWineHeldGrams(HG_Gram,SWM_No,SW_ID,SW_EndDate) %1 ON CONFLICT DO "
                         "NOTHING")
              .arg(select);
}

// By the grams the held rows give, so that the key finds them.
QString dropHeldGrams(bool lite, const QString &where)
{
    return QStringLiteral(
               "DELETE FROM StoredWineHeldGrams WHERE (HG_Gram,SWM_No,SW_ID) IN (SELECT HG_Gram,SWM_No,SW_ID "
               "FROM (%1) G)")
        .arg(heldGrams(lite, where));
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
    // The row's grams go with it, the ones of a row left behind included.
    const QString add = dropHeldGrams(lite, QStringLiteral("H.SW_ID=%1SW_ID").arg(row)) + QLatin1Char(';')
        + QStringLiteral("INSERT%3 INTO StoredWineHeld(SW_ID,SWM_No,SW_EndDate) SELECT %1SW_ID,%1SWM_No,"
                         "%1SW_EndDate WHERE %2%4;")
              .arg(row, held(row), lite ? QStringLiteral(" OR REPLACE") : QString(),
                   lite ? QString()
                        : QStringLiteral(" ON CONFLICT (SW_ID) DO UPDATE SET SWM_No=excluded.SWM_No,"
                                         "SW_EndDate=excluded.SW_EndDate"))
        + addHeldGrams(lite, heldGrams(lite, QStringLiteral("H.SW_ID=%1SW_ID").arg(row))) + QLatin1Char(';');
    const QString drop = dropHeldGrams(lite, QStringLiteral("H.SW_ID=%1SW_ID").arg(oldRow))
        + QStringLiteral(";DELETE FROM StoredWineHeld WHERE SW_ID=%1SW_ID;").arg(oldRow);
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
            .arg(held({}),
                 lite ? QStringLiteral("date('now','-%1 days')").arg(kHeldLinesGraceDays)
                      : QStringLiteral("CURRENT_DATE-%1").arg(kHeldLinesGraceDays)),
        // A card number typed a key at a time is met in most held cards or
        // in few: by its grams, a key walks the cards that have it in card
        // order, a page of them, however many lines are held.
        QStringLiteral("CREATE TABLE IF NOT EXISTS StoredWineHeldGrams (HG_Gram VARCHAR(%1) NOT NULL, SWM_No "
                       "VARCHAR(12) NOT NULL, SW_ID INTEGER NOT NULL, SW_EndDate DATE NOT NULL, PRIMARY KEY (HG_Gram, "
                       "SWM_No, SW_ID))%2")
            .arg(kHeldGramChars)
            .arg(lite ? QStringLiteral(" WITHOUT ROWID") : QString()),
        // In the key's order, as the cards' grams are.
        addHeldGrams(lite,
                     QStringLiteral("SELECT * FROM (%1) G WHERE NOT EXISTS (SELECT 1 FROM StoredWineHeldGrams) "
                                    "ORDER BY 1,2,3")
                         .arg(heldGrams(lite, QStringLiteral("1=1"))))};
    if (lite) {
        // Made again, for what an earlier version's triggers did not keep.
        for (const char *trigger : {"tr_StoredWine_HeldInsert", "tr_StoredWine_HeldDelete", "tr_StoredWine_HeldUpdate"})
            out << QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(QLatin1String(trigger));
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
    // Each gram's own count, not a guess from the common ones: a gram
    // thought rare is read whole and sorted instead of walked a page.
    out << QStringLiteral("ALTER TABLE StoredWineHeldGrams ALTER COLUMN HG_Gram SET STATISTICS 2000");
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
        d.firstRows(
            QStringLiteral("Select 1 From StoredWineHeld Where SW_EndDate<%1").arg(d.dateParam(QStringLiteral(":g"))),
            1),
        p, &e);
    if (e.isValid()) {
        *error = e.text();
        return false;
    }
    if (!any.isValid())
        return true;
    Db::Transaction tx(db);
    if (!tx.begun(error))
        return false;
    // The grams, in this engine's own SQL, go first.
    if (!runEngineStatement(db,
                            dropHeldGrams(db.settings().engine == Engine::Sqlite,
                                          QStringLiteral("H.SW_EndDate<%1").arg(d.dateParam(QStringLiteral(":g")))),
                            p, error))
        return false;
    if (!db.exec(
            QStringLiteral("Delete From StoredWineHeld Where SW_EndDate<%1").arg(d.dateParam(QStringLiteral(":g"))), p,
            &e)) {
        *error = e.text();
        return false;
    }
    return tx.commit(error);
}

QString heldGramOf(const QString &fragment)
{
    const QString t = fragment.trimmed();
    if (t.isEmpty())
        return {};
    QString gram = t.left(kHeldGramChars);
    for (QChar &c : gram) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return {};
        c = c.toLower();
    }
    return gram;
}

bool heldGramsServe(Db &db, const QString &fragment)
{
    if (!engineKeepsHeldLines(db.settings().engine) || heldGramOf(fragment).isEmpty())
        return false;
    QSqlError e;
    const QVariant longNumber = db.scalar(
        db.dialect().firstRows(QStringLiteral("Select 1 From StoredWineHeldGrams Where HG_Gram=''"), 1), {}, &e);
    return !e.isValid() && !longNumber.isValid();
}

qint64 heldLinesMismatches(Db &db, const QString &businessDate, QString *error)
{
    if (!engineKeepsHeldLines(db.settings().engine))
        return 0;
    const QString g = db.dialect().dateParam(QStringLiteral(":g"));
    const bool lite = db.settings().engine == Engine::Sqlite;
    const QString sql
        = QStringLiteral(
              "Select (Select Count(*) From StoredWine SW Where %1 And SW.SW_EndDate>=%2 And Not Exists "
              "(Select 1 From StoredWineHeld H Where H.SW_ID=SW.SW_ID And H.SWM_No=SW.SWM_No And "
              "H.SW_EndDate=SW.SW_EndDate))+(Select Count(*) From StoredWineHeld H Where Not Exists (Select 1 "
              "From StoredWine SW Where SW.SW_ID=H.SW_ID And SW.SWM_No=H.SWM_No And SW.SW_EndDate=H.SW_EndDate "
              "And %1))"
              // The grams the held rows give that the grams lack, and grams of no held row.
              "+(Select Count(*) From (Select Distinct * From (%3) X) X Where Not Exists (Select 1 From "
              "StoredWineHeldGrams G Where G.HG_Gram=X.HG_Gram And G.SWM_No=X.SWM_No And G.SW_ID=X.SW_ID "
              "And G.SW_EndDate=X.SW_EndDate))+(Select Count(*) From StoredWineHeldGrams G Where Not Exists "
              "(Select 1 From StoredWineHeld H Where H.SW_ID=G.SW_ID And H.SWM_No=G.SWM_No And "
              "H.SW_EndDate=G.SW_EndDate) Or %4(LOWER(G.SWM_No),G.HG_Gram)=0)")
              .arg(held(QStringLiteral("SW.")), g, heldGrams(lite, QStringLiteral("1=1")),
                   lite ? QStringLiteral("instr") : QStringLiteral("strpos"));
    QVariant n;
    if (!runEngineStatement(db, sql, {{QStringLiteral("g"), graceDay(businessDate)}}, error, &n))
        return -1;
    return n.toLongLong();
}

} // namespace sw
