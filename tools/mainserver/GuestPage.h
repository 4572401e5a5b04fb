#pragma once
#include "base/Clock.h"
#include "base/CodecKeys.h"
#include "db/DbSettings.h"

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>

#include <deque>
#include <functional>
#include <memory>

namespace sw {

class ChainBranches;
class Db;
class GuestRequests;

// The page behind a slip's QR code: the bottles of one card, as a small
// mobile page, and where the venue allows it a form to have them brought to
// the guest's room. The venue's database and secret come from a sysconf.ini.
class GuestPage
{
public:
    GuestPage();
    ~GuestPage();

    bool load(const QString &configPath, QString *error);
    struct Answer
    {
        int status = 404; // 404 with no page: not the venue's token
        QByteArray html;
    };
    // The page for a token: 404 with no page when the token is not the
    // venue's or its card is not there, with no word on why; 503 when the
    // database did not answer, so that a card is never told it is unknown
    // because a read failed.
    Answer page(const QString &token);
    // The form sent from the page (application/x-www-form-urlencoded): a
    // request for bottles or for the day's retrieval password.
    Answer post(const QString &token, const QByteArray &form, const QString &address);
    // Where each request and refusal is told (the server's log), with the
    // address it came from and whether the line must be kept whatever the
    // log's limits: what was accepted, a lock, a wrong second factor and a
    // failure of the database.
    using Log = std::function<void(const QString &line, const QString &address, bool kept)>;
    void setLog(Log log) { m_log = std::move(log); }
    // The venue's database answers (the server's health check).
    bool healthy(QString *why);

private:
    // The card's page, or why there is none.
    Answer render(int status, const QString &card, const QString &token, const QString &message, bool refused);
    // The form's anti-forgery value: signed with the card and the time it
    // was given, good for 30 minutes and for one request.
    QString formValue(const QString &card);
    bool formValueGood(const QString &card, const QString &value, qint64 now) const;
    // A value is used once the request it carried was let through the
    // per-address limit; kept until it could no longer be good.
    void useFormValue(const QString &value, qint64 now);

    // A member's bottles at the chain's other branches, grouped under each
    // branch's name; empty where the venue is no branch of a chain.
    QString otherBranches(const QString &vipId);

    std::unique_ptr<Db> m_db;
    // The member centre, once the venue's system record has named it.
    std::unique_ptr<Db> m_centre;
    std::unique_ptr<ChainBranches> m_chain;
    bool m_chainKnown = false;
    bool m_inChain = false;
    QString m_branchNo;
    DbSettings m_centreBase;
    QString m_baseDir;
    QByteArray m_secret;
    CodecKeys m_keys;
    Clock m_clock;
    std::unique_ptr<GuestRequests> m_requests;
    QSet<QString> m_usedForms;
    std::deque<std::pair<qint64, QString>> m_usedOrder; // when each may go, oldest first
    Log m_log;
};

} // namespace sw
