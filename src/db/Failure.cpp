#include "db/Failure.h"

namespace sw {

QString Failure::text() const
{
    if (kind == Kind::Refused && !cause.isEmpty())
        return what + QLatin1Char('\n') + cause;
    return what;
}

Failure Failure::readOf(const QString &what, const DbFailure &db)
{
    // Without a known cause (a list that came back short) the link is the
    // likely one; it is also what the staff can do something about.
    if (db.linkLost || db.cause.isEmpty())
        return {Kind::LinkLost, what + QStringLiteral("读取失败,请检查网络连接是否正常!"), db.cause};
    return {Kind::Refused, what + QStringLiteral("读取失败!"), db.cause};
}

Failure Failure::saveOf(const DbFailure &db)
{
    if (db.ownText && !db.cause.isEmpty() && !db.linkLost)
        return rule(db.cause);
    return {db.linkLost || db.cause.isEmpty() ? Kind::LinkLost : Kind::Refused, kSaveFailedText, db.cause};
}

Failure Failure::writeOf(const DbFailure &db, const QString &ownWords)
{
    if (db.isFailure() || ownWords.isEmpty())
        return saveOf(db);
    return rule(ownWords);
}

} // namespace sw
