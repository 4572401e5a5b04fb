/*
 * Lists stored wine lines with their card, drink and bars, narrowed by an optional filter and read
 * page by page. load grows one SQL text and one parameter set side by side, reads the first page,
 * and, if that page came back full, leaves the model a function that fetches the next one from the
 * last row held. The models it fills are expected to come from newModel, whose field names match
 * the names the statement selects. Two small lookups supply filter choices, and toneOf turns the
 * state text built in the SQL into a row's tone.
 */
#include "queries/StoredWineDetailQuery.h"

#include "db/Db.h"
#include "db/TextSearch.h"

namespace sw {

// Field names must equal the column names or aliases of the Select in load, such as OpenFlag or
// SavePrintSetName. SW_ID, FD_No and SW_Resumed are selected as well but have no heading here;
// paging still reads SW_ID back from the rows.
RecordModel *StoredWineDetailQuery::newModel(QObject *parent)
{
    return new RecordModel({{QStringLiteral("SWM_No"), QStringLiteral("登记单")},
                            {QStringLiteral("SW_No"), QStringLiteral("酒卡号")},
                            {QStringLiteral("SWM_GuestName"), QStringLiteral("客人")},
                            {QStringLiteral("SWM_TelNo"), QStringLiteral("联系电话")},
                            {QStringLiteral("FD_Name"), QStringLiteral("存酒项目")},
                            {QStringLiteral("OpenFlag"), QStringLiteral("开封")},
                            {QStringLiteral("SW_Quantity"), QStringLiteral("存量")},
                            {QStringLiteral("SW_StoreDate"), QStringLiteral("存酒日期")},
                            {QStringLiteral("SW_StoreRoomNo"), QStringLiteral("存酒房台")},
                            {QStringLiteral("SavePrintSetName"), QStringLiteral("存酒吧台")},
                            {QStringLiteral("SW_EndDate"), QStringLiteral("到期日期")},
                            {QStringLiteral("SW_StoreClerk"), QStringLiteral("存酒员工")},
                            {QStringLiteral("SW_State"), QStringLiteral("状态")},
                            {QStringLiteral("SW_ResumeContinueQuantity"), QStringLiteral("续存")},
                            {QStringLiteral("SW_ResumeExchangeQuantity"), QStringLiteral("兑换")},
                            {QStringLiteral("SW_ResumeQuantity"), QStringLiteral("实际取")},
                            {QStringLiteral("SW_ResumeDate"), QStringLiteral("取酒日期")},
                            {QStringLiteral("SW_ResumeClerk"), QStringLiteral("取酒员工")},
                            {QStringLiteral("SW_ResumeRoomNo"), QStringLiteral("取酒房台")},
                            {QStringLiteral("ResumePrintSetName"), QStringLiteral("取酒吧台")},
                            {QStringLiteral("SW_ResumeNote"), QStringLiteral("备注")},
                            {QStringLiteral("SW_TurnedDate"), QStringLiteral("充公日期")},
                            {QStringLiteral("SW_TurnedOperater"), QStringLiteral("充公员工")},
                            {QStringLiteral("TurnPrintSetName"), QStringLiteral("充公执行")}},
                           parent);
}

// Offers only categories that hold at least one storable drink. A failed query returns an empty
// list, which the caller cannot tell from having no such category. The number is trimmed because
// it comes back as a filter value.
QList<StoredWineDetailQuery::Choice> StoredWineDetailQuery::foodTypes()
{
    QList<Choice> list;
    QSqlQuery q;
    if (m_db.openQuery(q,
                       QStringLiteral("Select FT_No,FT_Name from FoodType Where FT_No In (Select FT_No from Food "
                                      "where FD_CanStore=1) Order By FT_No")))
        while (q.next())
            list << Choice{q.value(0).toString().trimmed(), q.value(1).toString()};
    return list;
}

// Like foodTypes, a failed read looks the same as an empty table.
QList<StoredWineDetailQuery::Choice> StoredWineDetailQuery::cardTypes()
{
    QList<Choice> list;
    QSqlQuery q;
    if (m_db.openQuery(q, QStringLiteral("Select SWT_ID,SWT_Name from StoreWineType Order By SWT_ID")))
        while (q.next())
            list << Choice{q.value(0).toString(), q.value(1).toString()};
    return list;
}

// A null filter lists everything. False means the first page could not be read; true says nothing
// about whether more pages follow, which the model learns from the function set at the end.
bool StoredWineDetailQuery::load(const Filter *f, RecordModel *into)
{
    // The nested Case ranks the states: cancelled beats confiscated, which beats retrieved, so a
    // line with both SW_TurnedStore=1 and SW_Resumed=1 reads 充公. Inner joins drop a line without
    // its drink or card, while the left joins keep one whose bar is missing or not yet set. Whole
    // bottles and remainder are added into a single quantity. "Where 1=1" lets every later
    // condition start with And.
    QString sql = QStringLiteral(
        "Select SW_ID,SW_No,SW.FD_No,SWM.SWM_GuestName,SWM.SWM_No,SWM.SWM_TelNo,FD.FD_Name,case when SW_OpenedFlag=0 "
        "then '整瓶' else '开封' end OpenFlag,Case When SW_CanceledFlag=1 then '已取消' else Case When "
        "SW_TurnedStore=1 then '充公' else Case when SW_Resumed=1 then '已取' else '未取' end end end SW_State,"
        "SW_Quantity+SW_SpareQuantity SW_Quantity,SW_StoreRoomNo,SW_StoreClerk,SW_StoreDate,SW_EndDate,SW_Resumed,"
        "SW_ResumeDate,SW_ResumeClerk,SW_ResumeRoomNo,SW_ResumeExchangeQuantity,SW_ResumeContinueQuantity,"
        "SW_ResumeQuantity,SW_ResumeNote,SW_TurnedDate,SW_TurnedOperater,PFS1.PFS_Name SavePrintSetName,"
        "PFS2.PFS_Name ResumePrintSetName,PFS3.PFS_Name TurnPrintSetName From StoredWine SW INNER JOIN Food FD ON "
        "FD.FD_No=SW.FD_No INNER JOIN StoredWineMain SWM ON SWM.SWM_No=SW.SWM_No LEFT JOIN PrintFoodSet PFS1 ON "
        "SW.SW_StorePrintSetNo=PFS1.PFS_No LEFT JOIN PrintFoodSet PFS2 ON SW.SW_ResumePrintSetNo=PFS2.PFS_No LEFT "
        "JOIN PrintFoodSet PFS3 ON SW.SW_TurnedPrintSetNo=PFS3.PFS_No Where 1=1");
    Params p;
    // Criteria left at their neutral value add no condition: empty text, an invalid date, a
    // negative card type. What remains is joined by And, so each one narrows the result further.
    if (f) {
        const Dialect &d = m_db.dialect();
        // Adds a condition and its value together, so no placeholder is left unbound. The name is
        // given without the colon and must match the one inside the condition.
        auto add = [&](const QString &condition, const char *name, const QVariant &value) {
            sql += QStringLiteral(" And ") + condition;
            p.insert(QLatin1String(name), value);
        };
        // Each end of a range is optional by itself and includes its own day. With only a start
        // set, "SW_StoreDate>=:sf" is added and the end stays open.
        auto date = [&](const char *column, const char *op, const char *name, const QDate &day) {
            if (day.isValid())
                add(QStringLiteral("%1%2%3").arg(QLatin1String(column), QLatin1String(op),
                                                 d.dateParam(QLatin1Char(':') + QLatin1String(name))),
                    name, day.toString(Qt::ISODate));
        };
        date("SW_StoreDate", ">=", "sf", f->storeFrom);
        date("SW_StoreDate", "<=", "st", f->storeTo);
        // A null SW_ResumeDate satisfies neither comparison, so setting either end also leaves out
        // lines that have no retrieval date.
        date("SW_ResumeDate", ">=", "rf", f->resumeFrom);
        date("SW_ResumeDate", "<=", "rt", f->resumeTo);
        if (!f->storeBar.isEmpty())
            add(QStringLiteral("SW_StorePrintSetNo=:sbar"), "sbar", f->storeBar);
        if (!f->resumeBar.isEmpty())
            add(QStringLiteral("SW_ResumePrintSetNo=:rbar"), "rbar", f->resumeBar);
        if (!f->foodType.isEmpty())
            add(QStringLiteral("FD.FT_No=:ft"), "ft", f->foodType);
        if (!f->foodNo.isEmpty())
            add(QStringLiteral("SW.FD_No=:food"), "food", f->foodNo);
        // The card holds the category; the line has none of its own.
        if (f->cardType >= 0)
            add(QStringLiteral("SWM.SWM_StoreType=:ct"), "ct", f->cardType);
        // Compared as each engine's LIKE always compared them.
        auto contains = [&](TextColumn column, const char *alias, const char *name, const QString &text) {
            if (!text.isEmpty())
                sql += QStringLiteral(" And ")
                    + textContains(m_db, column, QLatin1String(alias), QLatin1String(name), text, false, &p);
        };
        contains(TextColumn::Guest, "SWM", "guest", f->guest);
        // Any value other than Whole or Opened keeps both kinds.
        if (f->bottles == Filter::Whole)
            sql += QStringLiteral(" And SW_OpenedFlag=0");
        else if (f->bottles == Filter::Opened)
            sql += QStringLiteral(" And SW_OpenedFlag=1");
        // The card's number, which the join makes the line's: the card
        // table's text index holds it.
        contains(TextColumn::CardNo, "SWM", "card", f->cardNo);
        contains(TextColumn::WineNo, "SW", "wine", f->wineNo);
        const QString today = d.dateParam(QStringLiteral(":today"));
        // The business date is bound inside the two branches that use it, so the other states
        // carry no unused parameter. A state not named here leaves the lines unrestricted.
        if (f->state == Filter::DueNotRetrieved)
            add(QStringLiteral("SW_EndDate>=%1 And SW_Resumed=0").arg(today), "today", f->businessDate);
        else if (f->state == Filter::ExpiredNotRetrieved)
            add(QStringLiteral("SW_EndDate<=%1 And SW_Resumed=0").arg(today), "today", f->businessDate);
        else if (f->state == Filter::Retrieved)
            sql += QStringLiteral(" And SW_Resumed=1");
        if (!f->storeClerk.isEmpty())
            add(QStringLiteral("SW_StoreClerk=:clerk"), "clerk", f->storeClerk);
    }
    // Read a page at a time, each after the last row held, so that a large
    // history opens at once and no cursor stays open between pages. The
    // order is the line's own card number (the join makes it the card's),
    // so ix_StoredWine_SWM_No_SW_ID serves it and a page reads no more
    // than it shows when no narrower index applies.
    const QString order = QStringLiteral(" Order By SW.SWM_No,SW.SW_ID");
    const int page = m_pageSize;
    // Dropped before the new read: if that read fails or fits in one page, the model must not go
    // on fetching pages of the previous filter.
    into->setMoreRows(nullptr);
    if (!m_db.load(into, m_db.dialect().firstRows(sql + order, page), p))
        return false;
    // A short page proves the end: with a page size of 100, 40 rows need no further read. Exactly
    // 100 rows leave the question open, so the function is installed and its next read may bring
    // nothing.
    if (into->rowCount() < page)
        return true;
    Db &db = m_db;
    // The function stays with the model and may run after this query object is gone, so it holds
    // copies of the SQL, parameters and page size, and refers to the Db rather than to this. The
    // Db therefore has to outlive the model's paging.
    into->setMoreRows([&db, sql, p, order, page](RecordModel &rows) {
        // The last row marks where to go on, which works only while the model keeps rows in the
        // order they were read, by card and then SW_ID. There is a last row because this is
        // installed only after a full page.
        const int last = rows.rowCount() - 1;
        Params after = p;
        after.insert(QStringLiteral("kno1"), rows.value(last, QStringLiteral("SWM_No")));
        after.insert(QStringLiteral("kno2"), rows.value(last, QStringLiteral("SWM_No")));
        after.insert(QStringLiteral("kid"), rows.value(last, QStringLiteral("SW_ID")));
        // The first condition alone is a range of the index; the second only
        // sorts out the rest of the last card.
        QSqlQuery q;
        // If the last row held is card A7 with SW_ID 52, the next page takes A7 with 60 and A8
        // with 3, but not A7 with 40, which was already read. Comparing SW_ID alone would lose A8
        // with 3.
        if (!db.openQuery(q,
                          db.dialect().firstRows(sql
                                                     + QStringLiteral(" And SW.SWM_No>=:kno1 And (SW.SWM_No>:kno2 "
                                                                      "Or SW.SW_ID>:kid)")
                                                     + order,
                                                 page),
                          after))
            return false;
        // True asks for another page later. A short page and a failed query both return false, so
        // paging stops either way.
        return rows.append(q) == page;
    });
    return true;
}

// The state texts must stay identical to those produced by the Case in load. Confiscated lines
// match none of the tests and come out Plain.
StoredWineDetailQuery::Tone StoredWineDetailQuery::toneOf(const QString &state, const QString &endDate,
                                                          const QString &today)
{
    if (state == QStringLiteral("已取消"))
        return Tone::Cancelled;
    if (state == QStringLiteral("已取"))
        return Tone::Retrieved;
    // The dates are compared as text, which gives calendar order only if both are written year
    // first with zero-padded month and day. Wine that ends today is not yet expired, and a line
    // without an end date never is.
    if (state == QStringLiteral("未取") && !endDate.isEmpty() && endDate < today)
        return Tone::Expired;
    return Tone::Plain;
}

} // namespace sw
