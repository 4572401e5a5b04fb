/*
 * Issues, checks and waives the one-day password that guards a retrieval. The password and its
 * business date live on the registration card's row, so there is one current password per card and
 * a new one replaces the old. prepare() sends only if none carries today's date and leaves the
 * work to issue(), which stores the encoded password and queues the text message in one
 * transaction. check() decodes the stored value and compares it with the entry, while waive() lets
 * an authorised clerk's card stand in and logs that.
 */
#include "retrieval/RetrievalPassword.h"

#include "app/Serials.h"
#include "base/Clock.h"
#include "base/Codecs.h"
#include "base/Pubs.h"
#include "db/ColumnSizes.h"
#include "db/Db.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <chrono>
#include <cmath>

namespace sw {

QString RetrievalPassword::pair(int secondsOfDay, int random)
{
    // The sum is taken as radians, and the first two decimals of its absolute sine become the
    // pair. With 40 seconds and a random 4, sin(44) is about 0.0177, which gives 1.77, cut to 1
    // and padded to "01".
    const double s = double(secondsOfDay) + double(random);
    const int d = int(std::fabs(std::sin(s)) * 100.0);
    // A sine of exactly 1 would give 100 and a third digit; the bound keeps the result at two.
    return QStringLiteral("%1").arg(qBound(0, d, 99), 2, 10, QLatin1Char('0'));
}

QString RetrievalPassword::generate(int secondsOfDay)
{
    QString password;
    // Three pairs make six digits. The seconds are the same for all three, so the pairs differ
    // through the random number, drawn anew from 0 to 9999 each time.
    for (int i = 0; i < 3; ++i) {
        const auto seed = std::chrono::high_resolution_clock::now().time_since_epoch().count();
        QRandomGenerator generator(quint32(seed) ^ quint32(quint64(seed) >> 32)
                                   ^ QRandomGenerator::system()->generate());
        password += pair(secondsOfDay, int(generator.bounded(10000)));
    }
    return password;
}

bool RetrievalPassword::prepare(const QString &cardNo, const QString &phone, const QString &businessDate, bool *sent,
                                Failure *failure)
{
    *sent = false;
    QSqlQuery q;
    if (!m_db.openQuery(q, QStringLiteral("Select SWM_PassDateTime PassDateTime From StoredWineMain Where SWM_No=:no"),
                        {{QStringLiteral("no"), cardNo}})) {
        *failure = Failure::saveOf(m_db.lastFailure());
        return false;
    }
    // Today's password already went out, so the call succeeds with sent still false and the guest
    // gets no second message.
    if (q.next() && DateTextOf(q.value(0)) == businessDate)
        return true;
    // Closes the read before issue() opens its transaction on the same database object.
    q.finish();
    if (!issue(cardNo, phone, businessDate, failure))
        return false;
    *sent = true;
    return true;
}

bool RetrievalPassword::issue(const QString &cardNo, const QString &phone, const QString &businessDate,
                              Failure *failure)
{
    // A supplied generator takes precedence over the built-in one. Milliseconds are cut to whole
    // seconds of the day, so a minute and a half past midnight gives 90.
    const QString plain = m_generator ? m_generator() : generate(m_clock.now().time().msecsSinceStartOfDay() / 1000);
    // Both steps below belong together: a stored password without its message would lock the guest
    // out, and a message without the stored password would announce one that fails. Each failure
    // returns before the commit.
    Db::Transaction tx(m_db);
    if (!tx.begun(failure))
        return false;
    QSqlError e;
    if (!m_db.exec(QStringLiteral("Update StoredWineMain Set SWM_PassWord=:pw,SWM_PassDateTime=:day Where SWM_No=:no"),
                   {{QStringLiteral("pw"), EncodePassword(plain, m_keys, m_clock.now())},
                    {QStringLiteral("day"), Day(businessDate)},
                    {QStringLiteral("no"), cardNo}},
                   &e)) {
        *failure = Failure::saveOf(m_db.lastFailure());
        return false;
    }
    if (!QueueSms(m_db, m_clock, QStringLiteral("本次取酒密码为:%1,当日有效,请妥善保管!").arg(plain), phone, {}, {},
                  {})) {
        *failure = Failure::saveOf(m_db.lastFailure());
        return false;
    }
    return tx.commit(failure);
}

RetrievalPassword::Check RetrievalPassword::check(const QString &cardNo, const QString &typed,
                                                  const QString &businessDate)
{
    QSqlQuery q;
    if (!m_db.openQuery(q,
                        QStringLiteral("Select SWM_PassWord PassWord,SWM_PassDateTime PassDateTime From StoredWineMain "
                                       "Where SWM_No=:no"),
                        {{QStringLiteral("no"), cardNo}}))
        return Check::Failed;
    if (!q.next())
        return Check::Wrong;
    const QString day = DateTextOf(q.value(1));
    // Any other business date counts as expired, earlier or later, and this is decided before the
    // entry is compared. A row without a date goes on to the check of the stored value.
    if (!day.isEmpty() && day != businessDate)
        return Check::Expired;
    // A card that never got a password (its issue failed) opens to nothing,
    // not to an empty entry.
    const QString stored = q.value(0).toString();
    QString plain;
    if (stored.isEmpty() || !TryDecodePassword(stored, m_keys, &plain) || plain.isEmpty())
        return Check::Wrong;
    // The entry must match exactly; spaces are not trimmed.
    return plain == typed ? Check::Accepted : Check::Wrong;
}

RetrievalPassword::Waiver RetrievalPassword::waive(const Session &session, const QString &cardNo,
                                                   const QString &managerCard, const QString &hostName,
                                                   Failure *failure)
{
    const QString card = managerCard.trimmed();
    // An empty card is refused before the query, where it could match a clerk whose card field is
    // empty. One too long for the column cannot belong to a clerk, so it is refused as well.
    if (card.isEmpty() || !fitsColumn(card, column::C_CardNo))
        return Waiver::NotAllowed;
    QSqlQuery q;
    if (!m_db.openQuery(q,
                        QStringLiteral("Select C_No,C_Name from Clerk where C_CardNo=:card "
                                       "And C_HasRights_ResumeWineNoPass=1"),
                        {{QStringLiteral("card"), card}})) {
        *failure = Failure::saveOf(m_db.lastFailure());
        return Waiver::Failed;
    }
    // Unknown cards and clerks without the right look the same here, and failure is left unset
    // since nothing went wrong.
    if (!q.next())
        return Waiver::NotAllowed;
    const QString managerNo = q.value(0).toString().trimmed();
    const QString managerName = q.value(1).toString();
    q.finish();
    QSqlError e;
    // The waiver depends on this entry: if it cannot be written the result is Failed, so no
    // retrieval skips the password without a record of who asked and who allowed it.
    if (!m_db.insertRow(QStringLiteral("AuthorizeLog"),
                        {{QStringLiteral("AL_SysDate"), session.businessDate},
                         {QStringLiteral("AL_DateTime"), m_db.serverNow()},
                         {QStringLiteral("AL_OperateType"), QStringLiteral("无密码取酒")},
                         {QStringLiteral("AL_OperaterClerkNo"), session.operatorNo},
                         {QStringLiteral("AL_OperaterClerkName"), session.operatorName},
                         {QStringLiteral("AL_AuthorizeClerkNo"), managerNo},
                         {QStringLiteral("AL_AuthorizeClerkName"), managerName},
                         {QStringLiteral("AL_MasterID"), EmptyText()},
                         {QStringLiteral("AL_RoomNo"), EmptyText()},
                         {QStringLiteral("AL_PcName"), hostName},
                         {QStringLiteral("AL_Description"), QStringLiteral("无密码取酒,酒卡号:%1").arg(cardNo)}},
                        &e)) {
        *failure = Failure::saveOf(m_db.lastFailure());
        return Waiver::Failed;
    }
    return Waiver::Waived;
}

} // namespace sw
