#pragma once
#include <QDate>
#include <QString>

namespace sw {

class Db;

// Moving a line's expiry date. Any date is accepted, past ones too: the bar
// uses that to let a line lapse at once.
class ExpiryChange
{
public:
    explicit ExpiryChange(Db &db)
        : m_db(db)
    {
    }

    // What the authorization log records about the change.
    static QString description(const QString &guest, const QString &drink, const QString &quantityText,
                               const QString &oldDate, const QDate &newDate);

    bool setEndDate(qint64 lineId, const QDate &date, QString *error);

private:
    Db &m_db;
};

} // namespace sw
