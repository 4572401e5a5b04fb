/*
 * Finds member cards for the search dialog and works out how long a member's card type extends the
 * storage of wine. The search picks the member centre or the local database by the vipWithCenter
 * setting. The extension follows a chain: the card's own member link first, then the guest's
 * WeChat id, a web request and the member id in its reply. A database failure anywhere along the
 * chain is marked unread, while a missing link or a failed web request counts as no extension.
 */
#include "session/MemberLookup.h"

#include "db/ColumnSizes.h"

#include "app/Sysset.h"
#include "db/Db.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrlQuery>

namespace sw {

bool NetworkHttpGetter::get(const QUrl &url, int timeoutMs, QByteArray *body)
{
    QNetworkAccessManager net;
    QNetworkRequest request(url);
    // This limit restarts whenever data moves, so a slow trickle could outlast it. The timer below
    // ends the wait in any case, half a second later: 3000 ms gives 3500 ms in all.
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = net.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs + 500, &loop, &QEventLoop::quit);
    // The caller waits here while a nested loop goes on delivering events, so other handlers of
    // this thread can run before get() returns.
    loop.exec();
    // A reply cut off by the timer has no error yet, so it must also have finished to count as a
    // success.
    const bool ok = reply->isFinished() && reply->error() == QNetworkReply::NoError;
    if (ok)
        *body = reply->read(1024 * 1024); // a card lookup is a few hundred bytes
    else
        reply->abort();
    reply->deleteLater();
    return ok;
}

RecordModel *MemberLookup::newModel(QObject *parent)
{
    return new RecordModel({{QStringLiteral("VCM_GuestName"), QStringLiteral("姓名")},
                            {QStringLiteral("VCM_CardNo"), QStringLiteral("卡号")},
                            {QStringLiteral("VCM_MobileNo"), QStringLiteral("手机号")},
                            {QStringLiteral("VCM_EndDate"), QStringLiteral("失效日期")}},
                           parent);
}

bool MemberLookup::prepare()
{
    if (m_sys.params.vipWithCenter && !m_sys.acCenterDB().isOpen())
        return m_sys.ConnectCenterDB();
    return true;
}

bool MemberLookup::search(const QString &name, const QString &cardNo, const QString &mobile, RecordModel *into)
{
    QStringList conditions;
    Params params;
    // Same choice as in prepare(), which has to have connected the member centre before it is
    // searched.
    Db &db = m_sys.params.vipWithCenter ? m_sys.acCenterDB() : m_sys.acZuVor();
    if (!name.trimmed().isEmpty()) {
        // Typed text, so its "%", "_" and "[" are letters, not wildcards.
        conditions << db.dialect().startsWith(QStringLiteral("VCM_GuestName"), QStringLiteral(":name"));
        params.insert(QStringLiteral("name"), Dialect::likePrefix(name));
    }
    if (!cardNo.trimmed().isEmpty()) {
        conditions << QStringLiteral("VCM_CardNo =:card");
        params.insert(QStringLiteral("card"), cardNo);
    }
    if (!mobile.trimmed().isEmpty()) {
        conditions << QStringLiteral("VCM_MobileNo =:mobile");
        params.insert(QStringLiteral("mobile"), mobile);
    }
    // Returns before the list is cleared, so pressing query with blank boxes keeps the rows
    // already shown.
    if (conditions.isEmpty())
        return false;
    // Cleared ahead of the length check, so a value that is too long shows an empty list and not
    // the previous matches.
    into->clear();
    // Longer than its column, a value matches no member: no need to ask.
    if (!fitsColumn(name, column::VCM_GuestName) || !fitsColumn(cardNo, column::VCM_CardNo)
        || !fitsColumn(mobile, column::VCM_MobileNo))
        return true;
    // The given conditions must all hold, and cards that are written off are left out. Only fixed
    // text and placeholders are joined into the statement; the typed values travel in params.
    db.load(into,
            QStringLiteral("Select VCM.* from VIPCardMaster VCM  Where ") + conditions.join(QStringLiteral(" And "))
                + QStringLiteral(" And VCM_IfWriteOff=0"),
            params);
    return true;
}

QUrl weChatCardUrl(const QString &host, const QString &csId, const QString &openId)
{
    QString base = host.trimmed();
    if (!base.contains(QLatin1String("://")))
        base.prepend(QLatin1String("http://"));
    QUrl url(base);
    url.setPath(QStringLiteral("/baas/myself/cswxplane/getWxCardByOpenID"));
    QUrlQuery query;
    // QUrlQuery leaves a plus sign as it is, and many servers read that as a space. Encoding first
    // turns "a+b" into "a%2Bb".
    query.addQueryItem(QStringLiteral("CS_ID"), QString::fromLatin1(QUrl::toPercentEncoding(csId)));
    query.addQueryItem(QStringLiteral("openid"), QString::fromLatin1(QUrl::toPercentEncoding(openId)));
    url.setQuery(query);
    return url;
}

QString memberCardIdFromReply(const QByteArray &reply)
{
    // Text that is not valid JSON gives a null document, which fails the object test and ends in
    // an empty id.
    const QJsonDocument doc = QJsonDocument::fromJson(reply);
    if (!doc.isObject())
        return {};
    const QJsonValue result = doc.object().value(QStringLiteral("result"));
    if (!result.isArray() || result.toArray().isEmpty())
        return {};
    const QJsonValue id = result.toArray().at(0).toObject().value(QStringLiteral("WVM_VCM_ID"));
    // The id may arrive as a number or as text. Going through qint64 keeps all digits of a number:
    // 1234567 formatted directly as a double would become "1.23457e+06".
    return id.isDouble() ? QString::number(qint64(id.toDouble())) : id.toString();
}

VipExtension GetVipStoreExtension(TSysset &sys, HttpGetter &http, const QString &cardNo)
{
    VipExtension none;
    if (cardNo.isEmpty() || !fitsColumn(cardNo, column::SWM_No))
        return none;
    Db &db = sys.acZuVor();
    QSqlQuery q;
    // Months come from the first column and days from the second, so both queries that use this
    // must select them in that order. Null or non-numeric text becomes 0.
    auto extension = [&](QSqlQuery &query) {
        return VipExtension{query.value(0).toString().trimmed().toInt(), query.value(1).toString().trimmed().toInt()};
    };
    const VipExtension unread{0, 0, true};
    Lookup found = db.openRow(
        q,
        QStringLiteral("Select VCT.VCT_CunJiuYanQiYueShu,VCT.VCT_CunJiuYanQiTianShu  From VipCardType VCT "
                       "INNER JOIN VIPCardMaster VCM ON VCT.VCT_No=VCM.VCT_No  INNER JOIN StoredWineMain SWM "
                       "ON VCM.VCM_ID=SWM.SWM_VIPID  Where SWM.SWM_No=:no"),
        {{QStringLiteral("no"), cardNo}});
    // Only a missing member link moves on to WeChat. A linked card type is final even when its
    // extension is (0, 0).
    if (found != Lookup::NotFound)
        return found == Lookup::Found ? extension(q) : unread;
    found = db.openRow(q,
                       QStringLiteral("select SWM_WXUserID from StoredWineMain Where SWM_No=:no And "
                                      "COALESCE(SWM_WXUserID,'')<>''"),
                       {{QStringLiteral("no"), cardNo}});
    if (found != Lookup::Found)
        return found == Lookup::Failed ? unread : none;
    // Copied out now because the next openRow() reuses q.
    const QString openId = q.value(0).toString();
    found = db.openRow(q, QStringLiteral("Select SI_CS_ID,SI_CS_Name from Sys_SysInfo"));
    if (found != Lookup::Found)
        return found == Lookup::Failed ? unread : none;
    const QString csId = q.value(0).toString();
    const QString host = sys.conf().weChatHost;
    if (csId.isEmpty() || host.isEmpty())
        return none;
    QByteArray body;
    // A service that does not answer gives no extension, not an unread one; unread is kept for the
    // database.
    if (!http.get(weChatCardUrl(host, csId, openId), sys.conf().weChatTimeoutMs, &body))
        return none;
    const QString memberId = memberCardIdFromReply(body);
    if (memberId.isEmpty() || !fitsColumn(memberId, column::VCM_ID))
        return none;
    found = db.openRow(q,
                       QStringLiteral("Select VCT.VCT_CunJiuYanQiYueShu,VCT.VCT_CunJiuYanQiTianShu From VIPCardMaster "
                                      "VCM INNER JOIN VipCardType VCT ON VCM.VCT_No=VCT.VCT_No Where VCM_ID=:id"),
                       {{QStringLiteral("id"), memberId}});
    if (found != Lookup::NotFound)
        return found == Lookup::Found ? extension(q) : unread;
    return none;
}

} // namespace sw
