#include "desk/VisibleCardList.h"

#include "base/Pubs.h"
#include "db/Db.h"
#include "db/HeldLines.h"
#include "db/TextSearch.h"
#include "storedwine/LineHistory.h"

namespace sw {

RecordModel *VisibleCardList::newCardModel(QObject *parent)
{
    return new RecordModel({{QStringLiteral("SWM_GuestName"), QStringLiteral("存酒人")},
                            {QStringLiteral("SWM_No"), QStringLiteral("酒卡号")},
                            {QStringLiteral("SWT_Name"), QStringLiteral("分类")},
                            {QStringLiteral("SWM_TelNo"), QStringLiteral("电话")},
                            {QStringLiteral("SWM_VIPCardNo"), QStringLiteral("会员卡号")},
                            {QStringLiteral("SWM_State"), QStringLiteral("状态")},
                            {QStringLiteral("SWM_StorePrintSetName"), QStringLiteral("存酒吧台")},
                            {QStringLiteral("SWM_StoreWineDetails"), QStringLiteral("存酒信息")}},
                           parent);
}

RecordModel *VisibleCardList::newLineModel(QObject *parent)
{
    return new RecordModel({{QStringLiteral("SW_No"), QStringLiteral("酒卡号")},
                            {QStringLiteral("FD_Name"), QStringLiteral("存酒项目")},
                            {QStringLiteral("OpenFlag"), QStringLiteral("整瓶/开封")},
                            {QStringLiteral("SW_Quantity"), QStringLiteral("存量"), QString(), 2},
                            {QStringLiteral("SW_StoreDate"), QStringLiteral("存酒日期")},
                            {QStringLiteral("SW_EndDate"), QStringLiteral("到期日期")},
                            {QStringLiteral("SW_ResumeDate"), QStringLiteral("取酒日期")},
                            {QStringLiteral("ResumedMark"), QStringLiteral("已取")},
                            {QStringLiteral("TurnedMark"), QStringLiteral("充公")}},
                           parent);
}

QString VisibleCardList::searchConditions(const VisibleCardSearch &s, const QString &alias, const QString &suffix,
                                          QVariantMap *params, bool plainNo) const
{
    QString sql;
    // Found anywhere in the column, whatever the case.
    auto contains = [&](const QString &text, TextColumn column, const char *name) {
        const QString t = text.trimmed();
        if (t.isEmpty())
            return;
        if (plainNo && column == TextColumn::CardNo) {
            const QString param = QLatin1String(name) + suffix;
            params->insert(param, Dialect::likeFragment(t.toLower()));
            sql += QStringLiteral(" And ")
                + m_db.dialect().containsText(alias + QStringLiteral(".SWM_No"), QLatin1Char(':') + param, true);
            return;
        }
        sql += QStringLiteral(" And ")
            + textContains(m_db, column, alias, QLatin1String(name) + suffix, t, true, params);
    };
    // A phone number typed last is the whole search; an old number stands
    // for the number.
    if (s.byPhone && !s.phone.trimmed().isEmpty()) {
        contains(s.phone, TextColumn::Phone, "phone");
        return sql;
    }
    if (!s.oldNo.trimmed().isEmpty())
        contains(s.oldNo, TextColumn::OldCardNo, "old");
    else
        contains(s.no, TextColumn::CardNo, "no");
    contains(s.guest, TextColumn::Guest, "guest");
    contains(s.vipCardNo, TextColumn::VipCardNo, "vip");
    return sql;
}

bool VisibleCardList::typedIsRare(const VisibleCardSearch &s) const
{
    if (s.byPhone && !s.phone.trimmed().isEmpty())
        return fragmentIsRare(m_db, TextColumn::Phone, s.phone);
    // A number the held lines' grams find is walked by them (cardsFrom),
    // unless it is nearly whole and its cards are few.
    const bool noIsRare = !s.oldNo.trimmed().isEmpty() ? fragmentIsRare(m_db, TextColumn::OldCardNo, s.oldNo)
        : heldGramsServe(m_db, s.no)                   ? numberGramIsRare(m_db, TextColumn::CardNo, s.no)
                                                       : fragmentIsRare(m_db, TextColumn::CardNo, s.no);
    return noIsRare || fragmentIsRare(m_db, TextColumn::Guest, s.guest)
        || fragmentIsRare(m_db, TextColumn::VipCardNo, s.vipCardNo);
}

QString VisibleCardList::cardsFrom(bool all, bool rare, const QString &businessDate, const VisibleCardSearch &s,
                                   const QString &bound, int stopAfter, QVariantMap *params) const
{
    const Dialect &d = m_db.dialect();
    QString sql
        = QStringLiteral(" From StoredWineMain SWM Inner Join StoreWineType SWT On SWM.SWM_StoreType=SWT.SWT_ID "
                         "Where 1=1");
    if (!all) {
        // The held lines, cancelled or not, whose date has not passed, within
        // the bound; date: the name the business date is bound under.
        auto heldLines = [&](int cancelled, const QString &date) {
            params->insert(date, businessDate);
            return QStringLiteral("SW.SWM_No From %1 Where SW.SW_Resumed=0 And SW.SW_TurnedStore=0 And "
                                  "SW.SW_CanceledFlag=%2 And SW.SW_EndDate>=%3")
                       .arg(d.throughIndex(QStringLiteral("StoredWine SW"),
                                           cancelled ? QStringLiteral("ix_StoredWine_HeldCanceled_SW_EndDate")
                                                     : QStringLiteral("ix_StoredWine_Held_SWM_No")))
                       .arg(cancelled)
                       .arg(d.dateParam(QLatin1Char(':') + date))
                + (bound.isEmpty() ? QString() : QStringLiteral(" And ") + bound.arg(QStringLiteral("SW.SWM_No")));
        };
        const QString open = QStringLiteral(" And %1=0 And %2=0 And ")
                                 .arg(d.unindexed(QStringLiteral("SWM.SWM_IfWriteOff")),
                                      d.unindexed(QStringLiteral("SWM.SWM_Resumed")));
        if (rare) {
            // The few cards the text index finds, by number, each asked for
            // a line held and not cancelled (its partial index, by the card)
            // or among the cancelled ones whose date has not passed. SQLite
            // reads them sorted (the caller's order is unindexed);
            // PostgreSQL reads the found cards first (keyAmong).
            sql += open + QStringLiteral("(Exists (Select ") + heldLines(0, QStringLiteral("d2"))
                + QStringLiteral(" And SW.SWM_No=SWM.SWM_No) Or SWM.SWM_No In (Select ")
                + heldLines(1, QStringLiteral("d3")) + QStringLiteral(")) And ")
                + d.keyAmong(QStringLiteral("SWM.SWM_No"),
                             QStringLiteral("Select C.SWM_No From StoredWineMain C Where 1=1")
                                 + searchConditions(s, QStringLiteral("C"), QString(), params));
            return bound.isEmpty()
                ? sql
                : sql + QStringLiteral(" And ") + bound.arg(d.unindexed(QStringLiteral("SWM.SWM_No")));
        }
        // The cards in number order from the lines still held and not
        // cancelled (ix_StoredWine_Held_SWM_No), stopping after a page: what
        // the page costs is the page, however many cards hold wine or held
        // it over the years. The card's own conditions are asked on the way,
        // or a search that finds few would stop short; asked of each line,
        // as a join would let a planner walk the cards from the first ever.
        // A typed card number picks among the held lines already.
        const bool byPhone = s.byPhone && !s.phone.trimmed().isEmpty();
        const QString typedNo = byPhone || !s.oldNo.trimmed().isEmpty() ? QString() : s.no.trimmed();
        const bool longNo = typedNo.toUcs4().size() >= kShortestIndexed;
        // Where the held lines are kept by card apart from the lines, the
        // walk passes none of the expired ones a venue that never
        // confiscates keeps for years, and a typed number walks the rows of
        // its first characters' gram in card order: a page of the cards
        // that have them, however many lines are held and however few of
        // them match. Elsewhere it is picked from the text index when long
        // enough to be rare there, otherwise met in the walk.
        QString walk;
        const bool byGrams = !typedNo.isEmpty() && heldGramsServe(m_db, typedNo);
        if (engineKeepsHeldLines(d.engine())) {
            params->insert(QStringLiteral("d2"), businessDate);
            if (byGrams)
                params->insert(QStringLiteral("held_gram"), heldGramOf(typedNo));
            walk = QStringLiteral("Select Distinct SW.SWM_No From %1 Where %2SW.SW_EndDate>=%3")
                       .arg(byGrams ? QStringLiteral("StoredWineHeldGrams SW")
                                    : d.throughIndex(QStringLiteral("StoredWineHeld SW"),
                                                     QStringLiteral("ix_StoredWineHeld_SWM_No")),
                            byGrams ? QStringLiteral("SW.HG_Gram=:held_gram And ") : QString(),
                            d.dateParam(QStringLiteral(":d2")))
                + (bound.isEmpty() ? QString() : QStringLiteral(" And ") + bound.arg(QStringLiteral("SW.SWM_No")));
        } else {
            walk = QStringLiteral("Select Distinct ") + heldLines(0, QStringLiteral("d2"));
        }
        if (longNo && !byGrams) {
            walk += QStringLiteral(" And ")
                + textContains(m_db, TextColumn::CardNo, QStringLiteral("SW"), QStringLiteral("held_no"), typedNo, true,
                               params);
        } else if (byGrams) {
            // A number of three characters or fewer is its gram: nothing to
            // ask of the row (the card's LIKE below decides all the same).
            // A longer one is asked plainly: the grams have no trigram index
            // for a CASE to keep a planner off, and a condition it cannot
            // judge makes it expect few rows and sort every row of the gram
            // instead of walking it in order.
            if (typedNo.size() > heldGramOf(typedNo).size()) {
                walk += QStringLiteral(" And ")
                    + d.containsText(QStringLiteral("SW.SWM_No"), QStringLiteral(":held_no"), true);
                params->insert(QStringLiteral("held_no"), Dialect::likeFragment(typedNo.toLower()));
            }
        } else if (!typedNo.isEmpty()) {
            // In a CASE, so that a planner does not read a trigram index that
            // has nothing to give.
            walk += QStringLiteral(" And Case When %1 Then 1 Else 0 End=1")
                        .arg(d.containsText(QStringLiteral("SW.SWM_No"), QStringLiteral(":held_no"), true));
            params->insert(QStringLiteral("held_no"), Dialect::likeFragment(typedNo.toLower()));
        }
        // The search is asked of the card the line names, never used to
        // find cards: a planner would look each line's card up again in a
        // text index.
        walk += QStringLiteral(" And (Select Count(*) From StoredWineMain C Where C.SWM_No=SW.SWM_No And "
                               "C.SWM_IfWriteOff=0 And C.SWM_Resumed=0 And Case When 1=1")
            + searchConditions(s, QStringLiteral("C"), QStringLiteral("_held"), params, true)
            + QStringLiteral(" Then 1 Else 0 End=1)>0");
        // A cancelled line still counts until its date passes; the few that
        // have not (ix_StoredWine_HeldCanceled_SW_EndDate) are all read, and
        // the search below sorts them out with the rest.
        const QString cancelled = QStringLiteral("Select ") + heldLines(1, QStringLiteral("d3"));
        sql += open
            + d.keyAmong(QStringLiteral("SWM.SWM_No"),
                         QStringLiteral("Select W.SWM_No From (%1) W Union All %2")
                             .arg(d.firstRows(walk + QStringLiteral(" Order By SW.SWM_No"), stopAfter), cancelled));
    }
    if (!bound.isEmpty())
        sql += QStringLiteral(" And ") + bound.arg(QStringLiteral("SWM.SWM_No"));
    return sql + searchConditions(s, QStringLiteral("SWM"), QString(), params, !all);
}

bool VisibleCardList::loadCards(bool all, const QString &businessDate, RecordModel *into,
                                const VisibleCardSearch &search, const QString &from)
{
    const QString select
        = QStringLiteral(
              "Select SWM.SWM_No,SWM.SWM_GuestName,SWM.SWM_TelNo,SWM.SWM_VIPCardNo,SWM.SWM_VIPID,SWM.SWM_OldNo,"
              "SWM.SWM_StoreRoomNo,"
              "SWM.SWM_StorePrintSetName,SWM.SWM_StoreWineDetails,SWM.SWM_IfWriteOff,SWM.SWM_Resumed,"
              "SWT.SWT_Name,Case When SWM_IfWriteOff=1 then '取消' else Case When SWM_Resumed=1 then '已取' "
              "else '未取' end end SWM_State,(Select Count(SW_No) From StoredWine SW Where "
              "SW.SWM_No=SWM.SWM_No And SW_TurnedStore=0 And SW_Resumed=0 And SW_EndDate>=%1) SW_Count")
              .arg(m_db.dialect().dateParam(QStringLiteral(":d")));
    if (!all) {
        // The list is right without it, only slower the longer nobody
        // forgets: said in the log, not to the bar.
        QString why;
        if (!forgetExpiredHeldLines(m_db, businessDate, &why))
            qWarning("StoredWineHeld: %s", qPrintable(why));
    }
    const int page = m_pageSize;
    const bool rare = !all && typedIsRare(search);
    const QString order = rare ? m_db.dialect().unindexed(QStringLiteral("SWM.SWM_No")) : QStringLiteral("SWM.SWM_No");
    return m_db.loadPages(
        into,
        [&](const QString &bound, Params *values) {
            values->insert(QStringLiteral("d"), businessDate);
            return m_db.dialect().firstRows(select + cardsFrom(all, rare, businessDate, search, bound, page, values)
                                                + QStringLiteral(" Order By ") + order,
                                            page);
        },
        QStringLiteral("SWM_No"), page, from.isEmpty() ? QVariant() : QVariant(from));
}

qint64 VisibleCardList::countCards(bool all, const QString &businessDate, const VisibleCardSearch &search)
{
    Params params;
    QSqlError e;
    const QVariant n
        = m_db.scalar(QStringLiteral("Select COUNT(*) From (%1) T")
                          .arg(m_db.dialect().firstRows(QStringLiteral("Select 1 x")
                                                            + cardsFrom(all, !all && typedIsRare(search), businessDate,
                                                                        search, {}, m_countCap + 1, &params),
                                                        m_countCap + 1)),
                      params, &e);
    return n.isValid() ? n.toLongLong() : -1;
}

bool VisibleCardList::loadLines(const QString &cardNo, bool withRetrieved, RecordModel *into)
{
    return m_db.load(into,
                     QStringLiteral("Select SW_ID,SW_No,SW.FD_No,FD.FD_Name,SW_OpenedFlag,case when SW_OpenedFlag=0 "
                                    "then '整瓶' else '开封' end OpenFlag,SW_Quantity+SW_SpareQuantity SW_Quantity,"
                                    "SW_SpareQuantity,SW_StoreRoomNo,SW_StoreDate,SW_EndDate,SW_ResumeDate,"
                                    "SW_ResumeRoomNo,SW_Resumed,SW_CanceledFlag,SW_TurnedStore,case when "
                                    "SW_Resumed=1 then '✓' else '' end ResumedMark,case when SW_TurnedStore=1 then "
                                    "'✓' else '' end TurnedMark From StoredWine SW Inner Join Food FD On "
                                    "SW.FD_No=FD.FD_No Where SWM_No=:no%1 Order By SW_StoreDate,SW_ID")
                         .arg(withRetrieved ? QString() : QStringLiteral(" And SW_Resumed=0")),
                     {{QStringLiteral("no"), cardNo}});
}

Lookup VisibleCardList::cardByBarcode(const QString &barcode, QString *cardNo)
{
    const Lookup found
        = m_db.lookup(cardNo, QStringLiteral("Select SWM_No From StoredWineMain Where SWM_TiaoxingMa=:code"),
                      {{QStringLiteral("code"), barcode}});
    *cardNo = cardNo->trimmed();
    return found;
}

Lookup VisibleCardList::cardBySerial(const QString &serial, const QString &barNo, QString *cardNo)
{
    // Found through the serial's index: where most cards carry no serial
    // (a register venue turned visible-card), a planner may think the flags
    // pick fewer rows and read every card that was ever open.
    const Dialect &d = m_db.dialect();
    const QString open
        = QStringLiteral("%1=0 And %2=0")
              .arg(d.unindexed(QStringLiteral("SWM.SWM_Resumed")), d.unindexed(QStringLiteral("SWM.SWM_IfWriteOff")));
    const Lookup found = m_db.lookup(
        cardNo,
        QStringLiteral("Select SWM.SWM_No From StoredWineMain SWM Inner Join StoredWine SW On "
                       "SWM.SWM_No=SW.SWM_No Inner Join Food FD On SW.FD_No=FD.FD_No Where "
                       "SWM.SWM_StoreCardID=:s1 And SW_OpenedFlag=0 And %1 "
                       "And ((FD.FD_CanResumeDefferentPrintNo=0 And SW.SW_StorePrintSetNo=:b1) Or "
                       "FD.FD_CanResumeDefferentPrintNo=1) Union All Select SWM.SWM_No From StoredWineMain "
                       "SWM Inner Join StoredWine SW On SWM.SWM_No=SW.SWM_No Where SWM.SWM_StoreCardID=:s2 "
                       "And SW_OpenedFlag=1 And %1 And SW.SW_StorePrintSetNo=:b2")
            .arg(open),
        {{QStringLiteral("s1"), serial},
         {QStringLiteral("s2"), serial},
         {QStringLiteral("b1"), barNo},
         {QStringLiteral("b2"), barNo}});
    *cardNo = cardNo->trimmed();
    return found;
}

QString VisibleCardList::barProblem(const QString &cardNo, const QString &barNo)
{
    const Params p{{QStringLiteral("no"), cardNo}, {QStringLiteral("bar"), barNo}};
    QSqlQuery q;
    if (m_db.openQuery(q,
                       QStringLiteral("Select FD.FD_Name,SW_StorePrintSetNo From StoredWine SW Inner Join Food FD On "
                                      "SW.FD_No=FD.FD_No Where FD.FD_CanResumeDefferentPrintNo=0 And "
                                      "SW.SW_StorePrintSetNo<>:bar And SW.SWM_No=:no Order By SW_ID"),
                       p)
        && q.next())
        return QStringLiteral("存酒项目:") + q.value(0).toString() + QStringLiteral("被限制只能在存酒的吧台:")
            + q.value(1).toString().trimmed() + QStringLiteral("取!");
    if (m_db.openQuery(q,
                       QStringLiteral("Select FD.FD_Name From StoredWine SW Inner Join Food FD On SW.FD_No=FD.FD_No "
                                      "Where SW_OpenedFlag=1 And SW.SW_StorePrintSetNo<>:bar And SW.SWM_No=:no "
                                      "Order By SW_ID"),
                       p)
        && q.next())
        return QStringLiteral("存酒项目:") + q.value(0).toString() + QStringLiteral("为开瓶的存酒,不允许跨吧台取!");
    return {};
}

bool VisibleCardList::cancelCard(const Session &session, const Clock &clock, const QString &cardNo, Failure *failure)
{
    const QDateTime now = m_db.serverNow();
    Db::Transaction tx(m_db);
    if (!tx.begun(failure))
        return false;
    QSqlError e;
    LineHistory history(m_db, clock, session);
    if (!history.beforeCard(cardNo, failure))
        return false;
    const Params p{
        {QStringLiteral("clerk"), session.operatorName}, {QStringLiteral("at"), now}, {QStringLiteral("no"), cardNo}};
    if (m_db.execCount(QStringLiteral("Update StoredWineMain Set SWM_IfWriteOff=1,SWM_WriteOffClerk=:clerk,"
                                      "SWM_WriteOffDateTime=:at Where SWM_No=:no"),
                       p, &e)
            < 0
        || m_db.execCount(QStringLiteral("Update StoredWine Set SW_CanceledFlag=1,SW_CancelClerk=:clerk,"
                                         "SW_CancelDateTime=:at Where SWM_No=:no"),
                          p, &e)
            < 0) {
        *failure = Failure::saveOf(m_db.lastFailure());
        return false;
    }
    if (!history.record(QStringLiteral("撤销"), failure))
        return false;
    return tx.commit(failure);
}

VisibleCardList::Tone VisibleCardList::toneOf(bool cancelled, bool retrieved, const QString &endDate,
                                              const QString &today)
{
    Tone tone = Tone::Plain;
    if (cancelled)
        tone = Tone::Cancelled;
    if (retrieved)
        tone = Tone::Retrieved;
    if (!endDate.isEmpty() && today > endDate)
        tone = Tone::Expired;
    return tone;
}

} // namespace sw
