#include "queries/StoredWineTotals.h"

#include "db/Db.h"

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
    const QString P = QStringLiteral(":p");
    // Each figure is the sub-query's aggregate over the rows its WHERE
    // keeps: one CASE per figure in a single pass gives the same numbers.
    auto sum = [](const QString &when, const QString &value) {
        return QStringLiteral("Sum(Case When %1 then %2 end)").arg(when, value);
    };
    const QString opened = f.openedAsRemainder ? QStringLiteral("Sum(Case When %1 then SW_SpareQuantity end)")
                                               : QStringLiteral("Count(Case When %1 then SW_SpareQuantity end)");
    const QString whole = QStringLiteral("SW_OpenedFlag=0");
    const QString open = QStringLiteral("SW_OpenedFlag=1");
    const QString atBar = bar ? QStringLiteral(" And SW_StorePrintSetNo=%1").arg(P) : QString();
    const QString resumedAtBar = bar ? QStringLiteral(" And SW_ResumePrintSetNo=%1").arg(P) : QString();
    const QString heldAtB = QStringLiteral("((SW_TurnedStore=0) Or (SW_TurnedStore=1 And SW_TurnedDate>=%1))").arg(B);
    const QString heldAtE = QStringLiteral("((SW_TurnedStore=0) Or (SW_TurnedStore=1 And SW_TurnedDate>%1))").arg(E);
    QString stockB, stockE;
    if (!bar) {
        stockB = QStringLiteral("Case When ((SW_Resumed=0) Or (SW_Resumed=1 And SW_ResumeDate>=%1)) then SW_Quantity "
                                "When (SW_Resumed=1 And SW_ResumeDate<%1) then SW_ResumeExchangeQuantity else 0 end")
                     .arg(B);
        stockE = QStringLiteral("Case When ((SW_Resumed=0) Or (SW_Resumed=1 And SW_ResumeDate>%1)) then SW_Quantity "
                                "When (SW_Resumed=1 And SW_ResumeDate<=%1) then SW_ResumeExchangeQuantity else 0 end")
                     .arg(E);
    } else {
        auto stock = [&](const QString &at, const char *after, const char *before) {
            return QStringLiteral(
                       "Case When (SW_StorePrintSetNo=%1) And ((SW_Resumed=0) Or (SW_Resumed=1 And SW_ResumeDate%3%2) "
                       "Or (SW_Resumed=1 And SW_ResumePrintSetNo<>%1)) then SW_Quantity "
                       "When (SW_StorePrintSetNo=%1) And (SW_Resumed=1 And SW_ResumeDate%4%2 And "
                       "SW_ResumePrintSetNo=%1) then SW_ResumeExchangeQuantity "
                       "When (SW_StorePrintSetNo<>%1 And SW_ResumePrintSetNo=%1 And SW_ResumeDate%4%2) then "
                       "SW_ResumeExchangeQuantity-SW_Quantity else 0 end")
                .arg(P, at, QLatin1String(after), QLatin1String(before));
        };
        stockB = stock(B, ">=", "<");
        stockE = stock(E, ">", "<=");
    }
    const QString inRange = QStringLiteral(" Between %1 And %2").arg(B, E);
    const QString expired = QStringLiteral("SW_Resumed=0 And SW_TurnedStore=0 And Not SW_EndDate Is Null And "
                                           "SW_EndDate<%1")
                                .arg(T);
    QStringList cols;
    cols << sum(QStringLiteral("SW_StoreDate<%1 And %2 And %3").arg(B, whole, heldAtB), stockB) + QStringLiteral(" ZQC")
         << sum(QStringLiteral("SW_StoreDate%1 And %2 And SW_StoreContinueFlag=0%3").arg(inRange, whole, atBar),
                QStringLiteral("SW_Quantity"))
            + QStringLiteral(" ZC")
         << sum(QStringLiteral("SW_StoreDate%1 And %2 And SW_StoreContinueFlag=1%3").arg(inRange, whole, atBar),
                QStringLiteral("SW_Quantity"))
            + QStringLiteral(" ZXC");
    const QString taken = QStringLiteral("SW_ResumeDate%1 And SW_Resumed=1 And %2%3 And SW_TurnedStore=0");
    cols << sum(taken.arg(inRange, whole, resumedAtBar), QStringLiteral("SW_Quantity")) + QStringLiteral(" ZQ")
         << sum(taken.arg(inRange, whole, resumedAtBar), QStringLiteral("SW_ResumeExchangeQuantity"))
            + QStringLiteral(" ZEX")
         << sum(QStringLiteral("SW_TurnedDate%1 And SW_TurnedStore=1 And %2%3").arg(inRange, whole, atBar),
                bar ? QStringLiteral("SW_Quantity")
                    : QStringLiteral("Case When SW_ResumeExchangeQuantity>0 then SW_ResumeExchangeQuantity else "
                                     "SW_Quantity end"))
            + QStringLiteral(" ZCG")
         << sum(QStringLiteral("SW_StoreDate<=%1 And %2 And %3").arg(E, whole, heldAtE), stockE)
            + QStringLiteral(" ZQM")
         << sum(QStringLiteral("%1 And %2%3").arg(expired, whole, atBar), QStringLiteral("SW_Quantity"))
            + QStringLiteral(" ZGQ");
    // Opened bottles are never exchanged: what is taken is the whole line.
    const QString keptAtB = bar
        ? QStringLiteral("((SW_Resumed=0) Or (SW_Resumed=1 And SW_ResumeDate>=%1 And "
                         "SW_ResumePrintSetNo=%2) Or (SW_Resumed=1 And SW_ResumePrintSetNo<>%2))")
              .arg(B, P)
        : QStringLiteral("((SW_Resumed=0) Or (SW_Resumed=1 And SW_ResumeDate>=%1))").arg(B);
    const QString keptAtE = bar
        ? QStringLiteral("((SW_Resumed=0) Or (SW_Resumed=1 And SW_ResumeDate>%1 And "
                         "SW_ResumePrintSetNo=%2) Or (SW_Resumed=1 And SW_ResumePrintSetNo<>%2))")
              .arg(E, P)
        : QStringLiteral("((SW_Resumed=0) Or (SW_Resumed=1 And SW_ResumeDate>%1))").arg(E);
    cols << opened.arg(QStringLiteral("SW_StoreDate<%1 And %2 And %3 And %4%5").arg(B, open, keptAtB, heldAtB, atBar))
            + QStringLiteral(" KQC")
         << opened.arg(QStringLiteral("SW_StoreDate%1 And %2%3").arg(inRange, open, atBar)) + QStringLiteral(" KC")
         << opened.arg(taken.arg(inRange, open, resumedAtBar)) + QStringLiteral(" KQ")
         << opened.arg(QStringLiteral("SW_TurnedDate%1 And SW_TurnedStore=1 And %2%3").arg(inRange, open, atBar))
            + QStringLiteral(" KCG")
         << opened.arg(QStringLiteral("SW_StoreDate<=%1 And %2 And %3 And %4%5").arg(E, open, keptAtE, heldAtE, atBar))
            + QStringLiteral(" KQM")
         << opened.arg(QStringLiteral("%1 And %2%3").arg(expired, open, atBar)) + QStringLiteral(" KGQ");

    // The figures are summed over three kinds of line, so that a month costs
    // the month and the stock, not the venue's years of history:
    // - the lines still stored, from an index that holds every column used;
    // - the other lines that moved since the period began (deposited in it,
    //   given back or confiscated since), each set through its date index;
    // - lines given back before the period and untouched since ("settled"),
    //   of which only the exchanges and, for one bar, the wine given back at
    //   another bar move a figure: the stock counts them forever. They too
    //   are summed from indexes of their own.
    // Every other line adds nothing to any figure.
    const QString figuresOf = QStringLiteral("Select FD_No,") + cols.join(u',') + QStringLiteral(" From StoredWine SW Where ");
    const QString ofBar = bar ? QStringLiteral(" And (SW_StorePrintSetNo=%1 Or SW_ResumePrintSetNo=%1)").arg(P) : QString();
    const QString stored = d.storedLine(QStringLiteral("SW"));
    // Written so that SQLite, without statistics, reads the settled lines
    // from their own indexes rather than every line given back by date.
    const QString resumed = d.unindexed(QStringLiteral("SW_ResumeDate"));
    const QString storedOn = d.unindexed(QStringLiteral("SW_StoreDate"));
    const QString settled = QStringLiteral("%3=1 And SW_TurnedStore=0 And SW_CanceledFlag=0 And "
                                           "(%4 Is Null Or (%4<%1 And %4<=%2)) And (%5 Is Null Or %5<%1 Or %5>%2)")
                                .arg(B, E, d.unindexed(QStringLiteral("SW_Resumed")), resumed, storedOn);
    // The lines that moved since the period began, read through the date
    // indexes in three sets that cannot overlap, so that no line is counted
    // twice. A range typed the wrong way round still counts its closing stock.
    // SQLite reads them fastest as one set of keys in the table's order;
    // PostgreSQL would hash the whole table for that set, and takes the
    // three sets one by one.
    const bool forward = f.begin <= f.end;
    auto since = [&](const char *column) {
        return forward ? QStringLiteral("%1>=%2").arg(QLatin1String(column), B)
                       : QStringLiteral("%1>%2").arg(QLatin1String(column), E);
    };
    auto notSince = [&](const char *column) {
        return QStringLiteral("(%1 Is Null Or %2)")
            .arg(QLatin1String(column), forward ? QStringLiteral("%1<%2").arg(QLatin1String(column), B)
                                                : QStringLiteral("%1<=%2").arg(QLatin1String(column), E));
    };
    const QString notDeposited = QStringLiteral("(SW_StoreDate Is Null Or SW_StoreDate<%1 Or SW_StoreDate>%2)").arg(B, E);
    const QString movedOnly = QStringLiteral(" And SW_CanceledFlag=0 And Not (%1) And Not (%2)").arg(stored, settled)
        + ofBar + QStringLiteral(" Group By FD_No");
    QStringList moved{QStringLiteral("SW_StoreDate") + inRange, since("SW_ResumeDate") + QStringLiteral(" And ") + notDeposited,
                      since("SW_TurnedDate") + QStringLiteral(" And ") + notDeposited + QStringLiteral(" And ")
                          + notSince("SW_ResumeDate")};
    if (d.engine() == Engine::Sqlite)
        moved = {QStringLiteral("SW_ID In (Select SW_ID From StoredWine Where SW_StoreDate%1 Union Select SW_ID From "
                                "StoredWine Where %2 Union Select SW_ID From StoredWine Where %3)")
                     .arg(inRange, since("SW_ResumeDate"), since("SW_TurnedDate"))};
    QStringList parts{
        figuresOf + stored + ofBar + QStringLiteral(" Group By FD_No"),
        figuresOf + QStringLiteral("SW_ResumeExchangeQuantity<>0 And ") + settled + ofBar
            + QStringLiteral(" Group By FD_No")};
    for (const QString &set : moved)
        parts << figuresOf + set + movedOnly;
    if (bar)
        parts << figuresOf + QStringLiteral("SW_ResumePrintSetNo<>SW_StorePrintSetNo And SW_ResumeExchangeQuantity=0 And ")
                + settled + ofBar + QStringLiteral(" Group By FD_No");
    QStringList sums;
    for (const char *figure : {"ZQC", "ZC", "ZXC", "ZQ", "ZEX", "ZCG", "ZQM", "ZGQ", "KQC", "KC", "KQ", "KCG", "KQM", "KGQ"})
        sums << QStringLiteral("Sum(%1) %1").arg(QLatin1String(figure));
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
