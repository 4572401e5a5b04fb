/*
 * Decides whether a member of staff may approve a restricted action, and records the approval. A
 * request's kind picks a row of a fixed table, which gives the Clerk column to test and the words
 * for the log. The clerk is looked up by chosen number or by card, with that right as part of the
 * query, and the outcome comes back as a status with message and authorizer. CardHolderName stands
 * apart: it finds a name for a card in another table and checks no right.
 */
#include "session/Authorization.h"

#include "db/ColumnSizes.h"

#include "app/Sysset.h"
#include "db/Db.h"

#include <QSqlRecord>

namespace sw {
namespace {

// The position in the table is the kind number, and the constants in the header, such as 8, 15 and
// 27, depend on it, so rows must not be moved or inserted in between. The prefix is joined
// directly to the description, which is why many end in a space or colon: kind 25 with "3" logs
// "借酒超限:3". Kinds 25 and 26 test the same right and differ in their log texts.
const AuthorizationKind kKinds[kAuthorizationKinds] = {
    {"C_HasRights_CancelOpenRoom", "取消开台", "取消开台", true},
    {"C_HasRights_RepeatOpenRoom", "结账重开", "结账重开", true},
    {"C_HasRights_ARPay", "挂账", "挂账", true},
    {"C_HasRights_CompanyPay", "免单", "", false},
    {"C_HasRights_ReturnFood", "退单", "退单", true},
    {"C_HasRights_ImmediaReturnMoney", "即付款退款", "即付款退款", true},
    {"C_HasRights_ModifyLowRoomPrice", "改最低消费", "改最低消费", true},
    {"C_HasRights_ModifyReserveClerk", "改订位人", "改订位人", true},
    {"C_HasRights_TruncAuthorize", "舍零", "舍零 ", true},
    {"C_HasRights_DelMans", "减人数", "减人数 ", true},
    {"C_HasRights_TurntoSmallRoom", "转房授权", "大房转小房授权 ", true},
    {"C_HasRights_ModifyPayWay", "离台后修改付款方式", "离台后修改付款方式授权 ", true},
    {"C_HasRights_ModifyPrice", "修改单价", "修改单价 ", true},
    {"C_HasRights_SelectVipSettle", "无卡会员授权", "无卡会员结账", true},
    {"C_HasRights_CancelCheckOut", "取消离台", "取消离台", true},
    {"C_HasRights_ModifyStoreWineEndDate", "修改存酒到期日期", "修改存酒到期日期", true},
    {"C_HasRights_FreeMinutes", "赠送时间", "赠送时间", true},
    {"C_HasRights_ModifyTimePrice", "修改时段优惠", "修改时段优惠", true},
    {"C_HasRights_ExchangeStoreWine", "存酒兑换", "存酒兑换", true},
    {"C_HasRights_CancelGongGuanPay", "一卡通取消充值", "一卡通取消充值", true},
    {"C_HasRights_GongGuanCancelFine", "一卡通取消罚款", "一卡通取消罚款", true},
    {"C_HasRights_GongGuanCancelShangTai", "取消上台", "取消上台:", true},
    {"C_HasRights_ReturnGongGuanTicket", "退台票", "退台票:", true},
    {"C_HasRights_GongGuanMianTaiPiao", "免台票", "免台票:", true},
    {"C_HasRights_ReturnBalance", "一卡通余额销帐", "一卡通余额销帐:", true},
    {"C_HasRights_JieJiu", "借酒超限", "借酒超限:", true},
    {"C_HasRights_JieJiu", "取消借(还)酒", "取消借(还)酒:", true},
    {"C_HasRights_ResumeWineNoCard", "无卡取酒", "无卡取酒:", true},
    {"C_HasRights_ModifyInRoomMobileNo", "已入客改电话", "已入客改电话:", true},
};

} // namespace

// Clamps a kind outside the table, so -1 gives row 0 and 40 gives row 28. Authorize does not clamp
// but returns NothingToCheck for such a kind.
const AuthorizationKind &authorizationKind(int kind)
{
    return kKinds[qBound(0, kind, kAuthorizationKinds - 1)];
}

AuthorizeResult Authorize(TSysset &sys, const AuthorizeRequest &request, const std::optional<QString> &chosenClerkNo,
                          const QString &cardNo, const QString &hostName)
{
    AuthorizeResult result;
    if (request.kind < 0 || request.kind >= kAuthorizationKinds)
        return result;
    const AuthorizationKind &kind = kKinds[request.kind];
    // The right column comes from the fixed table above, never from input.
    const QString right = QStringLiteral(" And %1=1").arg(QLatin1String(kind.rightColumn));
    Db &db = sys.acZuVor();
    QSqlQuery q;
    bool ran;
    // A number that is present but empty ends here as NothingToCheck; the card is not tried in its
    // place.
    if (chosenClerkNo) {
        if (chosenClerkNo->isEmpty() || !fitsColumn(*chosenClerkNo, column::C_No))
            return result;
        ran = db.openQuery(q, QStringLiteral("Select * from Clerk Where C_No=:no") + right,
                           {{QStringLiteral("no"), *chosenClerkNo}});
    } else {
        const QString card = cardNo.trimmed();
        if (card.isEmpty())
            return result;
        if (!fitsColumn(card, column::C_CardNo)) {
            result.status = AuthorizeResult::Refused;
            result.message = QStringLiteral("你刷的卡未经授权!");
            return result;
        }
        ran = db.openQuery(q, QStringLiteral("Select * from Clerk Where C_CardNo=:card") + right,
                           {{QStringLiteral("card"), card}});
    }
    if (!ran)
        return result;
    if (!q.next()) {
        result.status = AuthorizeResult::Refused;
        result.message = QStringLiteral("你刷的卡未经授权!");
        return result;
    }
    const QSqlRecord r = q.record();
    // The clerk's own limit caps the waived amount. With a limit of 50, 50 is granted and 50.5
    // refused; an empty limit reads as 0, which refuses any amount above 0.
    if (request.kind == kWaiveAmountKind) {
        const int limit = r.value(QStringLiteral("C_TruncMaxMoney")).toString().trimmed().toInt();
        if (limit < request.amount) {
            result.status = AuthorizeResult::Refused;
            result.message = QStringLiteral("超过舍零允许金额:") + QString::number(limit) + QStringLiteral("!");
            return result;
        }
    }
    result.authorizerNo = r.value(QStringLiteral("C_No")).toString().trimmed();
    result.authorizerName = r.value(QStringLiteral("C_Name")).toString().trimmed();
    result.status = AuthorizeResult::Granted;
    // Lets go of the finished select before the insert below uses the same database.
    q = QSqlQuery();
    if (!kind.logged)
        return result;
    QSqlError e;
    const bool logged
        = db.insertRow(QStringLiteral("AuthorizeLog"),
                       {{QStringLiteral("AL_SysDate"), sys.GetSystemDate()},
                        {QStringLiteral("AL_DateTime"), sys.GetServerNow()},
                        {QStringLiteral("AL_OperateType"), QString::fromUtf8(kind.operateType)},
                        {QStringLiteral("AL_OperaterClerkNo"), sys.operatorNo},
                        {QStringLiteral("AL_OperaterClerkName"), sys.operatorName},
                        {QStringLiteral("AL_AuthorizeClerkNo"), result.authorizerNo},
                        {QStringLiteral("AL_AuthorizeClerkName"), result.authorizerName},
                        {QStringLiteral("AL_MasterID"), EmptyText(request.masterId)},
                        {QStringLiteral("AL_RoomNo"), EmptyText(request.roomNo)},
                        {QStringLiteral("AL_PcName"), hostName},
                        {QStringLiteral("AL_Description"), QString::fromUtf8(kind.prefix) + request.description}},
                       &e);
    // The authorizer's number and name stay filled in, but the status is no longer Granted, so a
    // caller that tests for Granted treats an unlogged approval as none.
    if (!logged) {
        result.status = AuthorizeResult::LogFailed;
        result.message = e.text();
    }
    return result;
}

// A card too long for the column, a failed query and an unknown card all give an empty name.
QString CardHolderName(TSysset &sys, const QString &cardNo)
{
    if (!fitsColumn(cardNo, column::DA_CardID))
        return {};
    QSqlQuery q;
    if (sys.acZuVor().openQuery(q, QStringLiteral("Select DA_XingMing from RS_DangAn  Where DA_CardID=:card"),
                                {{QStringLiteral("card"), cardNo}})
        && q.next())
        return q.value(0).toString();
    return {};
}

} // namespace sw
