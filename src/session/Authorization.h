#pragma once
#include <QString>

#include <optional>

namespace sw {

class TSysset;

// The 29 kinds of supervisor authorization the venue suite shares.
struct AuthorizationKind
{
    const char *rightColumn; // the Clerk column that must be 1
    const char *operateType; // AL_OperateType
    const char *prefix; // put before the request's description
    bool logged; // kind 3 grants without a log row
};

constexpr int kAuthorizationKinds = 29;
// The kinds the desk asks for, by what they let through.
constexpr int kWaiveAmountKind = 8; // 舍零: the request carries an amount
constexpr int kExpiryChangeKind = 15; // 修改存酒到期日期
constexpr int kExchangeKind = 18; // 存酒兑换
constexpr int kBorrowOverLimitKind = 25; // 借酒超限 (also card-less borrowing and cancelling a ledger row)
constexpr int kRetrievalWithoutCardKind = 27; // 无卡取酒
const AuthorizationKind &authorizationKind(int kind); // 0 … 28

struct AuthorizeRequest
{
    int kind = 0;
    QString description;
    QString masterId;
    QString roomNo;
    double amount = 0; // kind 8: the amount to be waived
};

struct AuthorizeResult
{
    enum Status {
        NothingToCheck, // no card and nobody chosen, or the query could not run
        Refused, // message set
        Granted,
        LogFailed // granted, but the log row could not be written; message set
    };
    Status status = NothingToCheck;
    QString message;
    QString authorizerNo;
    QString authorizerName;
};

// Checks the manager (chosen by number, which wins, or by the swiped card)
// against the kind's right and, when granted, writes the AuthorizeLog row.
AuthorizeResult Authorize(TSysset &sys, const AuthorizeRequest &request, const std::optional<QString> &chosenClerkNo,
                          const QString &cardNo, const QString &hostName);

// The name of the staff member holding the card, or empty.
QString CardHolderName(TSysset &sys, const QString &cardNo);

} // namespace sw
