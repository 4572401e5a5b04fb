/*
 * Builds what a guest's page shows for a card and turns the guest's request into rows of
 * StoredWineCallFromRoom. submit and sendPassword both pass admit first, which counts the attempt.
 * submit then calls form again, so that the request is judged by the current data and not by the
 * page the guest saw, checks the second factor and inserts the rows. form reads those rows back
 * and takes waiting bottles off what may still be asked. Attempts and locks are held in this
 * object's memory, so they end with it and calls through another object do not see them.
 */
#include "retrieval/GuestRequests.h"

#include "base/Clock.h"
#include "base/GuestToken.h"
#include "db/Db.h"
#include "retrieval/RetrievalPassword.h"

#include <QSqlQuery>

#include <algorithm>

namespace sw {
namespace {

// Guests read these; they say what to do, never why inside.
const QString kOff = QStringLiteral("本店暂未开放手机取酒,请联系服务员。");
const QString kNoPhone = QStringLiteral("这张卡没有登记手机号,无法在手机上取酒,请联系服务员。");
const QString kNothing = QStringLiteral("请填写要取的瓶数。");
const QString kQuantity = QStringLiteral("要取的瓶数超过了卡上的存量,请重新填写。");
const QString kRoom = QStringLiteral("房号不对:请填写您现在所在包厢的房号(见包厢门牌或点歌屏)。");
// The 15 minutes are written out here and in the wrong-factor message of submit; change both
// together with kLockMinutes.
const QString kLocked = QStringLiteral("验证错误次数太多,请15分钟后再试,或联系服务员。");
const QString kTooMany = QStringLiteral("操作太频繁,请稍等一分钟再试。");
// Size of a table of attempts or failures above which admit sweeps it.
constexpr qsizetype kForgetAbove = 4096;

const QString kFailed = QStringLiteral("系统忙,请稍后再试,或联系服务员。");

// Attempts within the last minute, the older ones forgotten.
int recent(QList<QDateTime> &times, const QDateTime &now)
{
    // Trims the caller's list as well as counting it. An attempt 59 seconds old stays and one of
    // 60 is dropped. Times ahead of now go too, or a clock set back would keep them counting until
    // it caught up.
    times.removeIf([&](const QDateTime &t) { return t.secsTo(now) >= 60 || t > now; });
    return int(times.size());
}

} // namespace

GuestRequests::GuestRequests(Db &db, const Clock &clock, CodecKeys keys)
    : m_db(db)
    , m_clock(clock)
    , m_keys(std::move(keys))
{
}

// Written into each request by submit and used by form to find them again, so a changed text would
// hide the requests already stored.
const QString &GuestRequests::caller()
{
    static const QString name = QStringLiteral("自助取酒");
    return name;
}

QString GuestRequests::stateName(int state)
{
    switch (state) {
    case 1:
        return QStringLiteral("已送达");
    case 2:
        return QStringLiteral("已取消");
    default:
        return QStringLiteral("等待送酒");
    }
}

bool GuestRequests::parameter(const QString &name, QString *value)
{
    const Lookup found = m_db.lookup(value, QStringLiteral("Select SP_Value From Ok_SysPara Where SP_Name=:name"),
                                     {{QStringLiteral("name"), name}});
    *value = value->trimmed();
    return found != Lookup::Failed;
}

bool GuestRequests::enabled(bool *on)
{
    QString value;
    // An empty or non-numeric setting converts to 0, so a venue that never set it has the service
    // off.
    const bool read = parameter(QStringLiteral("存酒自助取酒"), &value);
    *on = read && value.toInt() != 0;
    return read;
}

bool GuestRequests::businessDate(QString *day)
{
    if (!parameter(QStringLiteral("系统日期"), day))
        return false;
    // A venue without a business date works by the calendar day of the clock.
    if (day->isEmpty())
        *day = m_clock.now().date().toString(Qt::ISODate);
    return true;
}

// The callers here stop only on Lookup::Failed; a card that is not found is no database error to
// them.
Lookup GuestRequests::cardPhone(const QString &cardNo, QString *phone)
{
    const Lookup found = m_db.lookup(phone, QStringLiteral("Select SWM_TelNo From StoredWineMain Where SWM_No=:no"),
                                     {{QStringLiteral("no"), cardNo}});
    *phone = phone->trimmed();
    return found;
}

// Requests are read before lines because each line's limit depends on what is already waiting. On
// false, *out may be partly filled and must not be shown.
bool GuestRequests::form(const QString &cardNo, Form *out)
{
    *out = Form();
    QString phone, password, mode, day;
    if (!enabled(&out->enabled) || cardPhone(cardNo, &phone) == Lookup::Failed
        || !parameter(QStringLiteral("取酒时需要动态密码"), &password)
        || !parameter(QStringLiteral("存酒管理模式"), &mode) || !businessDate(&day))
        return false;
    out->hasPhone = !phone.isEmpty();
    out->needsPassword = password.toInt() != 0;
    out->wholeCard = mode.toInt() != 0;
    QSqlQuery q;
    QHash<qint64, int> waiting;
    bool cardWaiting = false;
    if (out->enabled) {
        // A request for a line keeps the line id in C.SWM_No, so it is matched to the card through
        // the joined StoredWine row. A whole-card request has no line id and is matched by
        // C.SWM_No itself; the null test keeps a line id from being taken for a card number.
        if (!m_db.openQuery(q,
                            QStringLiteral("Select C.SWCFR_RoomNo,C.SWCFR_CallTime,C.SWCFR_ExecutFlag,C.SWCFR_Quantity,"
                                           "SW.SW_FoodName,C.SWCFR_LineID From StoredWineCallFromRoom C Left Join "
                                           "StoredWine SW On SW.SW_ID=C.SWCFR_LineID Where C.SWCFR_SysDate=:day And "
                                           "C.SWCFR_CallClerk=:caller And (SW.SWM_No=:no Or (C.SWCFR_LineID Is Null "
                                           "And C.SWM_No=:card)) Order By C.SWCFR_ID"),
                            {{QStringLiteral("day"), Day(day)},
                             {QStringLiteral("caller"), caller()},
                             {QStringLiteral("no"), cardNo},
                             {QStringLiteral("card"), cardNo}}))
            return false;
        while (q.next()) {
            const bool card = q.value(QStringLiteral("SWCFR_LineID")).isNull();
            const Sent s{card ? QStringLiteral("全部存酒")
                              : q.value(QStringLiteral("SW_FoodName")).toString().trimmed(),
                         q.value(QStringLiteral("SWCFR_Quantity")).toInt(),
                         q.value(QStringLiteral("SWCFR_RoomNo")).toString().trimmed(),
                         q.value(QStringLiteral("SWCFR_CallTime")).toDateTime(),
                         q.value(QStringLiteral("SWCFR_ExecutFlag")).toInt()};
            // Waiting requests for the same line add up: 2 and then 1 make 3. A whole-card request
            // adds its null quantity, 0, under key 0.
            if (s.state == 0)
                waiting[q.value(QStringLiteral("SWCFR_LineID")).toLongLong()] += s.quantity;
            cardWaiting = cardWaiting || s.state == 0;
            out->sent << s;
        }
    }
    if (!m_db.openQuery(q,
                        QStringLiteral("Select SW_ID,SW_FoodName,SW_OpenedFlag,SW_Quantity,SW_SpareQuantity,SW_EndDate "
                                       "From StoredWine Where SWM_No=:no And SW_Resumed=0 And SW_CanceledFlag=0 "
                                       "And SW_TurnedStore=0 Order By SW_EndDate,SW_ID"),
                        {{QStringLiteral("no"), cardNo}}))
        return false;
    while (q.next()) {
        Line l;
        l.id = q.value(QStringLiteral("SW_ID")).toLongLong();
        l.drink = q.value(QStringLiteral("SW_FoodName")).toString().trimmed();
        l.opened = q.value(QStringLiteral("SW_OpenedFlag")).toInt() != 0;
        l.bottles = q.value(QStringLiteral("SW_Quantity")).toInt();
        l.remainder = q.value(QStringLiteral("SW_SpareQuantity")).toDouble();
        l.end = q.value(QStringLiteral("SW_EndDate")).toDate();
        // An opened bottle goes whole; what is already on its way is not
        // asked twice.
        l.expired = l.end.isValid() && l.end < QDate::fromString(day, Qt::ISODate);
        // Of 6 bottles with 2 waiting, 4 may be asked; an opened bottle with a request waiting
        // gives 0. A line can still be asked for on its end date itself, and one without a valid
        // end date does not expire.
        l.most = l.expired ? 0 : qMax(0, (l.opened ? 1 : l.bottles) - waiting.value(l.id));
        out->lines << l;
        // One line with something left to give is enough, but a waiting request of either kind
        // blocks the whole card.
        out->cardAskable = out->cardAskable || (out->wholeCard && l.most > 0 && !cardWaiting);
    }
    // With the service off the lines are still filled in, while the rooms and requests stay empty.
    if (!out->enabled)
        return true;
    if (!m_db.openQuery(q,
                        QStringLiteral("Select R.R_No From Ok_Room R Inner Join Master MT On R.R_No=MT.R_No Where "
                                       "R.R_LimitToVod=0 And MT.MT_State='I' Order By R.R_No")))
        return false;
    while (q.next())
        out->rooms << q.value(0).toString().trimmed();
    return true;
}

GuestRequests::Outcome GuestRequests::admit(const QString &cardNo, const QString &address)
{
    const QDateTime now = m_clock.now();
    // Addresses and cards not seen for a minute are forgotten, so that a
    // flood from many addresses holds no memory for long.
    for (auto *seen : {&m_byAddress, &m_byCard})
        if (seen->size() > kForgetAbove)
            seen->removeIf([&](auto it) { return recent(it.value(), now) == 0; });
    if (m_failures.size() > kForgetAbove)
        m_failures.removeIf(
            [&](auto it) { return !it.value().lockedUntil.isValid() || it.value().lockedUntil <= now; });
    // These references must be taken after the sweeps above, since removing entries from a hash
    // invalidates references into it.
    QList<QDateTime> &byAddress = m_byAddress[address];
    QList<QDateTime> &byCard = m_byCard[cardNo];
    // The counts are taken before this attempt is added: the fifth in a minute for a card sees 4
    // and passes, the sixth sees 5 and is refused. Refused attempts are added too, so hammering on
    // keeps the refusal going.
    const bool over = recent(byAddress, now) >= kPerAddressPerMinute || recent(byCard, now) >= kPerCardPerMinute;
    byAddress << now;
    byCard << now;
    // value() copies and adds no entry for a card without failures. The lock is tested before the
    // rate, so a locked guest is told about the lock.
    const Failures f = m_failures.value(cardNo);
    if (f.lockedUntil.isValid() && now < f.lockedUntil)
        return {Refusal::Locked, kLocked};
    if (over)
        return {Refusal::TooMany, kTooMany};
    return {};
}

GuestRequests::Outcome GuestRequests::submit(const QString &cardNo, const QString &room, const QMap<qint64, int> &asked,
                                             const QString &factor, const QString &address)
{
    Outcome refused = admit(cardNo, address);
    if (refused.refusal != Refusal::None)
        return refused;
    Form f;
    if (!form(cardNo, &f))
        return {Refusal::Failed, kFailed};
    if (!f.enabled)
        return {Refusal::Off, kOff};
    if (!f.hasPhone)
        return {Refusal::NoPhone, kNoPhone};
    int total = 0;
    for (auto it = asked.cbegin(); it != asked.cend(); ++it) {
        // Negative counts are refused before they reach the total, where they could cancel out
        // real ones: 3 and -3 would add up to 0.
        if (it.value() < 0)
            return {Refusal::Quantity, kQuantity};
        total += it.value();
        if (f.wholeCard) {
            // In visible-card mode the one positive entry allowed is kWholeCard with 1; zero
            // entries are passed over.
            if (it.value() > 0 && (it.key() != kWholeCard || it.value() != 1 || !f.cardAskable))
                return {Refusal::Quantity, kQuantity};
            continue;
        }
        const auto line
            = std::find_if(f.lines.cbegin(), f.lines.cend(), [&](const Line &l) { return l.id == it.key(); });
        // An id that is not among the card's current lines is refused like too large a number, so
        // a line of another card cannot be asked for.
        if (it.value() > 0 && (line == f.lines.cend() || it.value() > line->most))
            return {Refusal::Quantity, kQuantity};
    }
    if (total == 0)
        return {Refusal::Nothing, kNothing};
    if (!f.rooms.contains(room.trimmed(), Qt::CaseInsensitive))
        return {Refusal::Room, kRoom};
    QString day, phone;
    // A factor that could not be checked is no wrong answer: the guest is
    // not counted towards the lock for the database's silence.
    if (!businessDate(&day) || cardPhone(cardNo, &phone) == Lookup::Failed)
        return {Refusal::Failed, kFailed};

    // The second factor last, so that only a guest who got everything else
    // right is counted towards the lock.
    bool accepted = false;
    QString wrong = QStringLiteral("手机号后四位不对。");
    if (f.needsPassword) {
        // The outcome Failed leaves before the counting below; Expired and a wrong password both
        // count as wrong answers and differ only in the text.
        const RetrievalPassword::Check c
            = RetrievalPassword(m_db, m_clock, m_keys).check(cardNo, factor.trimmed(), day);
        if (c == RetrievalPassword::Check::Failed)
            return {Refusal::Failed, kFailed};
        accepted = c == RetrievalPassword::Check::Accepted;
        wrong = c == RetrievalPassword::Check::Expired
            ? QStringLiteral("取酒密码已过期,请点“发送取酒密码”获取今天的密码。")
            : QStringLiteral("取酒密码不对。");
    } else {
        // Only digits count, so a phone stored as "555 01-23" expects 0123. A phone with fewer
        // than four digits matches no answer.
        QString digits;
        for (const QChar c : phone)
            if (c.isDigit())
                digits += c;
        accepted = digits.size() >= 4 && SameSecret(digits.right(4).toUtf8(), factor.trimmed().toUtf8());
    }
    if (!accepted) {
        Failures &fails = m_failures[cardNo];
        // The first wrong answer leaves 4 more in the message and the fifth locks. The count goes
        // back to 0 with the lock, so the guest has five tries again once it ends.
        if (++fails.count >= kMaxFailures) {
            fails.count = 0;
            fails.lockedUntil = m_clock.now().addSecs(kLockMinutes * 60);
            return {Refusal::Locked, kLocked};
        }
        return {Refusal::Factor, wrong + QStringLiteral("再错%1次将锁定15分钟。").arg(kMaxFailures - fails.count)};
    }
    m_failures.remove(cardNo);

    // The bar's queue names a line by its id in register mode and a card in
    // visible-card mode; the line and the bottles asked are kept beside it.
    QString room0 = room.trimmed();
    // Takes over the spelling of the room list, so "a08" is stored as "A08" when that is the
    // room's name.
    for (const QString &r : std::as_const(f.rooms))
        if (r.compare(room0, Qt::CaseInsensitive) == 0)
            room0 = r;
    Db::Transaction tx(m_db);
    if (!tx.isActive())
        return {Refusal::Failed, kFailed};
    // The call time comes from the database server, cut to whole seconds; all rows of one request
    // share it.
    QDateTime now = m_db.serverNow();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    int rows = 0;
    for (auto it = asked.cbegin(); it != asked.cend(); ++it) {
        if (it.value() <= 0)
            continue;
        // The null line id in visible-card mode is what form later recognises a whole-card request
        // by. A failed insert returns before the commit.
        if (!m_db.exec(
                QStringLiteral("Insert Into StoredWineCallFromRoom (SWM_No,SWCFR_RoomNo,SWCFR_CallClerk,"
                               "SWCFR_CallTime,SWCFR_SysDate,SWCFR_ExecutFlag,SWCFR_IfPrinted,SWCFR_LineID,"
                               "SWCFR_Quantity) Values (:no,:room,:caller,:at,:day,0,0,:line,:quantity)"),
                {{QStringLiteral("no"), f.wholeCard ? cardNo : QString::number(it.key())},
                 {QStringLiteral("room"), room0},
                 {QStringLiteral("caller"), caller()},
                 {QStringLiteral("at"), now},
                 {QStringLiteral("day"), Day(day)},
                 {QStringLiteral("line"), f.wholeCard ? QVariant(QMetaType::fromType<qint64>()) : QVariant(it.key())},
                 {QStringLiteral("quantity"),
                  f.wholeCard ? QVariant(QMetaType::fromType<int>()) : QVariant(it.value())}}))
            return {Refusal::Failed, kFailed};
        ++rows;
    }
    if (!tx.commit())
        return {Refusal::Failed, kFailed};
    return {Refusal::None, QStringLiteral("已通知吧台,服务员会把酒送到%1包厢。").arg(room0), rows};
}

GuestRequests::Outcome GuestRequests::sendPassword(const QString &cardNo, const QString &address)
{
    // Shares the limits with submit, so a locked card is sent no password either.
    Outcome refused = admit(cardNo, address);
    if (refused.refusal != Refusal::None)
        return refused;
    bool on = false;
    QString phone, day;
    if (!enabled(&on) || cardPhone(cardNo, &phone) == Lookup::Failed || !businessDate(&day))
        return {Refusal::Failed, kFailed};
    if (!on)
        return {Refusal::Off, kOff};
    if (phone.isEmpty())
        return {Refusal::NoPhone, kNoPhone};
    bool sent = false;
    Failure why;
    // prepare succeeding without sending means today's password went out before; the guest is then
    // pointed to that message.
    if (!RetrievalPassword(m_db, m_clock, m_keys).prepare(cardNo, phone, day, &sent, &why))
        return {Refusal::Failed, kFailed};
    return {Refusal::None,
            sent ? QStringLiteral("取酒密码已发到您的手机,请查收短信。")
                 : QStringLiteral("今天的取酒密码已发过短信,请查看手机。")};
}

} // namespace sw
