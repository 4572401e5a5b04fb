/*
 * Works out the dates, texts and checks of a bottle line and its card from the arguments alone.
 * Nothing is kept between calls and no clock is read, so the caller supplies the dates.
 */
#include "storedwine/StoredWineRules.h"

#include <QStringList>

namespace sw {

QDate ExpiryDate(bool opened, const QDate &businessDate, int limitDays, int openedLimitDays,
                 const StorageExtension &extension)
{
    // Opened bottles return before the extension is looked at, so even months -1 leaves them on
    // the opened limit.
    if (opened)
        return businessDate.addDays(openedLimitDays);
    // Tested before any arithmetic, where -1 would move the date back a month. Below, days go on
    // before months: 2024-01-30 with 1 day in all and 1 month gives 01-31, then 02-29.
    if (extension.months == -1)
        return kNeverExpires;
    // QDate::addMonths clamps to the last day of a shorter month.
    return businessDate.addDays(extension.days + limitDays).addMonths(extension.months);
}

QString QuantityProblem(bool opened, int bottles, double remainder)
{
    if (!opened && bottles == 0)
        return QStringLiteral("存量不能为0!");
    if (opened && remainder == 0)
        return QStringLiteral("余量不能为0!");
    return {};
}

double Stock(int bottles, double remainder)
{
    return bottles + remainder;
}

QString OpenedName(bool opened)
{
    return opened ? QStringLiteral("开封") : QStringLiteral("整瓶");
}

QString LineState(bool cancelled, bool confiscated, bool retrieved)
{
    if (cancelled)
        return QStringLiteral("已取消");
    if (confiscated)
        return QStringLiteral("充公");
    if (retrieved)
        return QStringLiteral("已取");
    return QStringLiteral("未取");
}

QString CardBarcode(const QDate &today, const QString &cardSerialText)
{
    // Serial text 0012345 in March 2025 gives 25032345; a text shorter than four characters is
    // padded with zeros on the left.
    return today.toString(QStringLiteral("yyMM")) + cardSerialText.right(4).rightJustified(4, QLatin1Char('0'));
}

QString StoreWineDetails(const QList<DetailLine> &lines)
{
    QStringList parts;
    for (const DetailLine &l : lines)
        parts << (l.opened ? QStringLiteral("%1 开瓶[%2]").arg(l.drink).arg(l.bottles)
                           : QStringLiteral("%1 整瓶[%2]").arg(l.drink, QString::number(l.bottles, 'f', 2)));
    return parts.join(QStringLiteral(", "));
}

QString SmsWineText(const QString &drink, bool opened, int bottles, const QString &remainderText,
                    const QDate &plainExpiry)
{
    const QString end = plainExpiry.toString(QStringLiteral("yyyy-MM-dd"));
    if (opened)
        return QStringLiteral("%1/存量:%2/余量:%3/到期日期:%4").arg(drink).arg(bottles).arg(remainderText, end);
    return QStringLiteral("%1/存量:%2/到期日期:%3").arg(drink).arg(bottles).arg(end);
}

QString SerialText(qint64 serial)
{
    // 42 becomes 0000042; a number longer than seven digits keeps them all.
    return QStringLiteral("%1").arg(serial, 7, 10, QLatin1Char('0'));
}

} // namespace sw
