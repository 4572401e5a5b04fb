#pragma once
#include <QString>

namespace sw {

class Clock;
class Db;
struct Failure;
class TSysset;

// Next value of a running number kept in the database (AutoSerialNo); the
// first draw of a new name gives 1. Distinct across PCs drawing at once.
// 0 for an empty name; 0 with *error when the database fails.
qint64 NextSerial(Db &db, const QString &name, QString *error = nullptr);
// The same for a service that hands its screen a Failure.
qint64 NextSerial(Db &db, const QString &name, Failure *failure);

// Next number of the day for name on the business date (AutoSerialNo_BillNo,
// key name + "_" + date), drawn on a connection of its own so its transaction
// is independent of the caller's. Never fails loudly: on an error it rolls
// back, appends a line to err_yyyy-MM-dd.txt in logDir and returns 0.
qint64 GetIdentityID(Db &db, const QString &name, const QString &businessDate, const Clock &clock,
                     const QString &logDir = {});

// Appends an outgoing SMS to MobileMsgs (sent later by the suite's gateway).
// The window is stored only when both ends are given.
bool QueueSms(Db &db, const Clock &clock, const QString &message, const QString &mobile, const QString &sendBegin = {},
              const QString &staffNo = {}, const QString &sendEnd = {}, QString *error = nullptr);

// The template with its first [G], [T] and [CJ] replaced, in that order.
QString FillSmsTemplate(const QString &templ, const QString &guest, const QString &time, const QString &description);

// Queues a deposit or retrieval SMS when the template is switched on, the
// guest has a mobile number and the template is not empty. [T] becomes the
// database server's time as hh:mm. Returns false only on a database error.
bool QueueTemplateSms(Db &db, const Clock &clock, bool enabled, const QString &templ, const QString &mobile,
                      const QString &guest, const QString &description, QString *error = nullptr);
bool QueueTemplateSms(Db &db, const Clock &clock, bool enabled, const QString &templ, const QString &mobile,
                      const QString &guest, const QString &description, Failure *failure);

} // namespace sw
