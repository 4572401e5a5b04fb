/*
 * Builds the SQL for how much stored wine there is, and has come and gone, at a date, and keeps
 * two ledgers of it, by day and by month. One set of expressions gives a figure at a date; a
 * ledger row is the difference of such an expression between the end and the start of its period,
 * per bar and drink. Days are filled from the lines and months from the days, after which triggers
 * take out a line's old share and add its new one in both. Only SQLite and PostgreSQL get ledgers.
 */
#include "db/StockLedger.h"

#include "db/Db.h"
#include "db/EngineStatements.h"

#include <QList>
#include <QSqlError>
#include <QSqlQuery>

#include <utility>

namespace sw {
namespace stock {
namespace {

// The operators that make one expression describe a day's start or its end. kept must be the exact
// opposite of gone, so that a dated line falls on just one side: a line taken on the 10th is still
// there at the start of the 10th (>=) and gone at its end (<=).
struct Compare
{
    const char *stored; // deposited by then
    const char *kept; // a later date: not yet given back or confiscated
    const char *gone; // an earlier date: given back or confiscated by then
};

// Holds for a line not confiscated by then. The date counts only when the flag is set, so a date
// on a line whose flag is 0 has no effect.
QString held(const QString &at, const Compare &c)
{
    return QStringLiteral("((SW_TurnedStore=0) Or (SW_TurnedStore=1 And SW_TurnedDate%1%2))")
        .arg(QLatin1String(c.kept), at);
}

// The line's unopened bottles at a date. For one bar, wine taken at another bar than the one that
// stored it is booked so that the bars add up to the whole: of 6 bottles stored at bar 1 and taken
// at bar 2 with 2 exchanged, bar 1 keeps 6, bar 2 gets 2-6 = -4, and their sum 2 is the figure for
// all bars.
QString whole(const QString &at, const QString &bar, const Compare &c)
{
    const QString kept = QLatin1String(c.kept), gone = QLatin1String(c.gone);
    // The exchanged bottles stay in the stock; for one bar, wine given back
    // at another bar stays in the stock of the bar that took it in.
    const QString stockNow = bar.isEmpty()
        ? QStringLiteral("Case When ((SW_Resumed=0) Or (SW_Resumed=1 And SW_ResumeDate%2%1)) then SW_Quantity "
                         "When (SW_Resumed=1 And SW_ResumeDate%3%1) then SW_ResumeExchangeQuantity else 0 end")
              .arg(at, kept, gone)
        : QStringLiteral("Case When (SW_StorePrintSetNo=%1) And ((SW_Resumed=0) Or (SW_Resumed=1 And "
                         "SW_ResumeDate%3%2) Or (SW_Resumed=1 And SW_ResumePrintSetNo<>%1)) then SW_Quantity "
                         "When (SW_StorePrintSetNo=%1) And (SW_Resumed=1 And SW_ResumeDate%4%2 And "
                         "SW_ResumePrintSetNo=%1) then SW_ResumeExchangeQuantity "
                         "When (SW_StorePrintSetNo<>%1 And SW_ResumePrintSetNo=%1 And SW_ResumeDate%4%2) then "
                         "SW_ResumeExchangeQuantity-SW_Quantity else 0 end")
              .arg(bar, at, kept, gone);
    // COALESCE turns the missing ELSE, and a quantity that is NULL, into 0, so that the difference
    // between two dates does not become NULL.
    return QStringLiteral("COALESCE(Case When SW_StoreDate%1%2 And SW_OpenedFlag=0 And %3 then %4 end,0)")
        .arg(QLatin1String(c.stored), at, held(at, c), stockNow);
}

// Opened bottles are never exchanged: what is taken is the whole line.
QString openedHeld(const QString &at, const QString &bar, const Compare &c)
{
    // This condition does not say where the line was stored; value() adds that. A line taken at
    // another bar therefore stays counted where it was stored, whatever the date.
    const QString kept = QLatin1String(c.kept);
    const QString notTaken = bar.isEmpty()
        ? QStringLiteral("((SW_Resumed=0) Or (SW_Resumed=1 And SW_ResumeDate%2%1))").arg(at, kept)
        : QStringLiteral("((SW_Resumed=0) Or (SW_Resumed=1 And SW_ResumeDate%3%1 And SW_ResumePrintSetNo=%2) Or "
                         "(SW_Resumed=1 And SW_ResumePrintSetNo<>%2))")
              .arg(at, bar, kept);
    return QStringLiteral("SW_StoreDate%1%2 And SW_OpenedFlag=1 And %3 And %4")
        .arg(QLatin1String(c.stored), at, notTaken, held(at, c));
}

} // namespace

bool isStock(Figure figure)
{
    return figure == Figure::Whole || figure == Figure::Opened;
}

QString value(Figure figure, const QString &at, const QString &bar, Edge edge, bool remainder)
{
    // at and bar are SQL expressions put into the text as they stand, such as a column of the
    // query; an empty bar means all bars together. remainder matters only to the opened figures:
    // true sums SW_SpareQuantity, false counts the lines that have one.
    const Compare c = edge == Edge::Opening ? Compare{"<", ">=", "<"} : Compare{"<=", ">", "<="};
    const QString before = QLatin1String(c.stored);
    const QString storedAt = bar.isEmpty() ? QString() : QStringLiteral(" And SW_StorePrintSetNo=%1").arg(bar);
    const QString takenAt = bar.isEmpty() ? QString() : QStringLiteral(" And SW_ResumePrintSetNo=%1").arg(bar);
    // For one bar this counts by the bar that gave the wine back, whereas deposits and
    // confiscations count by the bar that stored it.
    auto taken = [&](const char *flag) {
        return QStringLiteral("SW_ResumeDate%1%2 And SW_Resumed=1 And SW_OpenedFlag=%3%4 And SW_TurnedStore=0")
            .arg(before, at, QLatin1String(flag), takenAt);
    };
    auto stored = [&](const char *flag) {
        return QStringLiteral("SW_StoreDate%1%2 And SW_OpenedFlag=%3%4").arg(before, at, QLatin1String(flag), storedAt);
    };
    auto confiscated = [&](const char *flag) {
        return QStringLiteral("SW_TurnedDate%1%2 And SW_TurnedStore=1 And SW_OpenedFlag=%3%4")
            .arg(before, at, QLatin1String(flag), storedAt);
    };
    // The edge plays no part here: the end date is compared with < for opening and closing alike,
    // so wine is not yet expired on its last day. The flags are read as they are now, so a line
    // taken later also leaves the figure for earlier dates.
    const QString expired = QStringLiteral("SW_Resumed=0 And SW_TurnedStore=0 And Not SW_EndDate Is Null And "
                                           "SW_EndDate<%1 And SW_OpenedFlag=%2")
        + storedAt;
    auto bottles = [](const QString &when, const char *what) {
        return QStringLiteral("COALESCE(Case When %1 then %2 end,0)").arg(when, QLatin1String(what));
    };
    auto opened = [&](const QString &when) {
        return remainder ? bottles(when, "SW_SpareQuantity")
                         : QStringLiteral("Case When %1 And SW_SpareQuantity Is Not Null then 1 else 0 end").arg(when);
    };
    switch (figure) {
    case Figure::Whole:
        return whole(at, bar, c);
    case Figure::Opened:
        return opened(openedHeld(at, bar, c) + storedAt);
    case Figure::Stored:
        return bottles(stored("0") + QStringLiteral(" And SW_StoreContinueFlag=0"), "SW_Quantity");
    case Figure::Continued:
        return bottles(stored("0") + QStringLiteral(" And SW_StoreContinueFlag=1"), "SW_Quantity");
    case Figure::Taken:
        return bottles(taken("0"), "SW_Quantity");
    case Figure::Exchanged:
        return bottles(taken("0"), "SW_ResumeExchangeQuantity");
    case Figure::Confiscated:
        // Of the wine confiscated from all bars, what was exchanged counts.
        return bottles(confiscated("0"),
                       bar.isEmpty() ? "Case When SW_ResumeExchangeQuantity>0 then "
                                       "SW_ResumeExchangeQuantity else SW_Quantity end"
                                     : "SW_Quantity");
    case Figure::OpenedStored:
        return opened(stored("1"));
    case Figure::OpenedTaken:
        return opened(taken("1"));
    case Figure::OpenedConfiscated:
        return opened(confiscated("1"));
    case Figure::Expired:
        return bottles(expired.arg(at).arg(0), "SW_Quantity");
    case Figure::ExpiredOpened:
        return opened(expired.arg(at).arg(1));
    }
    return QStringLiteral("0");
}

QString column(Figure figure, bool remainder)
{
    // Indexed by the enum's number, so the names must stand in the order of Figure; a new figure
    // goes at the same place in both.
    static const char *const names[]
        = {"SM_Whole",     "SM_Opened",       "SM_Stored",       "SM_Continued",   "SM_Taken",
           "SM_Exchanged", "SM_Confiscated",  "SM_OpenedStored", "SM_OpenedTaken", "SM_OpenedConfiscated",
           "SM_Expired",   "SM_ExpiredOpened"};
    const QString name = QLatin1String(names[int(figure)]);
    const bool opened = figure == Figure::Opened || figure == Figure::OpenedStored || figure == Figure::OpenedTaken
        || figure == Figure::OpenedConfiscated || figure == Figure::ExpiredOpened;
    return opened && !remainder ? name + QStringLiteral("Lines") : name;
}

} // namespace stock

namespace {

// The columns the figures read, plus the drink and the cancelled flag that choose the rows. The
// same list names the columns whose update fires the triggers, so a column newly used in
// stock::value() must be added here, or the ledger query cannot find it and changes to it pass the
// ledgers by.
const char *const kLineColumns[] = {"FD_No",
                                    "SW_OpenedFlag",
                                    "SW_Quantity",
                                    "SW_SpareQuantity",
                                    "SW_StoreDate",
                                    "SW_EndDate",
                                    "SW_StorePrintSetNo",
                                    "SW_ResumePrintSetNo",
                                    "SW_ResumeDate",
                                    "SW_Resumed",
                                    "SW_TurnedStore",
                                    "SW_TurnedDate",
                                    "SW_CanceledFlag",
                                    "SW_ResumeExchangeQuantity",
                                    "SW_StoreContinueFlag"};

// Every ledger column: its figure, and for opened bottles the remainders
// summed or the lines counted.
struct LedgerColumn
{
    stock::Figure figure;
    bool remainder;
};

// Seven bottle figures give one column each and five opened ones give two, 17 in all. Column lists
// and selected figures are both built in this order, which is what makes their positions match in
// the inserts.
QList<LedgerColumn> ledgerColumns()
{
    using stock::Figure;
    QList<LedgerColumn> out;
    for (Figure f : {Figure::Whole, Figure::Stored, Figure::Continued, Figure::Taken, Figure::Exchanged,
                     Figure::Confiscated, Figure::Expired})
        out << LedgerColumn{f, true};
    for (Figure f :
         {Figure::Opened, Figure::OpenedStored, Figure::OpenedTaken, Figure::OpenedConfiscated, Figure::ExpiredOpened})
        out << LedgerColumn{f, true} << LedgerColumn{f, false};
    return out;
}

// A ledger's period: a month, or a day for the ends of a range inside
// months.
struct Period
{
    const char *table;
    const char *key;
    QString (*start)(const QString &date);
    QString (*next)(const QString &period);
};

// Any day in May gives 1 May as the start and 1 June as the next. On PostgreSQL date_trunc and
// adding an interval give timestamps, so both are cast back to the date the key column holds.
Period monthsOf(Engine engine)
{
    if (engine == Engine::Sqlite)
        return {"StoredWineStockMonths", "SM_Month",
                [](const QString &d) { return QStringLiteral("date(%1,'start of month')").arg(d); },
                [](const QString &m) { return QStringLiteral("date(%1,'+1 month')").arg(m); }};
    return {"StoredWineStockMonths", "SM_Month",
            [](const QString &d) { return QStringLiteral("CAST(date_trunc('month',%1) AS date)").arg(d); },
            [](const QString &m) { return QStringLiteral("CAST(%1 + interval '1 month' AS date)").arg(m); }};
}

Period daysOf(Engine engine)
{
    if (engine == Engine::Sqlite)
        return {"StoredWineStockDays", "SM_Day", [](const QString &d) { return QStringLiteral("date(%1)").arg(d); },
                [](const QString &m) { return QStringLiteral("date(%1,'+1 day')").arg(m); }};
    return {"StoredWineStockDays", "SM_Day", [](const QString &d) { return QStringLiteral("CAST(%1 AS date)").arg(d); },
            [](const QString &m) { return QStringLiteral("CAST(%1 + 1 AS date)").arg(m); }};
}

// Inequality that treats NULL as a value: with <>, comparing with a date the line does not have
// would give NULL and drop the row.
const char *distinctOf(Engine engine)
{
    return engine == Engine::Sqlite ? "IS NOT" : "IS DISTINCT FROM";
}

// What the lines of a row source add to each period in which one of their
// dates falls, per bar: a figure's value at the period's end less its value
// at its start, so that the periods before a day add up to the figure on
// that day. Each line gives one row per period and bar.
QString periodFigures(Engine engine, const Period &p, const QString &row, const QString &from, const QString &also,
                      int sign)
{
    // An empty from means that row names a trigger's old or new row, which needs no table and no
    // grouping.
    const bool many = !from.isEmpty();
    QStringList cols;
    for (const char *c : kLineColumns)
        cols << QStringLiteral("%1%2 %2").arg(row, QLatin1String(c));
    auto date = [&](const char *c) { return p.start(row + QLatin1String(c)); };
    // Four dates times three bar keys make 12 candidate rows a line: N picks the date whose period
    // the row is for, K the key, which is '' for all bars, the storing bar or the bar that gave
    // the wine back. The figures compare no other dates, so they cannot change in any other
    // period. Cancelled lines and lines without a drink give no rows.
    const QString lines
        = QStringLiteral(
              "SELECT %1,N.column1 SM_N,%2 SM_P,%3 SM_M1,%4 SM_M2,%5 SM_M3,K.column1 SM_K,"
              "CASE K.column1 WHEN 1 THEN '' WHEN 2 THEN %6SW_StorePrintSetNo ELSE %6SW_ResumePrintSetNo END "
              "SM_Bar FROM %7(VALUES (1),(2),(3),(4)) N,(VALUES (1),(2),(3)) K WHERE %6SW_CanceledFlag=0 AND "
              "%6FD_No IS NOT NULL%8")
              .arg(
                  cols.join(u','),
                  p.start(QStringLiteral("CASE N.column1 WHEN 1 THEN %1SW_StoreDate WHEN 2 THEN %1SW_ResumeDate WHEN 3 "
                                         "THEN %1SW_TurnedDate ELSE %1SW_EndDate END")
                              .arg(row)),
                  date("SW_StoreDate"), date("SW_ResumeDate"), date("SW_TurnedDate"), row, from, also);
    const QString start = QStringLiteral("SM_P"), end = p.next(QStringLiteral("SM_P"));
    QStringList figures;
    for (const LedgerColumn &c : ledgerColumns()) {
        // Both ends use the opening edge: the start of the next period is the end of this one, so
        // periods meet without gap or overlap. For 6 bottles stored in May and taken in June with
        // 2 exchanged, May gets 6-0 = 6 and June 2-6 = -4, which add up to the 2 there on 1 July.
        auto at = [&](const QString &day, const QString &bar) {
            return stock::value(c.figure, day, bar, stock::Edge::Opening, c.remainder);
        };
        // One line gives one row a period and bar: summed only over many.
        figures << QString::fromLatin1(many ? "%1SUM(CASE WHEN SM_Bar='' THEN %2-%3 ELSE %4-%5 END) %6"
                                            : "%1(CASE WHEN SM_Bar='' THEN %2-%3 ELSE %4-%5 END) %6")
                       .arg(sign < 0 ? QStringLiteral("-") : QString(), at(end, {}), at(start, {}),
                            at(end, QStringLiteral("SM_Bar")), at(start, QStringLiteral("SM_Bar")),
                            stock::column(c.figure, c.remainder));
    }
    // A row left in twice would double the line's share in the grouped sums, and in a trigger
    // PostgreSQL refuses an upsert that meets the same key twice in one statement.
    const QString distinct = QLatin1String(distinctOf(engine));
    // A period named by two dates of the line, and a bar by both, count
    // once; '' is every bar's key alone.
    return QStringLiteral("SELECT SM_Bar,SM_P %5,FD_No,%1 FROM (%2) SW WHERE SM_P IS NOT NULL AND SM_Bar IS NOT "
                          "NULL AND (SM_K=1 OR SM_Bar<>'') AND (SM_K<3 OR SW_StorePrintSetNo IS NULL OR "
                          "SM_Bar<>SW_StorePrintSetNo) AND (SM_N<2 OR SM_P %3 SM_M1) AND (SM_N<3 OR SM_P %3 "
                          "SM_M2) AND (SM_N<4 OR SM_P %3 SM_M3)%4")
        .arg(figures.join(u','), lines, distinct, many ? QStringLiteral(" GROUP BY SM_Bar,SM_P,FD_No") : QString(),
             QLatin1String(p.key));
}

QStringList ledgerColumnNames()
{
    QStringList names;
    for (const LedgerColumn &c : ledgerColumns())
        names << stock::column(c.figure, c.remainder);
    return names;
}

QString addTo(Engine engine, const Period &p, const QString &row, const QString &from, const QString &also, int sign)
{
    const QString table = QLatin1String(p.table);
    QStringList sums;
    for (const QString &name : ledgerColumnNames())
        sums << QStringLiteral("%1=%2.%1+excluded.%1").arg(name, table);
    // Adds to the row that is there or starts a new one, so no period has to be prepared; a row
    // that comes back to 0 stays. SQLite needs a WHERE in the select to tell ON CONFLICT from the
    // ON of a join, and periodFigures() always writes one.
    return QStringLiteral("INSERT INTO %4(SM_Bar,%5,FD_No,%1) %2 ON CONFLICT(SM_Bar,%5,FD_No) DO UPDATE SET %3")
        .arg(ledgerColumnNames().join(u','), periodFigures(engine, p, row, from, also, sign), sums.join(u','), table,
             QLatin1String(p.key));
}

// The months of a venue's days, summed: the same figures as from the lines
// at a fraction of the work.
QString monthsFromDays(Engine engine, const QString &also)
{
    const Period months = monthsOf(engine);
    const QString month = months.start(QStringLiteral("SM_Day"));
    QStringList sums;
    for (const QString &name : ledgerColumnNames())
        sums << QStringLiteral("SUM(%1) %1").arg(name);
    return QStringLiteral("SELECT SM_Bar,%1 SM_Month,FD_No,%2 FROM StoredWineStockDays%3 GROUP BY SM_Bar,%1,FD_No")
        .arg(month, sums.join(u','), also);
}

QString fillDays(Engine engine)
{
    // The condition makes the insert select nothing once the table has a row, so running the
    // statements again does not add the lines a second time.
    return addTo(engine, daysOf(engine), QStringLiteral("StoredWine."), QStringLiteral("StoredWine,"),
                 QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM StoredWineStockDays)"), 1);
}

QString fillMonths(Engine engine)
{
    // Reads the days, so it must run after fillDays(). Grouped keys going into an empty table
    // cannot collide, so this insert needs no ON CONFLICT.
    return QStringLiteral("INSERT INTO StoredWineStockMonths(SM_Bar,SM_Month,FD_No,%1) %2")
        .arg(ledgerColumnNames().join(u','),
             monthsFromDays(engine, QStringLiteral(" WHERE NOT EXISTS (SELECT 1 FROM StoredWineStockMonths)")));
}

QString updatedColumns()
{
    QStringList out;
    for (const char *c : kLineColumns)
        out << QLatin1String(c);
    return out.join(u',');
}

} // namespace

bool engineKeepsStockLedger(Engine engine)
{
    return engine == Engine::Sqlite || engine == Engine::Postgres;
}

QStringList stockLedgerStatements(Engine engine)
{
    if (!engineKeepsStockLedger(engine))
        return {};
    const bool lite = engine == Engine::Sqlite;
    QStringList columns;
    for (const LedgerColumn &c : ledgerColumns())
        columns << stock::column(c.figure, c.remainder)
                + (c.remainder ? QStringLiteral(" NUMERIC(18,2) NOT NULL DEFAULT 0")
                               : QStringLiteral(" INTEGER NOT NULL DEFAULT 0"));
    auto table = [&](const Period &p) {
        return QStringLiteral("CREATE TABLE IF NOT EXISTS %3 (SM_Bar VARCHAR(10) NOT NULL, %4 DATE NOT NULL, FD_No "
                              "VARCHAR(10) NOT NULL, %1, PRIMARY KEY (SM_Bar, %4, FD_No))%2")
            .arg(columns.join(QStringLiteral(", ")), lite ? QStringLiteral(" WITHOUT ROWID") : QString(),
                 QLatin1String(p.table), QLatin1String(p.key));
    };
    const Period months = monthsOf(engine), days = daysOf(engine);
    // The lines already there, once, and the months from their days: the
    // triggers keep both from then on.
    QStringList out{table(months), table(days), fillDays(engine), fillMonths(engine)};
    const QString oldRow = lite ? QStringLiteral("old.") : QStringLiteral("OLD.");
    const QString newRow = lite ? QStringLiteral("new.") : QStringLiteral("NEW.");
    // An update takes out the old row's share and adds the new one's: 6 bottles changed to 4 give
    // -6 and +4, and a changed date or bar moves the share to another key. Cancelling a line works
    // the same way, as the cancelled new row selects nothing.
    auto drop = [&](const Period &p) { return addTo(engine, p, oldRow, {}, {}, -1) + QLatin1Char(';'); };
    auto add = [&](const Period &p) { return addTo(engine, p, newRow, {}, {}, 1) + QLatin1Char(';'); };
    if (lite) {
        // Triggers of their own per ledger: a venue that had the months
        // gains the days' without its triggers being made again.
        for (const auto &[p, name] : {std::pair{months, "Stock"}, std::pair{days, "StockDay"}}) {
            const QString n = QLatin1String(name);
            // IF NOT EXISTS leaves a trigger that is already there with its old body, even when
            // the figures built here have changed since.
            out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS tr_StoredWine_%1Insert AFTER INSERT ON StoredWine "
                                  "BEGIN %2 END")
                       .arg(n, add(p))
                << QStringLiteral("CREATE TRIGGER IF NOT EXISTS tr_StoredWine_%1Delete AFTER DELETE ON StoredWine "
                                  "BEGIN %2 END")
                       .arg(n, drop(p))
                << QStringLiteral("CREATE TRIGGER IF NOT EXISTS tr_StoredWine_%1Update AFTER UPDATE OF %2 ON "
                                  "StoredWine BEGIN %3%4 END")
                       .arg(n, updatedColumns(), drop(p), add(p));
        }
        return out;
    }
    // One function serves three events: an insert has no OLD row and a delete no NEW one, so TG_OP
    // guards each half. It must exist before the trigger that names it. PostgreSQL ignores what an
    // AFTER row trigger returns, hence NULL.
    out << QStringLiteral(
               "CREATE OR REPLACE FUNCTION sw_stored_wine_stock_months() RETURNS trigger LANGUAGE plpgsql "
               "AS $body$ BEGIN IF TG_OP <> 'INSERT' THEN %1%2 END IF; IF TG_OP <> 'DELETE' THEN %3%4 END IF; "
               "RETURN NULL; END $body$")
               .arg(drop(months), drop(days), add(months), add(days))
        // At commit: the month's row of a drink is the same for every desk
        // saving that drink, and is held only from there to the commit's end.
        << QStringLiteral("DROP TRIGGER IF EXISTS tr_StoredWine_StockMonths ON StoredWine")
        << QStringLiteral("CREATE CONSTRAINT TRIGGER tr_StoredWine_StockMonths AFTER INSERT OR DELETE OR UPDATE OF %1 "
                          "ON StoredWine DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION "
                          "sw_stored_wine_stock_months()")
               .arg(updatedColumns());
    return out;
}

QStringList stockLedgerRefill(Engine engine)
{
    if (!engineKeepsStockLedger(engine))
        return {};
    // Both tables are emptied first, since the fills do nothing on a table that has rows, and the
    // days are filled before the months made from them.
    return {QStringLiteral("DELETE FROM StoredWineStockDays"), QStringLiteral("DELETE FROM StoredWineStockMonths"),
            fillDays(engine), fillMonths(engine)};
}

bool createStockLedger(Db &db, QString *error)
{
    return runEngineStatements(db, stockLedgerStatements(db.settings().engine), error);
}

// Gives the number of ledger keys (bar, period and drink) with a differing figure, 0 on an engine
// without ledgers, or -1 with the error text set when the query fails; error must not be null.
qint64 stockLedgerMismatches(Db &db, QString *error)
{
    const Engine engine = db.settings().engine;
    if (!engineKeepsStockLedger(engine))
        return 0;
    QStringList kept, made, differs;
    for (const QString &name : ledgerColumnNames()) {
        // The ledger's figures and the negated fresh ones are summed by key: 6 kept against 5 made
        // leaves 1 and counts. A key found on one side only counts too, unless its figures are all
        // 0. The 0.001 leaves room for SQLite's floating-point sums.
        kept << name;
        made << QStringLiteral("-") + name;
        differs << QStringLiteral("Abs(Sum(%1))>0.001").arg(name);
    }
    // Each ledger less what it is made of, the days from the lines and the
    // months from the days: every key must come to zero.
    auto differing = [&](const char *table, const char *key, const QString &source) {
        return QStringLiteral("SELECT COUNT(*) FROM (SELECT SM_Bar FROM (SELECT SM_Bar,%5,FD_No,%1 FROM %6 UNION ALL "
                              "SELECT SM_Bar,%5,FD_No,%2 FROM (%3) M) D GROUP BY SM_Bar,%5,FD_No HAVING %4) X")
            .arg(kept.join(u','), made.join(u','), source, differs.join(QStringLiteral(" OR ")), QLatin1String(key),
                 QLatin1String(table));
    };
    const QString sql = QStringLiteral("SELECT (%1)+(%2)")
                            .arg(differing("StoredWineStockDays", "SM_Day",
                                           periodFigures(engine, daysOf(engine), QStringLiteral("StoredWine."),
                                                         QStringLiteral("StoredWine,"), {}, 1)),
                                 differing("StoredWineStockMonths", "SM_Month", monthsFromDays(engine, {})));
    QSqlQuery q(db.handle());
    if (!q.exec(sql) || !q.next()) {
        *error = q.lastError().text();
        return -1;
    }
    return q.value(0).toLongLong();
}

// On PostgreSQL the trigger is off for the other connections as well, once committed, and stays
// off until resumeStockLedger(); what is written to StoredWine in between does not reach the
// ledgers. SQLite's triggers stay on, and true then means there was nothing to do.
bool pauseStockLedger(Db &db, QString *error)
{
    if (db.settings().engine != Engine::Postgres)
        return true;
    return runEngineStatements(db, {QStringLiteral("ALTER TABLE StoredWine DISABLE TRIGGER tr_StoredWine_StockMonths")},
                               error);
}

bool resumeStockLedger(Db &db, QString *error)
{
    if (db.settings().engine != Engine::Postgres)
        return true;
    // Switching the trigger on does not replay the changes it missed, so both ledgers are made
    // again from the lines.
    return runEngineStatements(
        db,
        QStringList{QStringLiteral("ALTER TABLE StoredWine ENABLE TRIGGER tr_StoredWine_StockMonths")}
            + stockLedgerRefill(Engine::Postgres),
        error);
}

} // namespace sw
