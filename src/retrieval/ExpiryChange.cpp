#include "retrieval/ExpiryChange.h"

#include "db/Db.h"
#include "storedwine/LineHistory.h"

namespace sw {

QString ExpiryChange::description(const QString &guest, const QString &drink, const QString &quantityText,
                                  const QString &oldDate, const QDate &newDate)
{
    return QStringLiteral("存酒人:%1 存酒:%2 存量:%3 原到期日期:%4 新到期日期:%5")
        .arg(guest, drink, quantityText, oldDate, newDate.toString(Qt::ISODate));
}

bool ExpiryChange::setEndDate(qint64 lineId, const QDate &date, QString *error)
{
    if (!date.isValid()) {
        *error = QStringLiteral("到期日期无效!");
        return false;
    }
    Db::Transaction tx(m_db);
    if (!tx.begun(error))
        return false;
    LineHistory history(m_db, m_clock, m_session);
    QSqlError e;
    if (!history.before({lineId}, error))
        return false;
    if (m_db.execCount(QStringLiteral("Update StoredWine Set SW_EndDate=:day Where SW_ID=:id"),
                       {{QStringLiteral("day"), date}, {QStringLiteral("id"), lineId}}, &e)
        < 0) {
        *error = e.text();
        return false;
    }
    if (!history.record(QStringLiteral("改期"), error))
        return false;
    return tx.commit(error);
}

} // namespace sw
