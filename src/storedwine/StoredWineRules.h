#pragma once
#include <QDate>
#include <QList>
#include <QString>

namespace sw {

// The state a bottle line is shown in, by colour, on every list of lines.
enum class LineTone { Plain, Cancelled, Retrieved, Expired };

// The rules of a bottle line that need no database: expiry, quantities,
// the card's bar code and summary, the SMS description. Screens and
// services of every deposit path use them, so the numbers agree everywhere.

// Storage a member's card type adds to whole bottles; months -1: never
// expires. (The same values GetVipStoreExtension finds.)
struct StorageExtension
{
    int months = 0;
    int days = 0;
};

inline const QDate kNeverExpires(2999, 12, 31);

// Opened bottle: business date + the drink's opened-bottle limit. Whole
// bottles: months -1 → 2999-12-31; else business date + extension days +
// the drink's limit, then + extension months (a calendar month clamped to
// the month's last day). A limit of 0 expires on the deposit day.
QDate ExpiryDate(bool opened, const QDate &businessDate, int limitDays, int openedLimitDays,
                 const StorageExtension &extension = {});

// A whole line needs bottles, an opened line a remainder; the messages the
// entry screens show, or empty when the line is right.
QString QuantityProblem(bool opened, int bottles, double remainder);

// Stock as lists show it: bottles + remainder.
double Stock(int bottles, double remainder);

// "整瓶" / "开封".
QString OpenedName(bool opened);

// Line state, first match wins: "已取消", "充公", "已取", "未取".
QString LineState(bool cancelled, bool confiscated, bool retrieved);

// Card bar code: two digits of the year, two of the month, then the last
// four characters of a card number in "0000000" form.
QString CardBarcode(const QDate &today, const QString &cardSerialText);

// One entry of SWM_StoreWineDetails.
struct DetailLine
{
    QString drink;
    bool opened = false;
    int bottles = 0;
};
// "A 整瓶[3.00], B 开瓶[0]".
QString StoreWineDetails(const QList<DetailLine> &lines);

// The SMS description of one deposited line ("[CJ]"): the expiry here is
// the business date plus the drink's limit, never a member extension.
QString SmsWineText(const QString &drink, bool opened, int bottles, const QString &remainderText,
                    const QDate &plainExpiry);

// Serial numbers as cards and lines show them.
QString SerialText(qint64 serial);

} // namespace sw
