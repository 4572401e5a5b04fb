/*
 * Loads cards and their wine lines from the database into table models, deletes a card that has no
 * lines, and finds a card's number by its store card. The models' column keys are the names the
 * SELECTs return, so a renamed alias must change in both places. CardSearch asks the database
 * nothing: it filters the rows already loaded by the texts last given to setTexts.
 */
#include "deposit/CardRegister.h"

#include "db/Db.h"

namespace sw {

RecordModel *CardRegister::newCardModel(QObject *parent)
{
    return new RecordModel({{QStringLiteral("SWM_GuestName"), QStringLiteral("存酒人")},
                            {QStringLiteral("SWM_No"), QStringLiteral("登记单")},
                            {QStringLiteral("SWT_Name"), QStringLiteral("分类")},
                            {QStringLiteral("SWM_TelNo"), QStringLiteral("手机号")},
                            {QStringLiteral("SWM_VIPCardNo"), QStringLiteral("会员卡号")},
                            {QStringLiteral("IsWxUser"), QStringLiteral("微信用户")}},
                           parent);
}

RecordModel *CardRegister::newLineModel(QObject *parent)
{
    return new RecordModel({{QStringLiteral("SW_No"), QStringLiteral("酒卡号")},
                            {QStringLiteral("FD_Name"), QStringLiteral("存酒项目")},
                            {QStringLiteral("OpenFlag"), QStringLiteral("整/开")},
                            {QStringLiteral("SW_Quantity"), QStringLiteral("存量")},
                            {QStringLiteral("SW_StoreRoomNo"), QStringLiteral("存酒房台")},
                            {QStringLiteral("SW_InputGroupID"), QStringLiteral("组")},
                            {QStringLiteral("SW_StoreDate"), QStringLiteral("存酒日期")},
                            {QStringLiteral("SW_EndDate"), QStringLiteral("到期日期")},
                            {QStringLiteral("SW_ResumeDate"), QStringLiteral("取酒日期")},
                            {QStringLiteral("SW_ResumeRoomNo"), QStringLiteral("取酒房台")}},
                           parent);
}

// Written-off cards are left out, and so is a card whose type has no row in StoreWineType, because
// of the inner join. IsWxUser is 0 for a NULL or empty SWM_WXUserID and 1 otherwise.
bool CardRegister::loadCards(RecordModel *into)
{
    return m_db.load(into,
                     QStringLiteral("Select SWM.*,SWT.SWT_Name,Case When COALESCE(SWM_WXUserID,'')='' then 0 "
                                    "else 1 end IsWxUser from StoredWineMain SWM INNER JOIN StoreWineType SWT "
                                    "ON SWM.SWM_StoreType=SWT.SWT_ID Where SWM.SWM_IfWriteOff=0 "
                                    "Order By SWM.SWM_No"));
}

bool CardRegister::loadLines(const QString &cardNo, const LineFilter &filter, RecordModel *into)
{
    // SW_Quantity comes back as the sum with the spare quantity: 2 and 1 spare give 3, with the 1
    // also in its own column. A group number of 0 is returned as empty text, and Selected starts
    // at 0 in every row.
    QString sql = QStringLiteral(
        "Select SW_ID,SW_No,SW.FD_No,FD.FD_Name,SW_OpenedFlag,case when SW_OpenedFlag=0 then '整瓶' else '开封' end "
        "OpenFlag,SW_Quantity+SW_SpareQuantity SW_Quantity,SW_SpareQuantity,SW_StoreRoomNo,SW_StoreDate,SW_EndDate,"
        "SW_ResumeDate,SW_ResumeRoomNo,SW_Resumed,SW_CanceledFlag,Case when SW_InputGroupID>0 then "
        "CAST(SW_InputGroupID AS VARCHAR(12)) else '' end SW_InputGroupID,SW_TurnedStore,0 Selected "
        "From StoredWine SW INNER JOIN Food FD ON SW.FD_No=FD.FD_No Where SW.SWM_No=:card");
    Params params{{QStringLiteral("card"), cardNo}};
    const Dialect &d = m_db.dialect();
    // The days are negated to count back: with 7 days and a business date on the 10th, lines
    // retrieved from the 3rd on are kept, the 3rd included. Lines not yet retrieved are kept
    // whatever their date.
    if (filter.showRetrieved) {
        sql += QStringLiteral(" And ((SW_Resumed=1 And SW_ResumeDate>=%1) Or SW_Resumed=0)")
                   .arg(d.addDays(d.dateParam(QStringLiteral(":day")), QStringLiteral(":back")));
        params.insert(QStringLiteral("back"), -filter.retrievedDays);
        params.insert(QStringLiteral("day"), filter.businessDate);
    } else {
        sql += QStringLiteral(" And SW_Resumed=0");
    }
    // A line that ends on the business date itself still counts as unexpired. The condition
    // applies to retrieved lines too, so with both filters in force they must pass both.
    if (!filter.showExpired) {
        sql += QStringLiteral(" And SW_EndDate>=%1").arg(d.dateParam(QStringLiteral(":today")));
        params.insert(QStringLiteral("today"), filter.businessDate);
    }
    // SW_ID settles the order of lines stored on the same date.
    sql += QStringLiteral(" Order by SW_StoreDate,SW_ID");
    return m_db.load(into, sql, params);
}

CardRegister::Deletion CardRegister::deleteCard(const QString &cardNo)
{
    QSqlError e;
    const QVariant lines = m_db.scalar(QStringLiteral("Select COUNT(*) from StoredWine Where SWM_No=:no"),
                                       {{QStringLiteral("no"), cardNo}}, &e);
    // COUNT gives a row even when nothing matches, so an invalid value means the query failed, not
    // that the card is empty.
    if (!lines.isValid()) {
        m_db.showSaveFailure(e);
        return Deletion::Failed;
    }
    // Lines of every state count, so a card may be refused here although loadLines shows none
    // under its filter.
    if (lines.toLongLong() > 0)
        return Deletion::HasLines;
    return m_db.postRecord(QStringLiteral("Delete From StoredWineMain Where SWM_No=:no"),
                           {{QStringLiteral("no"), cardNo}})
        ? Deletion::Deleted
        : Deletion::Failed;
}

// Gives an empty string when no card matches; a written-off card counts as no match.
QString CardRegister::cardOfStoreCard(const QString &storeCardId)
{
    QSqlError e;
    return m_db
        .scalar(QStringLiteral("Select SWM_No from StoredWineMain Where SWM_StoreCardID=:id And SWM_IfWriteOff=0"),
                {{QStringLiteral("id"), storeCardId}}, &e)
        .toString();
}

// Trimmed so that a box holding only blanks becomes empty and filters nothing. invalidateFilter
// then makes the view's rows pass through filterAcceptsRow again.
void CardSearch::setTexts(const QString &cardNo, const QString &guest, const QString &vipCardNo, const QString &phone)
{
    m_cardNo = cardNo.trimmed();
    m_guest = guest.trimmed();
    m_vipCardNo = vipCardNo.trimmed();
    m_phone = phone.trimmed();
    invalidateFilter();
}

// A row must match all four texts, each anywhere in its field and in either case: guest "li" with
// phone "138" keeps "Li Na" only if her number contains 138. An empty text matches every row, and
// so does a source model of another kind.
bool CardSearch::filterAcceptsRow(int row, const QModelIndex &) const
{
    const auto *cards = qobject_cast<const RecordModel *>(sourceModel());
    if (!cards)
        return true;
    auto has = [&](const char *field, const QString &text) {
        return text.isEmpty() || cards->text(row, QLatin1String(field)).contains(text, Qt::CaseInsensitive);
    };
    return has("SWM_No", m_cardNo) && has("SWM_GuestName", m_guest) && has("SWM_VIPCardNo", m_vipCardNo)
        && has("SWM_TelNo", m_phone);
}

} // namespace sw
