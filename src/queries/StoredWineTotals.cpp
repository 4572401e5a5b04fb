#include "queries/StoredWineTotals.h"

#include "db/Db.h"
#include "db/StockLedger.h"

#include <algorithm>
#include <functional>

namespace sw {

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

QString StoredWineTotals::statement(const Filter &f, QVariantMap *params) const
{
    const Dialect &d = m_db.dialect();
    const QString B = d.dateParam(QStringLiteral(":b"));
    const QString E = d.dateParam(QStringLiteral(":e"));
    const QString T = d.dateParam(QStringLiteral(":t"));
    const bool bar = !f.barNo.isEmpty();
    const QString P = bar ? QStringLiteral(":p") : QString();
    const bool remainder = f.openedAsRemainder;
    // Each figure is the sub-query's aggregate over the rows its WHERE
    // keeps: one CASE per figure in a single pass gives the same numbers.
    auto sum = [](const QString &when, const QString &value) {
        return QStringLiteral("Sum(Case When %1 then %2 end)").arg(when, value);
    };
    auto total = [](const QString &value) { return QStringLiteral("Sum(%1)").arg(value); };
    const QString opened = remainder ? QStringLiteral("Sum(Case When %1 then SW_SpareQuantity end)")
                                     : QStringLiteral("Count(Case When %1 then SW_SpareQuantity end)");
    const QString whole = QStringLiteral("SW_OpenedFlag=0");
    const QString open = QStringLiteral("SW_OpenedFlag=1");
    const QString atBar = bar ? QStringLiteral(" And SW_StorePrintSetNo=%1").arg(P) : QString();
    const QString resumedAtBar = bar ? QStringLiteral(" And SW_ResumePrintSetNo=%1").arg(P) : QString();
    const QString inRange = QStringLiteral(" Between %1 And %2").arg(B, E);
    const QString taken = QStringLiteral("SW_ResumeDate%1 And SW_Resumed=1 And %2%3 And SW_TurnedStore=0");

    // The movements of the range, whole bottles then opened ones; the stock
    // columns (opening, closing, expired) are each way's own.
    enum Stock { Opening, Closing, Expired };
    auto figures = [&](const std::function<QString(Stock, bool openedBottle)> &stockOf, bool moves = true) {
        QStringList out{
            stockOf(Opening, false),
            sum(QStringLiteral("SW_StoreDate%1 And %2 And SW_StoreContinueFlag=0%3").arg(inRange, whole, atBar),
                QStringLiteral("SW_Quantity")),
            sum(QStringLiteral("SW_StoreDate%1 And %2 And SW_StoreContinueFlag=1%3").arg(inRange, whole, atBar),
                QStringLiteral("SW_Quantity")),
            sum(taken.arg(inRange, whole, resumedAtBar), QStringLiteral("SW_Quantity")),
            sum(taken.arg(inRange, whole, resumedAtBar), QStringLiteral("SW_ResumeExchangeQuantity")),
            sum(QStringLiteral("SW_TurnedDate%1 And SW_TurnedStore=1 And %2%3").arg(inRange, whole, atBar),
                bar ? QStringLiteral("SW_Quantity")
                    : QStringLiteral("Case When SW_ResumeExchangeQuantity>0 then SW_ResumeExchangeQuantity else "
                                     "SW_Quantity end")),
            stockOf(Closing, false),
            stockOf(Expired, false),
            stockOf(Opening, true),
            opened.arg(QStringLiteral("SW_StoreDate%1 And %2%3").arg(inRange, open, atBar)),
            opened.arg(taken.arg(inRange, open, resumedAtBar)),
            opened.arg(QStringLiteral("SW_TurnedDate%1 And SW_TurnedStore=1 And %2%3").arg(inRange, open, atBar)),
            stockOf(Closing, true),
            stockOf(Expired, true)};
        if (!moves)
            for (int i : {1, 2, 3, 4, 5, 9, 10, 11})
                out[i] = QStringLiteral("0");
        return out;
    };
    static const char *const kNames[] = {"ZQC", "ZC",  "ZXC", "ZQ", "ZEX", "ZCG", "ZQM",
                                         "ZGQ", "KQC", "KC",  "KQ", "KCG", "KQM", "KGQ"};
    auto select = [&](const QStringList &cols, const QString &from) {
        QStringList named;
        for (int i = 0; i < cols.size(); ++i)
            named << cols.at(i) + u' ' + QLatin1String(kNames[i]);
        return QStringLiteral("Select FD_No,%1 From %2 Group By FD_No").arg(named.join(u','), from);
    };
    auto stockAt = [&](Stock kind, bool openedBottle, const QString &at) {
        if (kind == Expired)
            return stock::expired(at, P, openedBottle, remainder);
        const stock::Edge edge = kind == Opening ? stock::Edge::Opening : stock::Edge::Closing;
        return openedBottle ? stock::opened(at, P, remainder, edge) : stock::whole(at, P, edge);
    };

    QStringList parts;
    const QString ofBar = bar ? QStringLiteral(" And (SW_StorePrintSetNo=%1 Or SW_ResumePrintSetNo=%1)").arg(P) : QString();
    if (!engineKeepsStockLedger(d.engine())) {
        // Every line, once.
        parts << select(figures([&](Stock kind, bool openedBottle) {
                            return total(stockAt(kind, openedBottle, kind == Opening ? B : kind == Closing ? E : T));
                        }),
                        QStringLiteral("StoredWine SW Where SW_CanceledFlag=0") + ofBar);
    } else {
        // The stock on a day is the ledger's months before the day's month
        // plus what the lines with a date in that month changed up to the
        // day; the movements are the range's lines. So a month's totals read
        // the month's lines and the ledger, whatever the venue's years.
        auto monthOf = [](const QDate &day) { return QDate(day.year(), day.month(), 1); };
        const QDate business = QDate::fromString(f.businessDate, Qt::ISODate);
        const QDate openingMonth = monthOf(f.begin), closingMonth = monthOf(f.end.addDays(1));
        const QDate expiredMonth = business.isValid() ? monthOf(business) : QDate(1900, 1, 1);
        const QString MB = d.dateParam(QStringLiteral(":mb")), ME = d.dateParam(QStringLiteral(":me")),
                      MT = d.dateParam(QStringLiteral(":mt"));
        params->insert(QStringLiteral("mb"), openingMonth.toString(Qt::ISODate));
        params->insert(QStringLiteral("me"), closingMonth.toString(Qt::ISODate));
        params->insert(QStringLiteral("mt"), expiredMonth.toString(Qt::ISODate));
        params->insert(QStringLiteral("mx"), std::max({openingMonth, closingMonth, expiredMonth}).toString(Qt::ISODate));
        const char *const ledger[] = {"SM_Whole", "SM_Opened", "SM_OpenedLines", "SM_Expired", "SM_ExpiredOpened",
                                      "SM_ExpiredOpenedLines"};
        parts << select(figures([&](Stock kind, bool openedBottle) {
                            const int at = (kind == Expired ? 3 : 0) + (openedBottle ? (remainder ? 1 : 2) : 0);
                            return QStringLiteral("Sum(Case When SM_Month<%1 then %2 else 0 end)")
                                .arg(kind == Opening ? MB : kind == Closing ? ME : MT, QLatin1String(ledger[at]));
                        }, false),
                        QStringLiteral("StoredWineStockMonths SM Where SM_Bar=%1 And SM_Month<%2")
                            .arg(bar ? P : QStringLiteral("''"), d.dateParam(QStringLiteral(":mx"))));
        // The lines with a date from the first of the opening's month to the
        // end of the range (or, for a range typed the wrong way round, to the
        // day before its beginning): their movements in the range, and the
        // stock they changed since the months the ledger holds. Three sets
        // that cannot overlap, each through its date index; SQLite takes them
        // as one set of keys, PostgreSQL would hash the whole table for that.
        const QString lo = d.dateParam(QStringLiteral(":lo")), hi = d.dateParam(QStringLiteral(":hi"));
        params->insert(QStringLiteral("lo"), std::min(openingMonth, closingMonth).toString(Qt::ISODate));
        params->insert(QStringLiteral("hi"), std::max(f.begin, closingMonth).toString(Qt::ISODate));
        auto within = [&](const char *column) {
            return QStringLiteral("%1>=%2 And (%1<=%3 Or %1<%4)").arg(QLatin1String(column), lo, E, hi);
        };
        auto outside = [&](const char *column) {
            return QStringLiteral("(%1 Is Null Or Not (%2))").arg(QLatin1String(column), within(column));
        };
        const QStringList lineFigures = figures([&](Stock kind, bool openedBottle) {
            if (kind == Expired)
                return QStringLiteral("0");
            return total(QStringLiteral("%1-%2").arg(stockAt(kind, openedBottle, kind == Opening ? B : E),
                                                     stockAt(Opening, openedBottle, kind == Opening ? MB : ME)));
        });
        QStringList sets{within("SW_StoreDate"), within("SW_ResumeDate") + QStringLiteral(" And ") + outside("SW_StoreDate"),
                         within("SW_TurnedDate") + QStringLiteral(" And ") + outside("SW_StoreDate")
                             + QStringLiteral(" And ") + outside("SW_ResumeDate")};
        if (d.engine() == Engine::Sqlite)
            sets = {QStringLiteral("SW_ID In (Select SW_ID From StoredWine Where %1 Union Select SW_ID From StoredWine "
                                   "Where %2 Union Select SW_ID From StoredWine Where %3)")
                        .arg(within("SW_StoreDate"), within("SW_ResumeDate"), within("SW_TurnedDate"))};
        for (const QString &set : sets)
            parts << select(lineFigures, QStringLiteral("StoredWine SW Where SW_CanceledFlag=0 And ") + set + ofBar);
        // What expired since the first of the business day's month, from the
        // index of the lines still stored.
        parts << select(figures([&](Stock kind, bool openedBottle) {
                            return kind == Expired ? total(stockAt(kind, openedBottle, T)) : QStringLiteral("0");
                        }, false),
                        QStringLiteral("StoredWine SW Where %1 And SW_CanceledFlag=0 And SW_EndDate>=%2 And "
                                       "SW_EndDate<%3%4")
                            .arg(d.storedLine(QStringLiteral("SW")), MT, T, atBar));
    }
    QStringList sums;
    for (const char *figure : kNames)
        sums << QStringLiteral("Round(Sum(%1),2) %1").arg(QLatin1String(figure));
    const QString scan = QStringLiteral("Select FD_No,") + sums.join(u',') + QStringLiteral(" From (")
        + parts.join(QStringLiteral(" Union All ")) + QStringLiteral(") U Group By FD_No");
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
        for (const QString &figure : figures())
            any = any || row.value(figure.toLower()).toDouble() != 0;
        if (any)
            rows << row;
    }
    into->setRows(rows);
    return true;
}

} // namespace sw
