/*
 * Reads a stored-wine card for display: one header, its lines and its totals per wine. The two
 * model factories define the columns, and their field names must match the column aliases in the
 * queries of loadLines and loadTotals that fill them. The header is copied field by field into a
 * plain struct, while lines and totals go straight into a RecordModel. The methods share only the
 * database handle, so they can be called in any order.
 */
#include "retrieval/CardViews.h"

#include "db/Db.h"

namespace sw {

RecordModel *CardViews::newLineModel(QObject *parent)
{
    return new RecordModel({{QStringLiteral("SW_FoodName"), QStringLiteral("存酒名称")},
                            {QStringLiteral("SW_OpenedFlagName"), QStringLiteral("开/整")},
                            {QStringLiteral("SW_Quantity"), QStringLiteral("存量")},
                            {QStringLiteral("SW_SpareQuantity"), QStringLiteral("余量")},
                            {QStringLiteral("SW_EndDate"), QStringLiteral("到期日期")}},
                           parent);
}

RecordModel *CardViews::newTotalsModel(QObject *parent)
{
    return new RecordModel({{QStringLiteral("FD_Name"), QStringLiteral("存酒项目")},
                            {QStringLiteral("OpenFlag"), QStringLiteral("整/开")},
                            {QStringLiteral("Quantity"), QStringLiteral("存量")}},
                           parent);
}

// The header is emptied first, so a failed or fruitless read never shows the previous card. The
// inner join means that a card whose store type has no row in StoreWineType is reported as not
// found.
Lookup CardViews::loadCard(const QString &cardNo, CardViewHeader *h)
{
    *h = {};
    QSqlQuery q;
    if (const Lookup found
        = m_db.openRow(q,
                       QStringLiteral("Select SWM.*,SWT.SWT_Name From StoredWineMain SWM INNER JOIN StoreWineType SWT "
                                      "ON SWM.SWM_StoreType=SWT.SWT_ID Where SWM.SWM_No=:no"),
                       {{QStringLiteral("no"), cardNo}});
        found != Lookup::Found)
        return found;
    auto v = [&](const char *field) { return q.value(QLatin1String(field)); };
    auto t = [&](const char *field) { return v(field).toString().trimmed(); };
    auto time = [&](const char *field, const char *format) {
        const QVariant value = v(field);
        // Takes the value as a date and time if it converts, otherwise parses its first 19
        // characters as ISO text. That cuts off fractions: 2024-05-01T13:45:00.123 is read as
        // 2024-05-01T13:45:00. A value that fits neither way, NULL included, gives an empty
        // string.
        QDateTime dt = value.toDateTime();
        if (!dt.isValid())
            dt = QDateTime::fromString(value.toString().left(19), Qt::ISODate);
        return dt.isValid() ? dt.toString(QLatin1String(format)) : QString();
    };
    h->cardNo = t("SWM_No");
    h->oldCardNo = t("SWM_OldNo");
    h->guest = t("SWM_GuestName");
    h->phone = t("SWM_TelNo");
    h->vipCardNo = t("SWM_VipCardNo");
    h->category = t("SWT_Name");
    h->storeClerk = t("SWM_StoreClerk");
    h->roomNo = t("SWM_StoreRoomNo");
    h->note = t("SWM_StoreNote");
    h->hint7 = v("SWM_ReceiveHintMsgBeforeDays7").toInt() != 0;
    h->hint3 = v("SWM_ReceiveHintMsgBeforeDays3").toInt() != 0;
    h->hintBegin = v("SWM_ReceiveHintBeginTime").toInt();
    h->hintEnd = v("SWM_ReceiveHintEndTime").toInt();
    h->storeOperator = t("SWM_InputClerk");
    h->resumeOperator = t("SWM_ResumeOperater");
    // Cancellation is tested first, so a card marked both cancelled and taken shows as cancelled,
    // and its retrieval fields stay empty.
    if (v("SWM_IfWriteOff").toInt() == 1) {
        h->state = QStringLiteral("取消");
        h->cancelClerk = t("SWM_WriteOffClerk");
        h->cancelTime = time("SWM_WriteOffDateTime", "yyyy-MM-dd hh:mm");
    } else if (v("SWM_Resumed").toInt() == 1) {
        h->state = QStringLiteral("已取");
        h->resumeClerk = t("SWM_ResumeClerk");
        h->resumeRoom = t("SWM_ResumeRoomNo");
        h->resumeTime = time("SWM_ResumeDateTime", "yyyy-MM-dd");
        h->resumeNote = t("SWM_ResumeNote");
    } else {
        h->state = QStringLiteral("未取");
    }
    return Lookup::Found;
}

// Lists lines already taken out as well, unlike loadTotals, in order of SW_ID. A flag of 0 reads
// as a whole bottle and anything else as opened.
bool CardViews::loadLines(const QString &cardNo, RecordModel *into)
{
    return m_db.load(into,
                     QStringLiteral("select FD_Name SW_FoodName,SW_EndDate,Case When SW_OpenedFlag=0 then '整瓶' "
                                    "else '开封' end SW_OpenedFlagName,SW_Quantity,SW_SpareQuantity from StoredWine SW "
                                    "INNER JOIN Food FD ON SW.FD_No=FD.FD_No Where SW.SWM_No=:no Order By SW_ID"),
                     {{QStringLiteral("no"), cardNo}});
}

bool CardViews::loadTotals(const QString &cardNo, Due due, const QString &businessDate, RecordModel *into)
{
    const Dialect &d = m_db.dialect();
    QString f;
    Params params{{QStringLiteral("no"), cardNo}};
    if (due != Due::All) {
        // A line ending on the business date itself still counts as not yet due, because the
        // comparison is >= there and < for the overdue side. With 2024-05-10 as the date, an end
        // date of 2024-05-10 is not yet due and 2024-05-09 is overdue.
        f = QStringLiteral(" And SW_EndDate%1%2")
                .arg(due == Due::NotYet ? QStringLiteral(">=") : QStringLiteral("<"),
                     d.dateParam(QStringLiteral(":today")));
        params.insert(QStringLiteral("today"), businessDate);
    }
    // Whole bottles are summed per wine name, so lines of 2 and 3 give one row of 5. Opened
    // bottles are not summed: each line keeps its own row with its spare quantity, and Union All
    // keeps two rows even when they are equal. The marker %1 stands in both halves and arg fills
    // both, so the date filter cannot apply to one half alone.
    const QString sql
        = QStringLiteral("Select FD_Name,'整瓶' OpenFlag,Sum(SW_Quantity) Quantity From StoredWine SW INNER JOIN Food "
                         "FD ON SW.FD_No=FD.FD_No Where SW_Resumed=0 And SW_OpenedFlag=0 And SW.SWM_No=:no%1 "
                         "Group By FD_Name Union All Select FD_Name,'开封' OpenFlag,SW_SpareQuantity Quantity From "
                         "StoredWine SW INNER JOIN Food FD ON SW.FD_No=FD.FD_No Where SW_Resumed=0 And "
                         "SW_OpenedFlag=1 And SW.SWM_No=:no%1 Order by FD_Name")
              .arg(f);
    return m_db.load(into, sql, params);
}

} // namespace sw
