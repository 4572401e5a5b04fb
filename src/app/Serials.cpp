/*
 * Numbers and outgoing messages are produced here as database rows. NextSerial draws on the
 * caller's connection, while GetIdentityID draws on the side connection through drawDaily, which
 * commits by itself, so the caller's rollback does not take the number back. Template messages
 * pass through FillSmsTemplate into QueueSms, which inserts the row. The Failure overloads wrap
 * the QString ones and read the connection's last failure straight after the call.
 */
#include "app/Serials.h"

#include "app/Sysset.h"
#include "base/Clock.h"
#include "base/Pubs.h"
#include "db/Db.h"

#include <QDir>
#include <QFile>

namespace sw {

qint64 NextSerial(Db &db, const QString &name, QString *error)
{
    if (name.isEmpty())
        return 0;
    QSqlError e;
    const QVariant v = db.scalar(db.dialect().nextSerialQuery(), {{QStringLiteral("type"), name}}, &e);
    // An invalid value covers both a failed query and one that gave no row; the error text tells
    // them apart.
    if (!v.isValid()) {
        if (error)
            *error = e.isValid() ? e.text() : QStringLiteral("计数器%1没有返回号码").arg(name);
        return 0;
    }
    return v.toLongLong();
}

namespace {

// One draw of the day's number in a transaction of its own on the kept
// second connection, opened when it is not; 0 with *error on failure, the
// connection then closed so that the next draw starts on a new one.
qint64 drawDaily(Db &own, const QString &key, const QString &businessDate, QString *error)
{
    if (!own.isOpen() && !own.open(error))
        return 0;
    qint64 number = 0;
    {
        // The inner block ends the transaction before own.close() below can run; closing first
        // would pull the connection from under it.
        Db::Transaction tx(own);
        QSqlError e;
        const QVariant v = tx.isActive()
            ? own.scalar(own.dialect().nextDailyQuery(),
                         {{QStringLiteral("type"), key}, {QStringLiteral("day"), businessDate}}, &e)
            : QVariant();
        if (!tx.isActive())
            *error = tx.beginError().text();
        else if (v.isValid() && tx.commit(&e))
            number = v.toLongLong();
        else
            *error = e.isValid() ? e.text() : QStringLiteral("没有返回号码");
    }
    if (number == 0)
        own.close();
    return number;
}

} // namespace

qint64 GetIdentityID(Db &db, const QString &name, const QString &businessDate, const Clock &clock,
                     const QString &logDir)
{
    if (name.isEmpty())
        return 0;
    // The date is part of the key as well as a query parameter, so each name has a separate
    // counter per business date.
    const QString key = name + QLatin1Char('_') + businessDate;
    QString error;
    Db &own = db.side();
    // A kept connection may have died with the server since the last draw:
    // then one more try on a new one.
    const bool reused = own.isOpen();
    qint64 number = drawDaily(own, key, businessDate, &error);
    if (number == 0 && reused) {
        error.clear();
        number = drawDaily(own, key, businessDate, &error);
    }
    if (number > 0)
        return number;
    // Both tries failed or gave no positive number. The caller sees just the 0, so the reason goes
    // to the day's log; if that file cannot be opened, the result is still 0.
    const QDateTime now = clock.now();
    const QString dir = logDir.isEmpty() ? QDir::currentPath() : logDir;
    QFile log(QDir(dir).filePath(QStringLiteral("err_%1.txt").arg(now.toString(QStringLiteral("yyyy-MM-dd")))));
    if (log.open(QIODevice::Append | QIODevice::Text))
        log.write((now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QStringLiteral("\tGetIdentityID Error:")
                   + error + QLatin1Char('\n'))
                      .toUtf8());
    return 0;
}

bool QueueSms(Db &db, const Clock &clock, const QString &message, const QString &mobile, const QString &sendBegin,
              const QString &staffNo, const QString &sendEnd, QString *error)
{
    // The row starts as not sent and not successful, stamped with the desk's clock.
    Params row{{QStringLiteral("MM_Msg"), message},
               {QStringLiteral("MM_MobileNo"), mobile},
               {QStringLiteral("MM_ReceiveOrSendFlag"), QStringLiteral("S")},
               {QStringLiteral("MM_DateTime"), clock.now()},
               {QStringLiteral("MM_IfSended"), 0},
               {QStringLiteral("MM_IfSuccess"), 0}};
    // One end of the window without the other is dropped, and the message is queued without a
    // window.
    if (!sendBegin.isEmpty() && !sendEnd.isEmpty()) {
        row.insert(QStringLiteral("MM_SendBeginTime"), sendBegin);
        row.insert(QStringLiteral("MM_SendEndTime"), sendEnd);
    }
    if (!staffNo.trimmed().isEmpty())
        row.insert(QStringLiteral("MM_DA_ID"), staffNo);
    QSqlError e;
    if (db.insertRow(QStringLiteral("MobileMsgs"), row, &e))
        return true;
    if (error)
        *error = e.text();
    return false;
}

QString FillSmsTemplate(const QString &templ, const QString &guest, const QString &time, const QString &description)
{
    // Each pass searches the result of the one before, so changing the order can change the text
    // when a value itself holds a marker.
    QString text = ReplaceFirst(templ, QStringLiteral("[G]"), guest);
    text = ReplaceFirst(text, QStringLiteral("[T]"), time);
    return ReplaceFirst(text, QStringLiteral("[CJ]"), description);
}

bool QueueTemplateSms(Db &db, const Clock &clock, bool enabled, const QString &templ, const QString &mobile,
                      const QString &guest, const QString &description, QString *error)
{
    // Nothing to send counts as success, so callers need not check the switch, number or template
    // first.
    if (!enabled || mobile.isEmpty() || templ.isEmpty())
        return true;
    const QString time = db.serverNow().toString(QStringLiteral("hh:mm"));
    // The three empty arguments leave out the sending window and the staff number.
    return QueueSms(db, clock, FillSmsTemplate(templ, guest, time, description), mobile, {}, {}, {}, error);
}

qint64 NextSerial(Db &db, const QString &name, Failure *failure)
{
    QString error;
    const qint64 n = NextSerial(db, name, &error);
    // An empty name also gives 0 but is no database failure, so *failure stays as it was.
    if (n <= 0 && !name.isEmpty() && failure)
        *failure = Failure::writeOf(db.lastFailure(), error);
    return n;
}

bool QueueTemplateSms(Db &db, const Clock &clock, bool enabled, const QString &templ, const QString &mobile,
                      const QString &guest, const QString &description, Failure *failure)
{
    // The cast picks the QString overload; a bare nullptr would fit both overloads equally.
    if (QueueTemplateSms(db, clock, enabled, templ, mobile, guest, description, static_cast<QString *>(nullptr)))
        return true;
    if (failure)
        *failure = Failure::saveOf(db.lastFailure());
    return false;
}

} // namespace sw
