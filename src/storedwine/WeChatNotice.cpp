/*
 * Turns one stored bottle line into a WeChat template message and queues it as a WX_Msg row.
 * deposit and retrieval differ only in the kind they give to send, which picks the source table,
 * the headline, the date shown and the template row. send reads line and card, then template, then
 * site and server time, and inserts last, so any earlier exit leaves nothing queued. Skipped means
 * there was nothing to send, Failed that the database refused a step.
 */
#include "storedwine/WeChatNotice.h"

#include "db/Db.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

namespace sw {
namespace {

QJsonObject coloured(const QString &colour, const QString &value)
{
    return {{QStringLiteral("color"), colour}, {QStringLiteral("value"), value}};
}

// Tries the variant's own conversion, then the first 19 characters as an ISO time, then the first
// 10 as a date at midnight. "2030-03-31 18:05:09.123" is cut to "2030-03-31T18:05:09" for the
// second attempt, which drops the fraction. NULL or unreadable values give an empty text, so the
// message goes out with a blank field.
QString dateText(const QVariant &v, const QString &format)
{
    if (v.isNull())
        return {};
    QDateTime dt = v.toDateTime();
    if (!dt.isValid()) // SQLite hands back text
        dt = QDateTime::fromString(v.toString().left(19).replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODate);
    if (!dt.isValid())
        dt = QDateTime(QDate::fromString(v.toString().left(10), Qt::ISODate), QTime(0, 0));
    return dt.isValid() ? dt.toString(format) : QString();
}

} // namespace

QByteArray WeChatMessageJson(const WeChatMessage &m)
{
    // QJsonObject writes its keys in sorted order, which is the template's.
    const QString blue = QStringLiteral("#0000FF");
    const QJsonObject data{{QStringLiteral("first"), coloured(blue, m.first)},
                           {QStringLiteral("keyword1"), coloured(blue, m.keyword1)},
                           {QStringLiteral("keyword2"), coloured(blue, m.keyword2)},
                           {QStringLiteral("keyword3"), coloured(blue, m.keyword3)},
                           {QStringLiteral("remark"), coloured(QStringLiteral("#000000"), m.remark)}};
    const QJsonObject message{{QStringLiteral("data"), data},
                              {QStringLiteral("template_id"), m.templateId},
                              {QStringLiteral("topcolor"), QStringLiteral("#000000")},
                              {QStringLiteral("touser"), m.toUser},
                              {QStringLiteral("url"), m.url}};
    // Compact output puts the whole message on one line, without added whitespace.
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

// Any kind other than "qujiu" is worded as a deposit. "qujiu" with confirmed gives "您的取酒已经确认。".
QString WeChatHeadline(const QString &kind, bool confirmed)
{
    const QString what = kind == QLatin1String("qujiu") ? QStringLiteral("取酒") : QStringLiteral("存酒");
    return confirmed ? QStringLiteral("您的%1已经确认。").arg(what)
                     : QStringLiteral("您的%1已经受理，正等候吧台确认。").arg(what);
}

// The kind text is also the key that send looks up in WMT_TemplateType, so it must match the
// template table.
WeChatNotices::Outcome WeChatNotices::deposit(const Line &line, bool confirmed, Failure *failure)
{
    return send(QStringLiteral("cunjiu"), line, confirmed, failure);
}

WeChatNotices::Outcome WeChatNotices::retrieval(const Line &line, bool confirmed, Failure *failure)
{
    return send(QStringLiteral("qujiu"), line, confirmed, failure);
}

WeChatNotices::Outcome WeChatNotices::send(const QString &kind, const Line &line, bool confirmed, Failure *failure)
{
    // Only an unconfirmed deposit reads StoredWine_Tmp; a retrieval reads StoredWine whether
    // confirmed or not.
    const bool deposit = kind == QLatin1String("cunjiu");
    // A deposit only accepted still waits in the request table.
    const QString table = deposit && !confirmed ? QStringLiteral("StoredWine_Tmp") : QStringLiteral("StoredWine");
    // The column comes from Line's two fixed names, never from input.
    const QString column = line.column == QLatin1String("SW_ID") ? QStringLiteral("SW_ID") : QStringLiteral("SW_No");
    // No row to speak of is nothing to send; a read the database refused is
    // the operation's failure, as the insert's would be.
    auto unsent = [&](Lookup found) {
        if (found == Lookup::NotFound)
            return Outcome::Skipped;
        if (failure)
            *failure = Failure::saveOf(m_db.lastFailure());
        return Outcome::Failed;
    };
    QSqlQuery q;
    // SW_ResumeTime is selected only from StoredWine, and the request table is never asked for it;
    // that suffices because only retrievals use it. The inner join makes a line without a card row
    // NotFound, hence Skipped.
    if (const Lookup found
        = m_db.openRow(q,
                       QStringLiteral("Select SW.SW_FoodName,SW.SW_Quantity,SW.SW_SpareQuantity,SW.SW_OpenedFlag,"
                                      "SW.SW_EndDate,%1COALESCE(SWM.SWM_WXUserID,'') SWM_WXUserID from %2 SW "
                                      "INNER JOIN StoredWineMain SWM ON SW.SWM_No=SWM.SWM_No Where SW.%3=:key")
                           .arg(table == QLatin1String("StoredWine") ? QStringLiteral("SW.SW_ResumeTime,") : QString(),
                                table, column),
                       {{QStringLiteral("key"), line.value}});
        found != Lookup::Found)
        return unsent(found);
    WeChatMessage m;
    m.toUser = q.value(QStringLiteral("SWM_WXUserID")).toString().trimmed();
    // A guest without a WeChat id ends here, before the template and site are read.
    if (m.toUser.isEmpty())
        return Outcome::Skipped;
    m.first = WeChatHeadline(kind, confirmed);
    m.keyword1 = q.value(QStringLiteral("SW_FoodName")).toString();
    // An opened bottle shows its remainder with the unit, a whole one its plain count: 12.5 with
    // unit "CM" gives "12.5CM", three whole bottles give "3".
    m.keyword2 = q.value(QStringLiteral("SW_OpenedFlag")).toInt() != 0
        ? QString::number(q.value(QStringLiteral("SW_SpareQuantity")).toDouble()) + m_spareMonad
        : QString::number(q.value(QStringLiteral("SW_Quantity")).toLongLong());
    m.keyword3 = deposit ? dateText(q.value(QStringLiteral("SW_EndDate")), QStringLiteral("yyyy-MM-dd"))
                         : dateText(q.value(QStringLiteral("SW_ResumeTime")), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (const Lookup found
        = m_db.openRow(q,
                       QStringLiteral("Select WMT_ID,WMT_TemplateID,WMT_CallBack from WX_MsgTemplate "
                                      "where WMT_TemplateType=:kind"),
                       {{QStringLiteral("kind"), kind}});
        found != Lookup::Found)
        return unsent(found);
    // The same query object is opened again for the site row, so the template's values must be
    // copied out first.
    const QVariant templateRow = q.value(0);
    m.templateId = q.value(1).toString();
    m.url = q.value(2).toString();
    if (const Lookup found = m_db.openRow(q, QStringLiteral("Select SI_CS_ID,SI_CS_Name from Sys_SysInfo"));
        found != Lookup::Found)
        return unsent(found);
    const QVariant site = q.value(0);
    QSqlError e;
    const QDateTime now = m_db.serverNow(&e);
    // The remark needs a valid server time, so a failed read ends the notice here. failure may be
    // null, as it is by default, hence the test before each write to it.
    if (!now.isValid()) {
        if (failure)
            *failure = Failure::saveOf(m_db.lastFailure());
        return Outcome::Failed;
    }
    m.remark = q.value(1).toString() + QStringLiteral(":感谢您的使用。时间:")
        + now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // The row's time is the server's own, taken as it is written.
    if (!m_db.exec(QStringLiteral("INSERT INTO WX_Msg (CS_ID,WM_WXUserID,WMT_ID,WM_Msg,WM_DateTime) "
                                  "VALUES (:site,:user,:template,:msg,%1)")
                       .arg(m_db.dialect().serverNow()),
                   {{QStringLiteral("site"), site},
                    {QStringLiteral("user"), m.toUser},
                    {QStringLiteral("template"), templateRow},
                    {QStringLiteral("msg"), QString::fromUtf8(WeChatMessageJson(m))}},
                   &e)) {
        if (failure)
            *failure = Failure::saveOf(m_db.lastFailure());
        return Outcome::Failed;
    }
    return Outcome::Written;
}

} // namespace sw
