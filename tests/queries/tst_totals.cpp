/*
 * Checks the stock totals of StoredWineTotals against a second reckoning in SQL, against figures
 * worked by hand, and by the shape of the statements it builds. randomHistory() fills a database,
 * changeHistory() alters it, and ledgerOf() lets the kept ledgers be compared with a refill from
 * the lines. sameAsTheSubQueries() binds the parameters filled by statement() to oracle() too, so
 * both must use the same names. Further slots drive the screen, read SQLite's query plans and
 * check the SQL Server text without a server.
 */
#include "queries/QueryStoreWineTotalfrm.h"
#include "queries/StoredWineTotals.h"

#include "db/StatementCatalogue.h"
#include "db/StockLedger.h"

#include "support/Screenshot.h"
#include "support/TestModalRunner.h"
#include "ui/GridExport.h"

#include "support/QueryPlan.h"
#include "support/TestSysset.h"
#include "support/VenueStatistics.h"

#include <QAbstractItemView>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

using namespace sw;
using namespace sw::test;

namespace {

// The thirteen sub-queries as the figures are defined, joined to Food with
// LEFT JOINs: the oracle the single scan must agree with.
QString oracle(const Dialect &d, bool bar, bool remainder)
{
    // :b and :e bound the range, :t is the business day and :p the bar. The values come from the
    // Params that StoredWineTotals::statement() filled, so a parameter renamed there must be
    // renamed here.
    const QString B = d.dateParam(QStringLiteral(":b")), E = d.dateParam(QStringLiteral(":e")),
                  T = d.dateParam(QStringLiteral(":t")), P = QStringLiteral(":p");
    // Opened bottles are either counted as lines or summed by what is left in them: 0.25, 0.5 and
    // 0.75 give 3 in the first mode and 1.5 in the second. Count() skips NULL, so a line without a
    // SW_SpareQuantity would not be counted.
    const QString agg = remainder ? QStringLiteral("Sum(SW_SpareQuantity)") : QStringLiteral("Count(SW_SpareQuantity)");
    QStringList q;
    // The first branch adds up the whole venue, the second one bar. In both, aliases beginning
    // with Z take lines with SW_OpenedFlag=0 and those beginning with K the opened ones, and each
    // sub-query leaves cancelled lines out.
    if (!bar) {
        // Opening stock: a line stored before :b counts in full if it is not taken, or taken on :b
        // or later; if taken earlier, just its exchanged bottles remain. With 4 stored and 2
        // exchanged on 11-25, a range from 12-01 opens with 2. ZQM is the same at :e with the
        // comparisons shifted, so that the last day's movements are already in. A line marked
        // taken whose date is NULL fits neither case and adds 0.
        q << QStringLiteral(
                 "(Select FD_No,Sum(Case When ((SW_Resumed=0) Or (SW_Resumed=1 And SW_ResumeDate>=%1)) then "
                 "SW_Quantity When (SW_Resumed=1 And SW_ResumeDate<%1) then SW_ResumeExchangeQuantity else 0 "
                 "end) JieCun From StoredWine Where (SW_StoreDate<%1) And (SW_OpenedFlag=0) And "
                 "(SW_CanceledFlag=0) And ((SW_TurnedStore=0) Or (SW_TurnedStore=1 And SW_TurnedDate>=%1)) "
                 "Group By FD_No) ZQC")
                 .arg(B)
          << QStringLiteral(
                 "(Select FD_No,Sum(SW_Quantity) Cun from StoredWine Where (SW_StoreDate Between %1 And %2) "
                 "And (SW_OpenedFlag=0) And (SW_CanceledFlag=0) And (SW_StoreContinueFlag=0) Group By FD_No) ZC")
                 .arg(B, E)
          << QStringLiteral("(Select FD_No,Sum(SW_Quantity) XuCun from StoredWine Where (SW_StoreDate Between %1 And "
                            "%2) And (SW_OpenedFlag=0) And (SW_CanceledFlag=0) And (SW_StoreContinueFlag=1) Group By "
                            "FD_No) ZXC")
                 .arg(B, E)
          << QStringLiteral("(Select FD_No,Sum(SW_Quantity) Qu,Sum(SW_ResumeExchangeQuantity) Ex from StoredWine Where "
                            "(SW_ResumeDate Between %1 And %2) And (SW_Resumed=1) And (SW_OpenedFlag=0) And "
                            "(SW_CanceledFlag=0) And (SW_TurnedStore=0) Group By FD_No) ZQ")
                 .arg(B, E)
          << QStringLiteral("(Select FD_No,Sum(Case When SW_ResumeExchangeQuantity>0 then SW_ResumeExchangeQuantity "
                            "else SW_Quantity end) Chong From StoredWine Where (SW_TurnedDate Between %1 And %2) And "
                            "(SW_TurnedStore=1) And (SW_OpenedFlag=0) And (SW_CanceledFlag=0) Group By FD_No) ZCG")
                 .arg(B, E)
          << QStringLiteral(
                 "(Select FD_No,Sum(Case When ((SW_Resumed=0) Or (SW_Resumed=1 And SW_ResumeDate>%1)) then "
                 "SW_Quantity When (SW_Resumed=1 And SW_ResumeDate<=%1) then SW_ResumeExchangeQuantity else 0 "
                 "end) JieCun From StoredWine Where (SW_StoreDate<=%1) And (SW_OpenedFlag=0) And "
                 "(SW_CanceledFlag=0) And ((SW_TurnedStore=0) Or (SW_TurnedStore=1 And SW_TurnedDate>%1)) "
                 "Group By FD_No) ZQM")
                 .arg(E)
          << QStringLiteral("(Select FD_No,Sum(SW_Quantity) GuoQi From StoredWine Where (SW_Resumed=0) And "
                            "(SW_TurnedStore=0) And (SW_OpenedFlag=0) And (SW_CanceledFlag=0) And (Not SW_EndDate Is "
                            "Null) And (SW_EndDate<%1) Group By FD_No) ZGQ")
                 .arg(T)
          << QStringLiteral("(Select FD_No,%2 JieCun From StoredWine Where (SW_StoreDate<%1) And (SW_OpenedFlag=1) And "
                            "(SW_CanceledFlag=0) And ((SW_Resumed=0) Or (SW_Resumed=1 And SW_ResumeDate>=%1)) And "
                            "((SW_TurnedStore=0) Or (SW_TurnedStore=1 And SW_TurnedDate>=%1)) Group By FD_No) KQC")
                 .arg(B, agg)
          << QStringLiteral("(Select FD_No,%3 Cun from StoredWine Where (SW_StoreDate Between %1 And %2) And "
                            "(SW_OpenedFlag=1) And (SW_CanceledFlag=0) Group By FD_No) KC")
                 .arg(B, E, agg)
          << QStringLiteral("(Select FD_No,%3 Qu from StoredWine Where (SW_ResumeDate Between %1 And %2) And "
                            "(SW_Resumed=1) And (SW_OpenedFlag=1) And (SW_CanceledFlag=0) And (SW_TurnedStore=0) Group "
                            "By FD_No) KQ")
                 .arg(B, E, agg)
          << QStringLiteral("(Select FD_No,%3 Chong From StoredWine Where (SW_TurnedDate Between %1 And %2) And "
                            "(SW_TurnedStore=1) And (SW_OpenedFlag=1) And (SW_CanceledFlag=0) Group By FD_No) KCG")
                 .arg(B, E, agg)
          << QStringLiteral(
                 "(Select FD_No,%2 JieCun From StoredWine Where (SW_StoreDate<=%1) And (SW_OpenedFlag=1) And "
                 "(SW_CanceledFlag=0) And ((SW_Resumed=0) Or (SW_Resumed=1 And SW_ResumeDate>%1)) And "
                 "((SW_TurnedStore=0) Or (SW_TurnedStore=1 And SW_TurnedDate>%1)) Group By FD_No) KQM")
                 .arg(E, agg)
          << QStringLiteral(
                 "(Select FD_No,%2 GuoQi From StoredWine Where (SW_Resumed=0) And (SW_TurnedStore=0) And "
                 "(SW_OpenedFlag=1) And (SW_CanceledFlag=0) And (Not SW_EndDate Is Null) And (SW_EndDate<%1) "
                 "Group By FD_No) KGQ")
                 .arg(T, agg);
    } else {
        // A line stays with the bar that stored it even when another bar gave it back, and that
        // other bar carries the difference. With 6 bottles stored at 01 and taken at 02 before the
        // range, 1 exchanged, bar 01 opens with 6 and bar 02 with 1-6=-5, together the venue's 1.
        // Deposits, confiscations and expired lines go by SW_StorePrintSetNo, withdrawals by
        // SW_ResumePrintSetNo. Confiscations here sum SW_Quantity alone, where the venue's figure
        // prefers a positive exchange quantity.
        q << QStringLiteral(
                 "(Select FD_No,Sum(Case When (SW_StorePrintSetNo=%2) And ((SW_Resumed=0) Or (SW_Resumed=1 "
                 "And SW_ResumeDate>=%1) Or (SW_Resumed=1 And SW_ResumePrintSetNo<>%2)) then SW_Quantity When "
                 "(SW_StorePrintSetNo=%2) And (SW_Resumed=1 And SW_ResumeDate<%1 And SW_ResumePrintSetNo=%2) "
                 "then SW_ResumeExchangeQuantity When (SW_StorePrintSetNo<>%2 And SW_ResumePrintSetNo=%2 And "
                 "SW_ResumeDate<%1) then SW_ResumeExchangeQuantity-SW_Quantity else 0 end) JieCun From "
                 "StoredWine Where (SW_StoreDate<%1) And (SW_OpenedFlag=0) And (SW_CanceledFlag=0) And "
                 "((SW_TurnedStore=0) Or (SW_TurnedStore=1 And SW_TurnedDate>=%1)) Group By FD_No) ZQC")
                 .arg(B, P)
          << QStringLiteral("(Select FD_No,Sum(SW_Quantity) Cun from StoredWine Where (SW_StoreDate Between %1 And %2) "
                            "And (SW_OpenedFlag=0) And (SW_CanceledFlag=0) And (SW_StoreContinueFlag=0) And "
                            "(SW_StorePrintSetNo=%3) Group By FD_No) ZC")
                 .arg(B, E, P)
          << QStringLiteral("(Select FD_No,Sum(SW_Quantity) XuCun from StoredWine Where (SW_StoreDate Between %1 And "
                            "%2) And (SW_OpenedFlag=0) And (SW_CanceledFlag=0) And (SW_StoreContinueFlag=1) And "
                            "(SW_StorePrintSetNo=%3) Group By FD_No) ZXC")
                 .arg(B, E, P)
          << QStringLiteral(
                 "(Select FD_No,Sum(SW_Quantity) Qu,Sum(SW_ResumeExchangeQuantity) Ex from StoredWine Where "
                 "(SW_ResumeDate Between %1 And %2) And (SW_Resumed=1) And (SW_OpenedFlag=0) And "
                 "(SW_CanceledFlag=0) And (SW_ResumePrintSetNo=%3) And (SW_TurnedStore=0) Group By FD_No) ZQ")
                 .arg(B, E, P)
          << QStringLiteral("(Select FD_No,Sum(SW_Quantity) Chong From StoredWine Where (SW_TurnedDate Between %1 And "
                            "%2) And (SW_TurnedStore=1) And (SW_OpenedFlag=0) And (SW_CanceledFlag=0) And "
                            "(SW_StorePrintSetNo=%3) Group By FD_No) ZCG")
                 .arg(B, E, P)
          << QStringLiteral(
                 "(Select FD_No,Sum(Case When (SW_StorePrintSetNo=%2) And ((SW_Resumed=0) Or (SW_Resumed=1 "
                 "And SW_ResumeDate>%1) Or (SW_Resumed=1 And SW_ResumePrintSetNo<>%2)) then SW_Quantity When "
                 "(SW_StorePrintSetNo=%2) And (SW_Resumed=1 And SW_ResumeDate<=%1 And SW_ResumePrintSetNo=%2) "
                 "then SW_ResumeExchangeQuantity When (SW_StorePrintSetNo<>%2 And SW_ResumePrintSetNo=%2 And "
                 "SW_ResumeDate<=%1) then SW_ResumeExchangeQuantity-SW_Quantity else 0 end) JieCun From "
                 "StoredWine Where (SW_StoreDate<=%1) And (SW_OpenedFlag=0) And (SW_CanceledFlag=0) And "
                 "((SW_TurnedStore=0) Or (SW_TurnedStore=1 And SW_TurnedDate>%1)) Group By FD_No) ZQM")
                 .arg(E, P)
          << QStringLiteral("(Select FD_No,Sum(SW_Quantity) GuoQi From StoredWine Where (SW_Resumed=0) And "
                            "(SW_TurnedStore=0) And (SW_OpenedFlag=0) And (SW_CanceledFlag=0) And (Not SW_EndDate Is "
                            "Null) And (SW_EndDate<%1) And (SW_StorePrintSetNo=%2) Group By FD_No) ZGQ")
                 .arg(T, P)
          << QStringLiteral("(Select FD_No,%3 JieCun From StoredWine Where (SW_StoreDate<%1) And (SW_OpenedFlag=1) And "
                            "(SW_CanceledFlag=0) And ((SW_Resumed=0) Or (SW_Resumed=1 And SW_ResumeDate>=%1 And "
                            "SW_ResumePrintSetNo=%2) Or (SW_Resumed=1 And SW_ResumePrintSetNo<>%2)) And "
                            "((SW_TurnedStore=0) Or (SW_TurnedStore=1 And SW_TurnedDate>=%1)) And "
                            "(SW_StorePrintSetNo=%2) Group By FD_No) KQC")
                 .arg(B, P, agg)
          << QStringLiteral("(Select FD_No,%4 Cun from StoredWine Where (SW_StoreDate Between %1 And %2) And "
                            "(SW_OpenedFlag=1) And (SW_CanceledFlag=0) And (SW_StorePrintSetNo=%3) Group By FD_No) KC")
                 .arg(B, E, P, agg)
          << QStringLiteral("(Select FD_No,%4 Qu from StoredWine Where (SW_ResumeDate Between %1 And %2) And "
                            "(SW_Resumed=1) And (SW_OpenedFlag=1) And (SW_CanceledFlag=0) And (SW_ResumePrintSetNo=%3) "
                            "And (SW_TurnedStore=0) Group By FD_No) KQ")
                 .arg(B, E, P, agg)
          << QStringLiteral("(Select FD_No,%4 Chong From StoredWine Where (SW_TurnedDate Between %1 And %2) And "
                            "(SW_TurnedStore=1) And (SW_OpenedFlag=1) And (SW_CanceledFlag=0) And "
                            "(SW_StorePrintSetNo=%3) Group By FD_No) KCG")
                 .arg(B, E, P, agg)
          << QStringLiteral(
                 "(Select FD_No,%3 JieCun From StoredWine Where (SW_StoreDate<=%1) And (SW_OpenedFlag=1) And "
                 "(SW_CanceledFlag=0) And ((SW_Resumed=0) Or (SW_Resumed=1 And SW_ResumeDate>%1 And "
                 "SW_ResumePrintSetNo=%2) Or (SW_Resumed=1 And SW_ResumePrintSetNo<>%2)) And "
                 "((SW_TurnedStore=0) Or (SW_TurnedStore=1 And SW_TurnedDate>%1)) And "
                 "(SW_StorePrintSetNo=%2) Group By FD_No) KQM")
                 .arg(E, P, agg)
          << QStringLiteral(
                 "(Select FD_No,%3 GuoQi From StoredWine Where (SW_Resumed=0) And (SW_TurnedStore=0) And "
                 "(SW_OpenedFlag=1) And (SW_CanceledFlag=0) And (Not SW_EndDate Is Null) And (SW_EndDate<%1) "
                 "And SW_StorePrintSetNo=%2 Group By FD_No) KGQ")
                 .arg(T, P, agg);
    }
    // Must follow the order of the sub-queries above, because each join condition finds its alias
    // by position.
    const QStringList names{"ZQC", "ZC", "ZXC", "ZQ", "ZCG", "ZQM", "ZGQ", "KQC", "KC", "KQ", "KCG", "KQM", "KGQ"};
    QString joins;
    // Both texts go into one arg() call, which fills %1 and %2 in a single pass, so nothing inside
    // a sub-query can be taken for a place marker.
    for (int i = 0; i < q.size(); ++i)
        joins += QStringLiteral(" LEFT JOIN %1 ON FD.FD_No=%2.FD_No").arg(q.at(i), names.at(i));
    // COALESCE turns the NULLs of a drink without matching lines into 0, so each storable drink
    // has a row. The output names must be those of StoredWineTotals::figures(), by which
    // figuresOf() reads both statements; the figure of ZXC therefore goes out as ZC_XuCun.
    return QStringLiteral(
               "Select FD.FD_No,COALESCE(ZQC.JieCun,0) ZQC_JieCun,COALESCE(ZC.Cun,0) ZC_Cun,COALESCE(ZXC.XuCun,0) "
               "ZC_XuCun,COALESCE(ZQ.Qu,0) ZQ_Qu,COALESCE(ZQ.Ex,0) ZQ_Ex,COALESCE(ZCG.Chong,0) ZCG_Chong,"
               "COALESCE(ZQM.JieCun,0) ZQM_JieCun,COALESCE(ZGQ.GuoQi,0) ZGQ_GuoQi,COALESCE(KQC.JieCun,0) KQC_JieCun,"
               "COALESCE(KC.Cun,0) KC_Cun,COALESCE(KQ.Qu,0) KQ_Qu,COALESCE(KCG.Chong,0) KCG_Chong,"
               "COALESCE(KQM.JieCun,0) KQM_JieCun,COALESCE(KGQ.GuoQi,0) KGQ_GuoQi From Food FD%1 Where "
               "FD.FD_CanStore=1 Order By FD.FD_No")
        .arg(joins);
}

// Figures per item, as "FD_No figure" → value, zero rows left out.
QMap<QString, double> figuresOf(QSqlQuery &q)
{
    // Leaving out zeros makes a drink without a row equal to one with a row of zeros. The test is
    // exact, so a sum that ended a hair away from 0 would stay as an entry and show when the keys
    // are compared. A figure added to figures() is read here without a change, but oracle() must
    // then select it as well.
    QMap<QString, double> out;
    while (q.next())
        for (const QString &f : StoredWineTotals::figures()) {
            const double v = q.value(f).toDouble();
            if (v != 0)
                out.insert(q.value(QStringLiteral("FD_No")).toString() + u' ' + f, v);
        }
    return out;
}

// Random lines of every state, around 2026-12-13, over two bars and none.
bool randomHistory(TestDb &db, int lines, quint32 seed)
{
    // The caller fixes the seed, so a failure can be repeated. All draws share this generator:
    // adding or reordering a bounded() call changes the lines that follow it.
    QRandomGenerator r(seed);
    QList<Params> food;
    // F6 can't be stored, yet lines below may name it, so the totals have to leave out a drink
    // that does have lines.
    for (int i = 1; i <= 6; ++i)
        food << Params{{"FD_No", QStringLiteral("F%1").arg(i)},
                       {"FD_Name", QStringLiteral("酒%1").arg(i)},
                       {"FD_CanStore", i == 6 ? 0 : 1}};
    if (!db.insert(QStringLiteral("Food"), food))
        return false;
    const QDate today(2026, 12, 13);
    const QStringList bars{"01", "02", ""};
    QList<Params> rows;
    for (int i = 0; i < lines; ++i) {
        // bounded(60) gives 0 to 59, so deposits run from 2026-10-15 to 2026-12-13 and touch three
        // months.
        const QDate stored = today.addDays(-int(r.bounded(60)));
        const bool opened = r.bounded(3) == 0;
        // An opened line has 0 whole bottles and a remainder from 0.00 to 0.99; an unopened one
        // has 0 to 6 bottles and no remainder.
        Params p{{"SW_No", QStringLiteral("R%1").arg(i)},
                 {"FD_No", QStringLiteral("F%1").arg(1 + r.bounded(6))},
                 {"SW_OpenedFlag", opened ? 1 : 0},
                 {"SW_Quantity", opened ? 0 : int(r.bounded(7))},
                 {"SW_SpareQuantity", opened ? double(r.bounded(100)) / 100 : 0.0},
                 {"SW_StoreDate", stored.toString(Qt::ISODate)},
                 {"SW_StoreContinueFlag", r.bounded(5) == 0 ? 1 : 0},
                 {"SW_CanceledFlag", r.bounded(8) == 0 ? 1 : 0}};
        // About one line in six gets no end date, the case for which the oracle tests SW_EndDate
        // for NULL.
        if (r.bounded(6) != 0)
            p.insert("SW_EndDate", stored.addDays(int(r.bounded(40))).toString(Qt::ISODate));
        const QString bar = bars.at(r.bounded(3));
        if (!bar.isEmpty())
            p.insert("SW_StorePrintSetNo", bar);
        // 0 leaves the line in stock, 1 takes it, 2 confiscates it and 3 does both. The last is
        // the awkward one: withdrawals ask for SW_TurnedStore=0, so such a line may count among
        // the confiscations but not among the withdrawals.
        const int state = int(r.bounded(4));
        if (state == 1 || state == 3) {
            p.insert("SW_Resumed", 1);
            // One in ten taken lines gets no date. The others are taken up to 29 days after the
            // deposit, which can be later than the business day: a line taken on 12-20 is still in
            // the closing stock of 12-13.
            if (r.bounded(10) != 0)
                p.insert("SW_ResumeDate", stored.addDays(int(r.bounded(30))).toString(Qt::ISODate));
            // Drawn apart from the storing bar, so some lines are stored at one bar and taken at
            // the other, the case that gives a bar a negative share.
            const QString back = bars.at(r.bounded(3));
            if (!back.isEmpty())
                p.insert("SW_ResumePrintSetNo", back);
            p.insert("SW_ResumeExchangeQuantity", opened ? 0 : int(r.bounded(3)));
        }
        if (state >= 2) {
            p.insert("SW_TurnedStore", 1);
            if (r.bounded(10) != 0)
                p.insert("SW_TurnedDate", stored.addDays(int(r.bounded(50))).toString(Qt::ISODate));
        }
        rows << p;
    }
    return db.insert(QStringLiteral("StoredWine"), rows);
}

// What the desks do to lines once written, on every fifth or so: given
// back at either bar with or without an exchange, confiscated, cancelled and
// restored, moved to another drink, bar or day, and removed.
bool changeHistory(TestDb &db)
{
    // The order counts, as a line can meet several of these. SW_ID 63 divides by 7 and by 9: if
    // still in stock it is taken on 12-02 at bar 02 with 1 exchanged, then moved to 11-30 at bar
    // 01 with the exchange kept. SW_ID 221 is 13 times 17, so it is cancelled and then restored.
    // The deletion comes last, so that lines altered before, such as 217, are among those removed.
    const char *const changes[]
        = {"UPDATE StoredWine SET SW_Resumed=1,SW_ResumeDate='2026-12-02',SW_ResumePrintSetNo='02',"
           "SW_ResumeExchangeQuantity=1 WHERE SW_ID % 7=0 AND SW_Resumed=0",
           "UPDATE StoredWine SET SW_Resumed=1,SW_ResumeDate='2026-11-30',SW_ResumePrintSetNo='01' WHERE SW_ID % 9=0",
           "UPDATE StoredWine SET SW_TurnedStore=1,SW_TurnedDate='2026-11-28' WHERE SW_ID % 11=0",
           "UPDATE StoredWine SET SW_CanceledFlag=1 WHERE SW_ID % 13=0",
           "UPDATE StoredWine SET SW_CanceledFlag=0 WHERE SW_ID % 17=0",
           "UPDATE StoredWine SET SW_Quantity=SW_Quantity+1,SW_StorePrintSetNo='01',FD_No='F2' WHERE SW_ID % 19=0",
           "UPDATE StoredWine SET SW_EndDate=NULL WHERE SW_ID % 23=0",
           "UPDATE StoredWine SET SW_StoreDate='2026-10-31',SW_EndDate='2026-12-01' WHERE SW_ID % 29=0",
           "DELETE FROM StoredWine WHERE SW_ID % 31=0"};
    // Other programs' writes: beside the desk's statements.
    QSqlQuery q(db.db().handle());
    // Stops at the first statement that fails, and the caller's QVERIFY then ends the test before
    // a half-changed history is compared.
    for (const char *sql : changes)
        if (!q.exec(QString::fromLatin1(sql)))
            return false;
    return true;
}

// Both ledgers as "table bar period item figure" → value, zeros left out.
QMap<QString, double> ledgerOf(Db &db)
{
    // A key such as "StoredWineStockDays 01 2026-11-20 F2 3" ends in the column number of the
    // figure, from 3 for SM_Whole to 8 for SM_ExpiredOpenedLines. A row whose figures went back to
    // 0 leaves no key, so a kept ledger may still hold it where a refill has no such row.
    QMap<QString, double> out;
    // Each text holds a table and its period column, parted by a blank, so one statement serves
    // both ledgers.
    for (const char *table : {"StoredWineStockMonths SM_Month", "StoredWineStockDays SM_Day"}) {
        const QStringList named = QString::fromLatin1(table).split(u' ');
        QSqlQuery q = db.newQuery();
        // Table and column names can't be bound as values, so arg() puts them in from the fixed
        // list above. A failed query gives an empty map, which the caller's isEmpty() check
        // reports for the kept ledger.
        if (!db.openQuery(q,
                          QStringLiteral("SELECT SM_Bar,%1,FD_No,SM_Whole,SM_Opened,SM_OpenedLines,SM_Expired,"
                                         "SM_ExpiredOpened,SM_ExpiredOpenedLines FROM %2")
                              .arg(named[1], named[0])))
            return {};
        // left(10) keeps the date alone where a driver hands back a time with it. The limit of
        // 0.001 drops what adding and subtracting fractions such as 0.07 can leave behind.
        while (q.next())
            for (int i = 3; i < 9; ++i)
                if (const double v = q.value(i).toDouble(); qAbs(v) > 0.001)
                    out.insert(
                        QStringLiteral("%1 %2 %3 %4 %5")
                            .arg(named[0], q.value(0).toString(), q.value(1).toString().left(10), q.value(2).toString())
                            .arg(i),
                        v);
    }
    return out;
}

// The totals of a range as the bar asks for them on the business day the
// histories here end on.
StoredWineTotals::Filter range(const QDate &begin, const QDate &end, const QString &bar = {}, bool remainder = false)
{
    // An empty bar stands for the whole venue. The order of begin and end isn't checked, since a
    // backwards range is one of the cases. Drink type and drink keep their defaults;
    // sqlServerStatements() sets them on the result.
    StoredWineTotals::Filter f;
    f.begin = begin;
    f.end = end;
    f.businessDate = QStringLiteral("2026-12-13");
    f.barNo = bar;
    f.openedAsRemainder = remainder;
    return f;
}

} // namespace

// Where a row names an engine, the slot runs on that engine's database. plansOnSqlite() makes its
// own on SQLite, and sqlServerStatements() needs just a Db with settings, so the wording of plans
// and statements is checked whichever engines are tested.
class TestTotals : public QObject
{
    Q_OBJECT

private slots:
    void sameAsTheSubQueries_data();
    void sameAsTheSubQueries();
    void edgeCases_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void edgeCases();
    void screen_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void screen();
    void plansOnSqlite_data();
    void plansOnSqlite();
    void sqlServerStatements_data();
    void sqlServerStatements();
};

// Both opened modes run over the whole venue, while bar 01 counts lines and bar 02 sums
// remainders. The changed rows go through the three bar settings again, because changeHistory()
// moves lines into bar 01 and gives lines back at both bars.
void TestTotals::sameAsTheSubQueries_data()
{
    addEngineColumn();
    QTest::addColumn<QString>("bar");
    QTest::addColumn<bool>("remainder");
    QTest::addColumn<bool>("changed");
    for (Engine e : testEngines()) {
        const QByteArray n = engineName(e).toLatin1();
        QTest::addRow("%s all bars, lines counted", n.constData()) << e << "" << false << false;
        QTest::addRow("%s all bars, remainders summed", n.constData()) << e << "" << true << false;
        QTest::addRow("%s bar 01, lines counted", n.constData()) << e << "01" << false << false;
        QTest::addRow("%s bar 02, remainders summed", n.constData()) << e << "02" << true << false;
        QTest::addRow("%s lines changed, all bars", n.constData()) << e << "" << true << true;
        QTest::addRow("%s lines changed, bar 01", n.constData()) << e << "01" << false << true;
        QTest::addRow("%s lines changed, bar 02", n.constData()) << e << "02" << true << true;
    }
}

// On random history the totals give, figure by figure, what the thirteen
// sub-queries give, for ranges before, around and inside the data, and for a
// range given backwards; also after the lines were changed and removed,
// when the month ledger must still be what the lines make of it.
// STOREWINE_TOTALS_LINES sets the size.
void TestTotals::sameAsTheSubQueries()
{
    SW_ENGINE_DB(db);
    QFETCH(QString, bar);
    QFETCH(bool, remainder);
    QFETCH(bool, changed);
    // qEnvironmentVariableIntValue() gives 0 when the variable is unset or isn't a number, so
    // these cases and negative sizes fall back to 1500.
    const int lines = qEnvironmentVariableIntValue("STOREWINE_TOTALS_LINES") > 0
        ? qEnvironmentVariableIntValue("STOREWINE_TOTALS_LINES")
        : 1500;
    QVERIFY(randomHistory(db, lines, 20261213));
    if (changed) {
        QVERIFY(changeHistory(db));
        // Read before the refill, so this is the ledger as the changes left it. If it then equals
        // the refilled one, no change was missed or booked twice.
        const QMap<QString, double> kept = ledgerOf(db.db());
        QVERIFY(!kept.isEmpty());
        // The engine's own statement, beside the desk's.
        QSqlQuery rebuild(db.db().handle());
        for (const QString &sql : stockLedgerRefill(db.db().settings().engine))
            QVERIFY2(rebuild.exec(sql), qPrintable(rebuild.lastError().text()));
        const QMap<QString, double> rebuilt = ledgerOf(db.db());
        // Keys first: the loop below walks rebuilt alone and would not see an entry that just kept
        // has.
        QCOMPARE(kept.keys(), rebuilt.keys());
        // The same fractions were added in different orders, so the figures are compared within
        // 0.001 and not exactly.
        for (auto it = rebuilt.cbegin(); it != rebuilt.cend(); ++it)
            QVERIFY2(qAbs(kept.value(it.key()) - it.value()) < 0.001, qPrintable(it.key()));
    }
    StoredWineTotals totals(db.db());
    // Part of a month, the whole of November, a span from the earliest possible deposit over two
    // month ends, one range backwards and one around every deposit. Whole and broken months both
    // matter, as the ledgers are kept by month and by day.
    const QList<QPair<QDate, QDate>> ranges{
        {QDate(2026, 12, 1), QDate(2026, 12, 13)}, {QDate(2026, 11, 20), QDate(2026, 11, 30)},
        {QDate(2026, 11, 1), QDate(2026, 11, 30)}, {QDate(2026, 10, 15), QDate(2026, 12, 1)},
        {QDate(2026, 12, 10), QDate(2026, 12, 5)}, {QDate(2025, 1, 1), QDate(2027, 1, 1)}};
    // For 12-10 to 12-05 the oracle's Between matches nothing, so the movements are 0, but opening
    // and closing stock are still taken at their own dates. A line stored on 12-07 can therefore
    // be in the opening stock and not in the closing one.
    for (const auto &[begin, end] : ranges) {
        const StoredWineTotals::Filter f = range(begin, end, bar, remainder);
        Params params;
        QSqlQuery scan = db.db().newQuery();
        QVERIFY(db.db().openQuery(scan, totals.statement(f, &params), params));
        const QMap<QString, double> got = figuresOf(scan);
        // Has to come after statement(), which filled params; the oracle binds the same values by
        // name.
        QSqlQuery reference = db.db().newQuery();
        QVERIFY(db.db().openQuery(reference, oracle(db.db().dialect(), !bar.isEmpty(), remainder), params));
        const QMap<QString, double> want = figuresOf(reference);
        // Without a single figure in want, the loop below would pass and compare nothing.
        QVERIFY(!want.isEmpty());
        // qFuzzyCompare() is relative and of no use next to 0, hence the 1 added on both sides. A
        // figure missing from got reads as 0: where 5 is wanted, 1 is compared with 6 and the test
        // fails.
        for (auto it = want.cbegin(); it != want.cend(); ++it)
            QVERIFY2(qFuzzyCompare(got.value(it.key()) + 1, it.value() + 1),
                     qPrintable(QStringLiteral("%1 %2: %3, not %4")
                                    .arg(begin.toString(Qt::ISODate), it.key())
                                    .arg(got.value(it.key()))
                                    .arg(it.value())));
        // The loop went through the oracle's figures; this finds a figure that just the totals
        // have.
        QCOMPARE(got.keys(), want.keys());
    }
}

// Opening and closing stock with exchanged bottles, cancelled lines never
// counted, the expired figure independent of the range, both opened modes.
void TestTotals::edgeCases()
{
    SW_ENGINE_DB(db);
    // F3 can be stored but gets no line, so the model must drop it and show two rows.
    QVERIFY(db.insert(QStringLiteral("Food"),
                      {{{"FD_No", "F1"}, {"FD_Name", "芝华士"}, {"FD_CanStore", 1}},
                       {{"FD_No", "F2"}, {"FD_Name", "拉菲"}, {"FD_CanStore", 1}},
                       {{"FD_No", "F3"}, {"FD_Name", "果盘"}, {"FD_CanStore", 1}}}));
    auto line = [](const char *no, const char *food, int bottles, const char *stored) {
        return Params{{"SW_No", no}, {"FD_No", food}, {"SW_Quantity", bottles}, {"SW_StoreDate", stored}};
    };
    QList<Params> rows{line("A", "F1", 3, "2026-11-20"),  line("B", "F1", 4, "2026-11-20"),
                       line("C", "F1", 5, "2026-12-05"),  line("O1", "F2", 0, "2026-12-05"),
                       line("O2", "F2", 0, "2026-12-05"), line("O3", "F2", 0, "2026-12-05")};
    rows[0].insert("SW_Resumed", 1); // taken inside the range
    rows[0].insert("SW_ResumeDate", "2026-12-03");
    rows[1].insert("SW_Resumed", 1); // taken before, 2 exchanged
    rows[1].insert("SW_ResumeDate", "2026-11-25");
    rows[1].insert("SW_ResumeExchangeQuantity", 2);
    rows[2].insert("SW_CanceledFlag", 1);
    // i = 3, 4 and 5 give remainders of 0.25, 0.5 and 0.75, together 1.5. The end date 12-10 lies
    // before the business date 12-13, so all three have expired.
    for (int i = 3; i < 6; ++i) {
        rows[i].insert("SW_OpenedFlag", 1);
        rows[i].insert("SW_SpareQuantity", 0.25 * (i - 2));
        rows[i].insert("SW_EndDate", "2026-12-10");
    }
    QVERIFY(db.insert(QStringLiteral("StoredWine"), rows));
    StoredWineTotals totals(db.db());
    std::unique_ptr<RecordModel> m(StoredWineTotals::newModel(nullptr));
    StoredWineTotals::Filter f = range(QDate(2026, 12, 1), QDate(2026, 12, 13));
    QVERIFY(totals.load(f, m.get()));
    QCOMPARE(m->rowCount(), 2); // 果盘 has no figure
    // Rows are addressed by position, F1 as row 0 and F2 as row 1. That holds after the second
    // load too: the 2 bottles exchanged for B still give F1 a figure and with it a row.
    auto v = [&](int row, const char *field) { return m->value(row, QLatin1String(field)).toDouble(); };
    QCOMPARE(v(0, "ZQC_JieCun"), 5.0); // 3 still out + 2 exchanged
    // B was taken on 11-25, before the range, so the 3 bottles of A are the whole figure.
    QCOMPARE(v(0, "ZQ_Qu"), 3.0);
    QCOMPARE(v(0, "ZQM_JieCun"), 2.0); // A exchanged nothing
    QCOMPARE(v(0, "ZC_Cun"), 0.0); // C is cancelled
    QCOMPARE(v(1, "KC_Cun"), 3.0);
    QCOMPARE(v(1, "KGQ_GuoQi"), 3.0);
    f.openedAsRemainder = true;
    f.begin = QDate(2026, 12, 12); // the expired figure ignores the range
    // Loading into the same model has to replace its rows: if they were added at the end, row 1
    // would still give the 3.0 of the first load.
    QVERIFY(totals.load(f, m.get()));
    QCOMPARE(v(1, "KGQ_GuoQi"), 1.5);
    // The three lines were stored on 12-05, before the new begin of 12-12.
    QCOMPARE(v(1, "KC_Cun"), 0.0);
}

// The screen: the figures of the range, a title clicked twice sorts by name
// up then down, a capital ".XLS" gets ".xls" added.
void TestTotals::screen()
{
    SW_ENGINE_SYS(t);
    QVERIFY(randomHistory(t.db, 300, 7));
    TestModalRunner runner;
    TfrmQueryStoreWineTotal screen(t.sys, t.services.pickers, t.services.totals, t.services.detailQuery,
                                   t.services.lookups, runner);
    QVERIFY(fitsTheBar(screen));
    // Moved back to take in more of the history; the end date stays as the screen set it.
    screen.findChild<QDateEdit *>(QStringLiteral("dtBeginDate"))->setDate(QDate(2026, 11, 1));
    screen.Query();
    auto *grid = screen.findChild<QTableView *>(QStringLiteral("grdTotals"));
    // With fewer rows the two sort checks below would prove little.
    QVERIFY(grid->model()->rowCount() >= 3);
    saveScreenshot(screen, QStringLiteral("TfrmQueryStoreWineTotal"));
    auto names = [&] {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->index(r, 1).data().toString();
        return out;
    };
    QHeaderView *titles = grid->horizontalHeader();
    // A header view takes its mouse events on the viewport, so the point is in viewport
    // coordinates. The middle of the section keeps clear of its borders, where a press would start
    // a resize.
    const QPoint title(titles->sectionViewportPosition(1) + titles->sectionSize(1) / 2, titles->height() / 2);
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, title);
    QStringList up = names();
    // QString compares by code unit, which suits names such as 酒1 and 酒5 that differ in the last
    // digit alone.
    QVERIFY(std::is_sorted(up.cbegin(), up.cend()));
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, title);
    QStringList down = names();
    // Fails when the second click left the order as it was. The exact reverse can be asked for
    // below because no two drinks share a name.
    QVERIFY(down != up);
    std::reverse(down.begin(), down.end());
    QCOMPARE(down, up);
    // "打印(&P)" shows the grid in the print preview.
    auto *print = screen.findChild<QPushButton *>(QStringLiteral("btnPrint"));
    // Menu entries are taken by place, the first for the preview and the last for the export, so
    // an entry added at either end needs a change here.
    print->menu()->actions().first()->trigger();
    // value(0) gives an empty text when no dialog was opened, so that case fails the comparison
    // instead of reading past the end of the list.
    QCOMPARE(runner.opened().value(0), QStringLiteral("QPrintPreviewDialog"));
    // "导出为Excel文档(&E)": only an exact ".xls" is kept, and the bar is
    // told the name the workbook ended up with.
    const QString path = t.db.dir() + QStringLiteral("/汇总.XLS");
    // Stands in for the path dialog. It refers to the local path, so it is cleared once the export
    // has run.
    SetExportPathAsker([&](QWidget *, const QString &) { return path; });
    t.prompter.clear();
    print->menu()->actions().last()->trigger();
    SetExportPathAsker({});
    QVERIFY(QFile::exists(path + QStringLiteral(".xls")));
    QCOMPARE(t.prompter.texts(), QStringList{ExportedText(path + QStringLiteral(".xls"))});
}

// 11-01 to 11-30 begins and ends on the borders of a month, while 11-15 to 12-13 breaks a month at
// both ends. Each is planned for the venue and for one bar, without and with statistics.
void TestTotals::plansOnSqlite_data()
{
    QTest::addColumn<bool>("analysed");
    QTest::addColumn<QDate>("begin");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QString>("bar");
    for (bool analysed : {false, true}) {
        QTest::addRow("%slast month, all bars", analysed ? "analysed, " : "")
            << analysed << QDate(2026, 11, 1) << QDate(2026, 11, 30) << "";
        QTest::addRow("%slast month, one bar", analysed ? "analysed, " : "")
            << analysed << QDate(2026, 11, 1) << QDate(2026, 11, 30) << "01";
        QTest::addRow("%sthe 15th to today, all bars", analysed ? "analysed, " : "")
            << analysed << QDate(2026, 11, 15) << QDate(2026, 12, 13) << "";
        QTest::addRow("%sthe 15th to today, one bar", analysed ? "analysed, " : "")
            << analysed << QDate(2026, 11, 15) << QDate(2026, 12, 13) << "01";
    }
}

void TestTotals::plansOnSqlite()
{
    QFETCH(bool, analysed);
    QFETCH(QDate, begin);
    QFETCH(QDate, end);
    QFETCH(QString, bar);
    // Made on SQLite whatever engines the other slots run on, because the plan texts compared
    // below are in SQLite's wording.
    TestDb db(Engine::Sqlite);
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    // Fifty lines are enough, since the plan's text is checked and no figure is compared.
    QVERIFY(randomHistory(db, 50, 7));
    // And with what ANALYZE leaves on a venue's file of five years.
    if (analysed)
        QVERIFY(giveVenueStatistics(db.db()));
    StoredWineTotals totals(db.db());
    const StoredWineTotals::Filter f = range(begin, end, bar);
    Params params;
    const QString sql = totals.statement(f, &params);
    const QString text = sqlitePlan(db.db(), sql, params);
    // No line is read: the months before, and the days at each end of the
    // range and of the business day's month, each a search of its ledger's
    // key, however many lines the venue or the bar holds.
    static const QRegularExpression lines(QStringLiteral("^(SCAN|SEARCH) (SW|StoredWine)\\b"),
                                          QRegularExpression::MultilineOption);
    // The pattern asks for a word end after the name, so a step on another table whose name merely
    // begins with SW isn't taken for a read of the lines. MultilineOption lets ^ match at each
    // line of the plan.
    QVERIFY2(!text.contains(lines), qPrintable(text));
    // SM and SD are the aliases of the month and the day ledger. A SCAN of either would grow with
    // the years the venue has been open instead of with the range asked for.
    static const QRegularExpression ledgerScan(QStringLiteral("^SCAN (SM|SD)\\b"), QRegularExpression::MultilineOption);
    QVERIFY2(!text.contains(ledgerScan), qPrintable(text));
    // The rows for all bars must give the same text, so the venue's total too is found by an
    // equality on SM_Bar and not by walking through the bars.
    QCOMPARE(text.count(QStringLiteral("SEARCH SM USING PRIMARY KEY (SM_Bar=? AND SM_Month<?)")), 1);
    // One search for each end of the range and one for the month of the business day. The count is
    // exact, so a different way of splitting a range into months and days has to be entered here.
    QCOMPARE(text.count(QStringLiteral("SEARCH SD USING PRIMARY KEY (SM_Bar=? AND SM_Day>? AND SM_Day<")), 3);
}

// range() leaves the two drink filters unset, so these rows are where they get a value, one at a
// time, beside whole, broken and backwards ranges.
void TestTotals::sqlServerStatements_data()
{
    QTest::addColumn<QDate>("begin");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QString>("bar");
    QTest::addColumn<bool>("remainder");
    QTest::addColumn<QString>("foodType");
    QTest::addColumn<QString>("food");
    QTest::newRow("whole month") << QDate(2026, 11, 1) << QDate(2026, 11, 30) << "" << false << ""
                                 << "";
    QTest::newRow("inside months, one bar") << QDate(2026, 11, 15) << QDate(2026, 12, 13) << "01" << true << ""
                                            << "";
    QTest::newRow("a drink type") << QDate(2026, 12, 1) << QDate(2026, 12, 13) << "" << false << "01"
                                  << "";
    QTest::newRow("one drink, one bar") << QDate(2026, 12, 1) << QDate(2026, 12, 13) << "02" << false << ""
                                        << "10001";
    QTest::newRow("backwards") << QDate(2026, 12, 10) << QDate(2026, 12, 5) << "" << true << ""
                               << "";
}

// SQL Server keeps no month ledger: its totals read every line once. No
// test server runs it, so its statements are built here and handed to the
// catalogue, whose T-SQL check parses them as SQL Server receives them.
void TestTotals::sqlServerStatements()
{
    QFETCH(QDate, begin);
    QFETCH(QDate, end);
    QFETCH(QString, bar);
    QFETCH(bool, remainder);
    QFETCH(QString, foodType);
    QFETCH(QString, food);
    // Just the engine is set: building the statement needs its dialect and no open connection.
    DbSettings s;
    s.engine = Engine::SqlServer;
    Db server(s);
    StoredWineTotals totals(server);
    StoredWineTotals::Filter f = range(begin, end, bar, remainder);
    f.foodType = foodType;
    f.foodNo = food;
    Params params;
    // The text passes through unmarked() once, so the catalogue and the checks below see the same
    // statement.
    const QString sql = StatementCatalogue::unmarked(totals.statement(f, &params));
    server.observe(sql, params);
    // Every value named is bound, and every one bound is named.
    static const QRegularExpression name(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    // A set, because one name can stand several times in the text and is bound once.
    QSet<QString> named;
    for (const QRegularExpressionMatch &m : name.globalMatch(sql))
        named.insert(m.captured(1));
    // Equality works both ways: a name without a value could not be executed, and a value without
    // a name would belong to a filter that didn't reach the text.
    QCOMPARE(named, QSet<QString>(params.keyBegin(), params.keyEnd()));
    QVERIFY2(!sql.contains(QStringLiteral("StoredWineStockMonths")), qPrintable(sql));
    // The count depends on the alias SW and on the exact spacing, so a change to the wording of
    // the statement has to be followed here. A second pass over the lines written the same way
    // would make it 2.
    QCOMPARE(sql.count(QStringLiteral(" From StoredWine SW ")), 1);
}

// The slots of the class above are found through its moc output, which is included below because
// the class is declared in a .cpp.
QTEST_MAIN(TestTotals)
#include "tst_totals.moc"
