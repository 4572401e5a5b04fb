#pragma once
#include "db/RecordModel.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace sw {

class TSysset;

// A plain HTTP GET returning the body; false on any failure or time-out.
class HttpGetter
{
public:
    virtual ~HttpGetter() = default;
    virtual bool get(const QUrl &url, int timeoutMs, QByteArray *body) = 0;
};

class NetworkHttpGetter : public HttpGetter
{
public:
    bool get(const QUrl &url, int timeoutMs, QByteArray *body) override;
};

// Valid member cards found by name prefix, card number and mobile number
// (each only when given), on the member centre when cards are kept there.
class MemberLookup
{
public:
    explicit MemberLookup(TSysset &sys)
        : m_sys(sys)
    {
    }

    // The connection to search; connects the member centre first when cards
    // live there. False when that connection cannot be made.
    bool prepare();
    // False when every box is empty (nothing is searched).
    bool search(const QString &name, const QString &cardNo, const QString &mobile, RecordModel *into);

    static RecordModel *newModel(QObject *parent);

private:
    TSysset &m_sys;
};

struct VipExtension
{
    int months = 0; // -1: the wine never expires
    int days = 0;
    // The venue database did not answer: no expiry may be worked out from
    // (0, 0), or a member's wine would be stored for less than is due.
    bool unread = false;
};

// How long the member card type linked to a registration card extends the
// storage of its wine: through SWM_VIPID, else through the guest's WeChat
// account and the venue's WeChat service. Every missing piece gives (0, 0);
// a read the database refuses gives unread, and the database's failure.
VipExtension GetVipStoreExtension(TSysset &sys, HttpGetter &http, const QString &cardNo);
// What an unread extension names to the operator.
inline const QString kMemberReadWhat = QStringLiteral("会员资料");

// The address asked for a WeChat user's member card; its values encoded.
QUrl weChatCardUrl(const QString &host, const QString &csId, const QString &openId);
// The member card id in the service's reply, or empty.
QString memberCardIdFromReply(const QByteArray &reply);

} // namespace sw
