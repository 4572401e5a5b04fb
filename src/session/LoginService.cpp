/*
 * Reads the bars and operators offered at login, checks an operator's password and changes it, all
 * over the acZuVor() connection. A successful login() writes the operator, the bar and the twelve
 * rights into the shared TSysset. changePassword() takes the operator from there, so it has to run
 * after a login. Stored passwords are decoded for comparison with the typed text, and an empty
 * stored value stands for no password.
 */
#include "session/LoginService.h"

#include "app/Sysset.h"
#include "base/Codecs.h"
#include "db/Db.h"

#include <QSqlRecord>

namespace sw {

QList<Choice> LoginService::bars(const QString &hostName, int *fixed, Failure *failure)
{
    *fixed = -1;
    QList<Choice> list;
    // A closed connection is reported as a failure of its own, because the empty list alone would
    // look like a venue without bars.
    if (!m_sys.acZuVor().isOpen()) {
        if (failure)
            *failure = Failure::readOf(QStringLiteral("出品点"), {QStringLiteral("数据库未连接"), true, false});
        return list;
    }
    QSqlQuery q;
    if (!m_sys.acZuVor().read(
            q,
            QStringLiteral(
                "Select PFS_No,PFS_Name,PFS_StoreWinePcName  From PrintFoodSet  Where PFS_CanStoreWine=1"))) {
        if (failure)
            *failure = Failure::readOf(QStringLiteral("出品点"), m_sys.acZuVor().lastFailure());
        return list;
    }
    while (q.next()) {
        list << Choice{q.value(0).toString(), q.value(1).toString()};
        // The row has just been appended, so its index is the size less one: a match on the third
        // row gives 2. The comparison is case-sensitive.
        if (q.value(2).toString() == hostName)
            *fixed = int(list.size()) - 1;
    }
    return list;
}

bool LoginService::operators(QList<Choice> *out)
{
    out->clear();
    QSqlQuery q;
    if (!m_sys.acZuVor().openQuery(q,
                                   QStringLiteral("Select SWO_No,SWO_Name from StoreWineOperater Where SWO_IfUsed=1")))
        return false;
    while (q.next())
        *out << Choice{q.value(0).toString().trimmed(), q.value(1).toString()};
    return true;
}

LoginService::Login LoginService::login(const QString &operatorNo, const QString &password, const Choice &bar)
{
    QSqlQuery q;
    // Numbers are compared trimmed, as they are listed.
    switch (m_sys.acZuVor().openRow(
        q, QStringLiteral("Select * from StoreWineOperater Where SWO_IfUsed=1 And LTRIM(RTRIM(SWO_No))=:no"),
        {{QStringLiteral("no"), operatorNo}})) {
    case Lookup::Found:
        break;
    case Lookup::NotFound:
        return Login::Refused;
    case Lookup::Failed:
        return Login::Failed;
    }
    const QSqlRecord r = q.record();
    const QString cipher = r.value(QStringLiteral("SWO_PassWord")).toString().trimmed();
    // An operator without a stored password gets in with an empty box only; the decoder is not
    // called for an empty value.
    const QString expected = cipher.isEmpty() ? QString() : DecodePassword(cipher, m_sys.conf().keys);
    if (password != expected)
        return Login::Refused;
    // The shared state is touched only from here on, after the password matched, so a refused
    // attempt leaves the previous operator and bar in place.
    m_sys.operatorNo = r.value(QStringLiteral("SWO_No")).toString().trimmed();
    m_sys.operatorName = r.value(QStringLiteral("SWO_Name")).toString();
    m_sys.barNo = bar.no;
    m_sys.barName = bar.name;
    // The number is padded to two digits, so 1 reads SWO_Right01 and 12 reads SWO_Right12. Null or
    // text that is not a number becomes 0 and denies the right.
    for (int i = 1; i <= 12; ++i)
        *m_sys.rights.byIndex(i)
            = r.value(QStringLiteral("SWO_Right%1").arg(i, 2, 10, QLatin1Char('0'))).toString().trimmed().toInt() != 0;
    return Login::LoggedIn;
}

LoginService::PasswordChange LoginService::changePassword(const QString &oldPassword, const QString &newPassword,
                                                          const QString &confirmation, Failure *failure)
{
    // Checked first, so two different entries are turned down without asking the database.
    if (newPassword != confirmation)
        return PasswordChange::Mismatch;
    Db &db = m_sys.acZuVor();
    QSqlQuery q;
    if (!db.openQuery(q, QStringLiteral("Select SWO_PassWord from StoreWineOperater Where SWO_No=:no"),
                      {{QStringLiteral("no"), m_sys.operatorNo}})) {
        if (failure)
            *failure = Failure::readOf(QStringLiteral("操作员资料"), db.lastFailure());
        return PasswordChange::Failed;
    }
    const QString cipher = q.next() ? q.value(0).toString() : QString();
    const QString expected = cipher.isEmpty() ? QString() : DecodePassword(cipher, m_sys.conf().keys);
    if (oldPassword != expected)
        return PasswordChange::WrongOld;
    QSqlError e;
    bool ok;
    // Blank or all-space input removes the password: Null is stored, which login() and the check
    // above read as an empty password.
    if (newPassword.trimmed().isEmpty()) {
        ok = db.exec(QStringLiteral("Update StoreWineOperater Set SWO_Password=Null Where SWO_No=:no"),
                     {{QStringLiteral("no"), m_sys.operatorNo}}, &e);
    } else {
        QString why;
        const QString encoded = EncodePassword(newPassword, m_sys.conf().keys, m_sys.clock().now(), &why);
        // An empty result means that the encoder refused the password. Its reason goes to the
        // caller as a rule failure and the stored password stays as it was.
        if (encoded.isEmpty()) {
            if (failure)
                *failure = Failure::rule(why);
            return PasswordChange::Failed;
        }
        ok = db.exec(QStringLiteral("Update StoreWineOperater Set SWO_Password=:pw Where SWO_No=:no"),
                     {{QStringLiteral("pw"), encoded}, {QStringLiteral("no"), m_sys.operatorNo}}, &e);
    }
    if (!ok && failure)
        *failure = Failure::saveOf(db.lastFailure());
    return ok ? PasswordChange::Changed : PasswordChange::Failed;
}

} // namespace sw
