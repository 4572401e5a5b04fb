/*
 * Builds one statement that gives stock, movements and expired figures per storable item, runs it
 * and hands the model the rows that have a figure other than 0. The statement is nested. Innermost
 * are selects with the same columns, joined by Union All; around them a sum per item; outermost a
 * left join from Food, which supplies the names and turns missing figures into 0. The engine
 * decides the innermost part: one scan of the lines, or four selects over the month and day
 * ledgers.
 */
#include "queries/StoredWineTotals.h"

#include "db/Db.h"
#include "db/StockLedger.h"

#include <algorithm>
#include <functional>

namespace sw {

// These names must equal the model's fields and the aliases of the outer select. A name that the
// statement lacks would read as 0 in load, and an item with no other figure would vanish.
const QStringList &StoredWineTotals::figures()
{
    static const QStringList names{
        QStringLiteral("ZQC_JieCun"), QStringLiteral("ZC_Cun"),    QStringLiteral("ZC_XuCun"),
        QStringLiteral("ZQ_Ex"),      QStringLiteral("ZQ_Qu"),     QStringLiteral("ZCG_Chong"),
        QStringLiteral("ZQM_JieCun"), QStringLiteral("ZGQ_GuoQi"), QStringLiteral("KQC_JieCun"),
        QStringLiteral("KC_Cun"),     QStringLiteral("KQ_Qu"),     QStringLiteral("KCG_Chong"),
        QStringLiteral("KQM_JieCun"), QStringLiteral("KGQ_GuoQi")};
    return names;
}

RecordModel *StoredWineTotals::newModel(QObject *parent)
{
    const QString whole = QStringLiteral("整瓶"), opened = QStringLiteral("开封");
    // Whole bottles show as whole numbers, opened ones with two decimals;
    // every figure but the continued deposits has a footer sum.
    auto figure = [](const char *field, const QString &group, const QString &title, int decimals, bool sum = true) {
        return RecordModel::Column{QLatin1String(field), title, group, decimals, sum};
    };
    return new RecordModel({{QStringLiteral("FD_No"), QStringLiteral("代码")},
                            {QStringLiteral("FD_Name"), QStringLiteral("存 酒 名")},
                            figure("ZQC_JieCun", whole, QStringLiteral("期初数"), 0),
                            figure("ZC_Cun", whole, QStringLiteral("本期存"), 0),
                            figure("ZC_XuCun", whole, QStringLiteral("续存"), -1, false),
                            figure("ZQ_Ex", whole, QStringLiteral("兑换"), -1),
                            figure("ZQ_Qu", whole, QStringLiteral("本期取"), 0),
                            figure("ZCG_Chong", whole, QStringLiteral("充公数"), 0),
                            figure("ZQM_JieCun", whole, QStringLiteral("期末数"), 0),
                            figure("ZGQ_GuoQi", whole, QStringLiteral("过期数"), 0),
                            figure("KQC_JieCun", opened, QStringLiteral("期初数"), 2),
                            figure("KC_Cun", opened, QStringLiteral("本期存"), 2),
                            figure("KQ_Qu", opened, QStringLiteral("本期取"), 2),
                            figure("KCG_Chong", opened, QStringLiteral("充公数"), 2),
                            figure("KQM_JieCun", opened, QStringLiteral("期末数"), 2),
                            figure("KGQ_GuoQi", opened, QStringLiteral("过期数"), 2)},
                           parent);
}

// Returns the text and adds its values to *params. Placeholders and keys have to agree: :b, :e and
// :t are there in both branches, :mb, :me, :mt and :mx only with the ledger, :p only with a bar,
// :ft and :food only with their filters.
QString StoredWineTotals::statement(const Filter &f, QVariantMap *params) const
{
    using stock::Edge;
    using stock::Figure;
    const Dialect &d = m_db.dialect();
    const QString B = d.dateParam(QStringLiteral(":b"));
    const QString E = d.dateParam(QStringLiteral(":e"));
    const QString T = d.dateParam(QStringLiteral(":t"));
    const bool bar = !f.barNo.isEmpty();
    const QString P = bar ? QStringLiteral(":p") : QString();
    const bool remainder = f.openedAsRemainder;
    // A range typed the wrong way round moves nothing, and still has its
    // opening and closing stock.
    const bool forward = f.begin <= f.end;
    // Which dates bound a figure: Opening counts what lies before the begin date, Closing what
    // lies up to and including the end date, Movement is the difference of the two, and Expired
    // counts up to the business date.
    enum Kind { Opening, Closing, Movement, Expired };
    struct Output
    {
        const char *name;
        Figure figure;
        Kind kind;
    };
    // Union All matches columns by position, so every part takes its columns from this one table.
    // A plain Expired in the last field is the Kind, not the Figure of the same name.
    static const Output outputs[]
        = {{"ZQC", Figure::Whole, Opening},       {"ZC", Figure::Stored, Movement},
           {"ZXC", Figure::Continued, Movement},  {"ZQ", Figure::Taken, Movement},
           {"ZEX", Figure::Exchanged, Movement},  {"ZCG", Figure::Confiscated, Movement},
           {"ZQM", Figure::Whole, Closing},       {"ZGQ", Figure::Expired, Expired},
           {"KQC", Figure::Opened, Opening},      {"KC", Figure::OpenedStored, Movement},
           {"KQ", Figure::OpenedTaken, Movement}, {"KCG", Figure::OpenedConfiscated, Movement},
           {"KQM", Figure::Opened, Closing},      {"KGQ", Figure::ExpiredOpened, Expired}};
    auto value
        = [&](const Output &o, const QString &at, Edge edge) { return stock::value(o.figure, at, P, edge, remainder); };
    auto select = [&](const std::function<QString(const Output &)> &figure, const QString &from) {
        QStringList cols;
        // A backward range, say 10 May to 1 May, gets a literal 0 for each movement, while
        // opening, closing and expired figures are still worked out. The two-value arg fills both
        // places in one pass, so a percent sign inside the figure's text is not taken for a place.
        for (const Output &o : outputs)
            cols << QStringLiteral("%1 %2").arg(o.kind == Movement && !forward ? QStringLiteral("0") : figure(o),
                                                QLatin1String(o.name));
        return QStringLiteral("Select FD_No,%1 From %2 Group By FD_No").arg(cols.join(u','), from);
    };
    auto total = [](const QString &value) { return QStringLiteral("Sum(%1)").arg(value); };
    // The second value goes in without brackets, so it has to be a single term: of b+c, only b
    // would be subtracted.
    auto less = [](const QString &a, const QString &b) { return QStringLiteral("%1-%2").arg(a, b); };

    QStringList parts;
    // A line stored at one bar and retrieved at another must be read for both; the figures are
    // told the bar through P and sort out their share.
    const QString ofBar
        = bar ? QStringLiteral(" And (SW_StorePrintSetNo=%1 Or SW_ResumePrintSetNo=%1)").arg(P) : QString();
    if (!engineKeepsStockLedger(d.engine())) {
        // Every line, once.
        parts << select(
            [&](const Output &o) {
                switch (o.kind) {
                case Opening:
                    return total(value(o, B, Edge::Opening));
                case Closing:
                    return total(value(o, E, Edge::Closing));
                case Movement:
                    // A movement is the running total through the end date less the total before
                    // the begin date: 15 less 12 makes 3 for the range.
                    return total(less(value(o, E, Edge::Closing), value(o, B, Edge::Opening)));
                case Expired:
                    break;
                }
                // Expired figures take the business date with the opening edge.
                return total(value(o, T, Edge::Opening));
            },
            QStringLiteral("StoredWine SW Where SW_CanceledFlag=0") + ofBar);
    } else {
        // A figure on a day is the ledger's months before the day's month
        // plus that month's days before the day: no line is read, whatever
        // the venue's years.
        auto monthOf = [](const QDate &day) { return QDate(day.year(), day.month(), 1); };
        const QDate business = QDate::fromString(f.businessDate, Qt::ISODate);
        // The day after the end decides the closing month, so a range ending on 31 May gets May
        // whole from the months and no days of June. One ending on 30 May gets the months before
        // May, and 1 to 30 May from the days.
        const QDate openingMonth = monthOf(f.begin), closingMonth = monthOf(f.end.addDays(1));
        // An invalid date would turn into empty text; January 1900 keeps :mt a date and leaves :mx
        // to the other two months.
        const QDate expiredMonth = business.isValid() ? monthOf(business) : QDate(1900, 1, 1);
        const QString MB = d.dateParam(QStringLiteral(":mb")), ME = d.dateParam(QStringLiteral(":me")),
                      MT = d.dateParam(QStringLiteral(":mt"));
        params->insert(QStringLiteral("mb"), openingMonth.toString(Qt::ISODate));
        params->insert(QStringLiteral("me"), closingMonth.toString(Qt::ISODate));
        params->insert(QStringLiteral("mt"), expiredMonth.toString(Qt::ISODate));
        // The latest of the three months bounds the rows read, and each Case narrows further. With
        // a range in March and a business day in June it must be June, or the expired figures
        // would lose months.
        params->insert(QStringLiteral("mx"),
                       std::max({openingMonth, closingMonth, expiredMonth}).toString(Qt::ISODate));
        parts << select(
            [&](const Output &o) {
                const QString col = stock::column(o.figure, remainder);
                const QString before = QStringLiteral("Sum(Case When SM_Month<%1 then %2 else 0 end)");
                switch (o.kind) {
                case Opening:
                    return before.arg(MB, col);
                case Closing:
                    return before.arg(ME, col);
                case Movement:
                    // For 10 May to 20 July this adds May and June; the day selects below then
                    // subtract 1 to 9 May and add 1 to 20 July. With both ends in one month it
                    // adds nothing, and the days alone make the movement.
                    return QStringLiteral("Sum(Case When SM_Month>=%1 And SM_Month<%2 then %3 else 0 end)")
                        .arg(MB, ME, col);
                case Expired:
                    break;
                }
                return before.arg(MT, col);
            },
            QStringLiteral("StoredWineStockMonths SM Where SM_Bar=%1 And SM_Month<%2")
                .arg(bar ? P : QStringLiteral("''"), d.dateParam(QStringLiteral(":mx"))));
        // The ends of a range inside months, and what expired since the
        // first of the business day's month, from the days' ledger: at
        // most a month of days at each end, however many lines those days
        // hold.
        auto days = [&](Kind end, const QString &from, const char *upTo, const QString &until) {
            // One tail of days after the whole months; end names the kind of figure it completes.
            return select(
                [&](const Output &o) {
                    const QString sum = total(stock::column(o.figure, remainder));
                    // A movement gains the closing tail and, below, loses the opening one. Columns
                    // the tail does not concern get 0, so that the union keeps its shape.
                    if (o.kind == end || (o.kind == Movement && end == Closing))
                        return sum;
                    return o.kind == Movement && end == Opening ? QStringLiteral("-") + sum : QStringLiteral("0");
                },
                QStringLiteral("StoredWineStockDays SD Where SM_Bar=%1 And SM_Day>=%2 And SM_Day%3%4")
                    .arg(bar ? P : QStringLiteral("''"), from, QLatin1String(upTo), until));
        };
        // The begin day is left out of the opening stock, as its movements belong to the range;
        // the end day is counted. A range that begins on the first of a month has an empty opening
        // tail.
        parts << days(Opening, MB, "<", B) << days(Closing, ME, "<=", E) << days(Expired, MT, "<", T);
    }
    // Brings an item's rows from the parts together. Rounding removes the crumbs that adding and
    // subtracting fractions can leave; load would take 0.0000001 for a figure and keep a row that
    // shows only zeros.
    QStringList sums;
    for (const Output &o : outputs)
        sums << QStringLiteral("Round(Sum(%1),2) %1").arg(QLatin1String(o.name));
    const QString scan = QStringLiteral("Select FD_No,") + sums.join(u',') + QStringLiteral(" From (")
        + parts.join(QStringLiteral(" Union All ")) + QStringLiteral(") U Group By FD_No");
    // Starting from Food keeps items without any stock, as zeros that load drops later, and leaves
    // out items not marked as storable, even if they have lines.
    QString sql = QStringLiteral(
                      "Select FD.FD_No,FD.FD_Name,COALESCE(S.ZQC,0) ZQC_JieCun,COALESCE(S.ZC,0) ZC_Cun,"
                      "COALESCE(S.ZXC,0) ZC_XuCun,COALESCE(S.ZEX,0) ZQ_Ex,COALESCE(S.ZQ,0) ZQ_Qu,COALESCE(S.ZCG,0) "
                      "ZCG_Chong,COALESCE(S.ZQM,0) ZQM_JieCun,COALESCE(S.ZGQ,0) ZGQ_GuoQi,COALESCE(S.KQC,0) KQC_JieCun,"
                      "COALESCE(S.KC,0) KC_Cun,COALESCE(S.KQ,0) KQ_Qu,COALESCE(S.KCG,0) KCG_Chong,COALESCE(S.KQM,0) "
                      "KQM_JieCun,COALESCE(S.KGQ,0) KGQ_GuoQi From Food FD LEFT JOIN (%1) S ON S.FD_No=FD.FD_No "
                      "Where FD.FD_CanStore=1")
                      .arg(scan);
    params->insert(QStringLiteral("b"), f.begin.toString(Qt::ISODate));
    params->insert(QStringLiteral("e"), f.end.toString(Qt::ISODate));
    params->insert(QStringLiteral("t"), f.businessDate);
    if (bar)
        params->insert(QStringLiteral("p"), f.barNo);
    // The type and item filters act on Food, outside the sums, so they choose the items listed and
    // change no figure.
    if (!f.foodType.isEmpty()) {
        sql += QStringLiteral(" And FD.FT_No=:ft");
        params->insert(QStringLiteral("ft"), f.foodType);
    }
    if (!f.foodNo.isEmpty()) {
        sql += QStringLiteral(" And FD.FD_No=:food");
        params->insert(QStringLiteral("food"), f.foodNo);
    }
    return sql + QStringLiteral(" Order By FD.FD_No");
}

// Returns false when the query fails, and then leaves the model's rows as they were.
bool StoredWineTotals::load(const Filter &f, RecordModel *into)
{
    Params params;
    const QString sql = statement(f, &params);
    QSqlQuery q;
    if (!m_db.openQuery(q, sql, params))
        return false;
    QList<QVariantMap> rows;
    for (const QVariantMap &row : RecordModel::rowsOf(q)) {
        bool any = false;
        // The rows are keyed by lower-case names. A null counts as 0, and a negative figure keeps
        // its row as a positive one does.
        for (const QString &figure : figures())
            any = any || row.value(figure.toLower()).toDouble() != 0;
        if (any)
            rows << row;
    }
    into->setRows(rows);
    return true;
}

} // namespace sw
