#pragma once

#include "db/Failure.h"
#include <QByteArray>
#include <QString>
#include <QVariant>

namespace sw {

class Db;

// The eight values of a WeChat template message.
struct WeChatMessage
{
    QString first; // the headline
    QString keyword1; // drink
    QString keyword2; // quantity
    QString keyword3; // expiry date, or retrieval time
    QString remark;
    QString templateId;
    QString toUser;
    QString url;
};

// The WX_Msg text: the suite's template with its keys, order and colours,
// built as JSON so that a drink named with a quote or a backslash still
// gives a message the sender can parse.
QByteArray WeChatMessageJson(const WeChatMessage &m);

// "您的存酒已经确认。" and its three siblings.
QString WeChatHeadline(const QString &kind, bool confirmed);

// Deposit ("cunjiu") and retrieval ("qujiu") notices for guests who are
// WeChat users: one WX_Msg row per bottle line, sent later by another
// program of the suite.
class WeChatNotices
{
public:
    // spareMonad: the opened-bottle unit ("CM").
    WeChatNotices(Db &db, QString spareMonad)
        : m_db(db)
        , m_spareMonad(std::move(spareMonad))
    {
    }

    // The line by its wine number (SW_No) or its id (SW_ID).
    struct Line
    {
        QString column; // "SW_No" or "SW_ID"
        QVariant value;
        static Line byNo(const QString &no) { return {QStringLiteral("SW_No"), no}; }
        static Line byId(qint64 id) { return {QStringLiteral("SW_ID"), id}; }
    };

    enum class Outcome { Written, Skipped, Failed };
    // Skipped when the guest is no WeChat user or a lookup finds nothing;
    // Failed (with *error) only when the final insert fails.
    Outcome deposit(const Line &line, bool confirmed = true, Failure *failure = nullptr);
    Outcome retrieval(const Line &line, bool confirmed = true, Failure *failure = nullptr);

private:
    Outcome send(const QString &kind, const Line &line, bool confirmed, Failure *failure);

    Db &m_db;
    QString m_spareMonad;
};

} // namespace sw
