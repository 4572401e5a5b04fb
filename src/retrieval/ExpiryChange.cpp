#include "retrieval/ExpiryChange.h"

#include "db/Db.h"

namespace sw {

QString ExpiryChange::description(const QString &guest, const QString &drink, const QString &quantityText,
                                  const QString &oldDate, const QDate &newDate)
{
    return QStringLiteral("存酒人:%1 存酒:%2 存量:%3 原到期日期:%4 新到期日期:%5")
        .arg(guest, drink, quantityText, oldDate, newDate.toString(Qt::ISODate));
}

bool ExpiryChange::setEndDate(qint64 lineId, const QDate &date, QString *error)
{
    QSqlError e;
    if (!date.isValid()
        || m_db.execCount(QStringLiteral("Update StoredWine Set SW_EndDate=:day Where SW_ID=:id"),
                          {{QStringLiteral("day"), date.toString(Qt::ISODate)}, {QStringLiteral("id"), lineId}}, &e)
            < 0) {
        *error = date.isValid() ? e.text() : QStringLiteral("到期日期无效!");
        return false;
    }
    return true;
}

} // namespace sw
