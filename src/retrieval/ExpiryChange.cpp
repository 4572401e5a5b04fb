/*
 * Gives one stored line a new expiry date and writes the change to the line's history in the same
 * transaction, and words the change for the log.
 */
#include "retrieval/ExpiryChange.h"

#include "db/Db.h"
#include "storedwine/LineHistory.h"

namespace sw {

QString ExpiryChange::description(const QString &guest, const QString &drink, const QString &quantityText,
                                  const QString &oldDate, const QDate &newDate)
{
    // All texts go in through one arg call, so a %3 inside a guest or drink name stays as typed.
    return QStringLiteral("存酒人:%1 存酒:%2 存量:%3 原到期日期:%4 新到期日期:%5")
        .arg(guest, drink, quantityText, oldDate, newDate.toString(Qt::ISODate));
}

bool ExpiryChange::setEndDate(const Session &session, qint64 lineId, const QDate &date, Failure *failure)
{
    if (!date.isValid()) {
        *failure = Failure::rule(QStringLiteral("到期日期无效!"));
        return false;
    }
    Db::Transaction tx(m_db);
    if (!tx.begun(failure))
        return false;
    LineHistory history(m_db, m_clock, session);
    QSqlError e;
    // Must precede the update, while the line still has its old date.
    if (!history.before({lineId}, failure))
        return false;
    if (m_db.execCount(QStringLiteral("Update StoredWine Set SW_EndDate=:day Where SW_ID=:id"),
                       {{QStringLiteral("day"), date}, {QStringLiteral("id"), lineId}}, &e)
        < 0) {
        *failure = Failure::saveOf(m_db.lastFailure());
        return false;
    }
    if (!history.record(QStringLiteral("改期"), failure))
        return false;
    return tx.commit(failure);
}

} // namespace sw
