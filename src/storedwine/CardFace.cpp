/*
 * Builds the text of a wine card from its head data and stored lines, and prints it through the
 * card printer. print first asks the database whether the serial is free, then reads the lines,
 * and opens the port after both succeeded. From there the driver calls run in a fixed order: take
 * the card in, clear the buffer, send the text, print and discharge. Each way out after the port
 * is opened closes it again, and the result code names the step that failed.
 */
#include "storedwine/CardFace.h"

#include "app/Sysset.h"
#include "base/Gbk.h"
#include "base/Pubs.h"
#include "db/Db.h"

#include <cmath>

namespace sw {

CardPrinterSetup CardPrinterSetupOf(const TSysset &sys)
{
    return {sys.visibleCardPort, sys.visibleCardBaud, sys.visibleCardLeftMargin, sys.visibleCardTopMargin};
}

// Counts the cards not yet resumed that carry this serial under another number. A false result has
// two meanings, which *ok separates: the serial is taken, or the query failed.
bool CardFace::serialIsFree(const Card &card, bool *ok)
{
    QString sql = QStringLiteral("Select Count(*) From StoredWineMain Where SWM_StoreCardID=:serial And SWM_Resumed=0 "
                                 "And SWM_No<>:no");
    Params p{{QStringLiteral("serial"), card.serial}, {QStringLiteral("no"), card.cardNo}};
    // A continued storage may still find the old card's row holding the same serial, so that row
    // is left out of the count as well.
    if (!card.previousNo.isEmpty()) {
        sql += QStringLiteral(" And SWM_No<>:old");
        p.insert(QStringLiteral("old"), card.previousNo);
    }
    QSqlError error;
    const QVariant count = m_db.scalar(sql, p, &error);
    *ok = count.isValid() && error.type() == QSqlError::NoError;
    return *ok && count.toInt() == 0;
}

QString CardFace::faceText(const Card &card, bool *ok)
{
    const QString crlf = QStringLiteral("\r\n");
    QString text = QStringLiteral("单号:") + card.cardNo + crlf + QStringLiteral("贵宾:") + card.guest + crlf
        + QStringLiteral("手机:") + card.phone + crlf + QStringLiteral("台号:") + card.room;
    QSqlQuery q;
    const bool read = m_db.openQuery(q,
                                     QStringLiteral("Select SW.SW_OpenedFlag,SW.SW_Quantity,SW.SW_SpareQuantity,"
                                                    "FD.FD_Name,SW.SW_StoreDate,SW.SW_EndDate From StoredWine SW "
                                                    "Inner Join Food FD On FD.FD_No=SW.FD_No Where SW.SWM_No=:no "
                                                    "Order By SW.SW_ID"),
                                     {{QStringLiteral("no"), card.cardNo}});
    if (ok)
        *ok = read;
    // The dates come from the first line in SW_ID order and stand for the whole card. Without
    // lines both labels are printed with nothing behind them.
    QString stored, ends;
    bool first = true;
    while (read && q.next()) {
        if (first) {
            stored = DateTextOf(q.value(QStringLiteral("SW_StoreDate")));
            ends = DateTextOf(q.value(QStringLiteral("SW_EndDate")));
            first = false;
        }
        // An opened bottle shows what is left of it in percent.
        const QString quantity = q.value(QStringLiteral("SW_OpenedFlag")).toInt() == 0
            ? QString::number(q.value(QStringLiteral("SW_Quantity")).toLongLong())
            : QString::number(std::llround(q.value(QStringLiteral("SW_SpareQuantity")).toDouble() * 100))
                + QLatin1Char('%');
        // With SW_OpenedFlag 0 and a quantity of 3 the line shows 3; for an opened bottle with a
        // spare quantity of 0.35 it shows 35%.
        text += crlf + crlf + QStringLiteral("酒名:") + q.value(QStringLiteral("FD_Name")).toString() + crlf
            + QStringLiteral("存量:") + quantity + crlf;
    }
    text += crlf + QStringLiteral("日期:") + stored + crlf + QStringLiteral("到期:") + ends + crlf + crlf
        + QStringLiteral("该卡不记名不挂失") + crlf + QStringLiteral("请妥善保管");
    return text;
}

int CardFace::print(const Card &card)
{
    bool checked = false;
    // checked tells a serial in use from a check that could not run. Either way the printer has
    // not been touched yet.
    if (!serialIsFree(card, &checked))
        return checked ? SerialInUse : NotChecked;
    bool read = false;
    // The printer gets GBK bytes, and the length passed later is that of the bytes, not of the
    // characters: a Chinese character counts as two. A failed read stops here, because the text
    // would lack its wine lines.
    const QByteArray face = toGbk(faceText(card, &read));
    if (!read)
        return NotChecked;
    CardPrinterDriver &p = m_printer;
    constexpr qint32 wait = CardPrinterDriver::kWait, done = CardPrinterDriver::kDone;
    // A handle of 0 goes on: taking the card in then fails.
    const qint32 handle = p.CommOpen(m_setup.port, m_setup.baud);
    if (p.CardInOver(handle, wait) != done) {
        p.CommClose(handle);
        return NotTakenIn;
    }
    if (p.PrintBufferClear(handle, wait) != done) {
        p.ErasePrintDischarge(handle, 1, 1, 1, wait);
        p.CommClose(handle);
        return BufferNotCleared;
    }
    if (p.PrintCharacterDataSetting(handle, 0, m_setup.left, m_setup.top, face.constData(), qint32(face.size()), wait)
        != done) {
        p.CommClose(handle);
        return TextRefused;
    }
    // The outcome is kept before the port is closed, so closing cannot change the result.
    const bool printed = p.ErasePrintDischarge(handle, 1, 1, 1, wait) == done;
    p.CommClose(handle);
    return printed ? Printed : PrintFailed;
}

QString CardFace::message(int result)
{
    switch (result) {
    case PortFailed:
        return QStringLiteral("端口打开失败!");
    case NotTakenIn:
        return QStringLiteral("进卡失败!");
    case BufferNotCleared:
        return QStringLiteral("清除缓存失败!");
    case SerialNotRead:
        return QStringLiteral("读出卡号失败!");
    case SerialInUse:
        return QStringLiteral("该卡已经被使用!");
    case TextRefused:
        return QStringLiteral("发送打印信息失败!");
    case PrintFailed:
        return QStringLiteral("打印失败!");
    case NotChecked:
        return QStringLiteral("存酒卡读取失败,请检查网络连接是否正常!");
    default:
        return {};
    }
}

} // namespace sw
