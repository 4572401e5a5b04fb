#pragma once
#include "app/Session.h"
#include "db/Failure.h"
#include "storedwine/StoredWineRules.h"
#include "storedwine/VenueLookups.h"

#include <QDate>
#include <QList>
#include <QString>

namespace sw {

class Clock;
class Db;

// One bottle line collected by the deposit entry before the final save.
struct DepositLine
{
    QString wineNo; // SW_No
    StorableDrink drink;
    bool opened = false;
    int bottles = 0;
    double remainder = 0;
    QString note;
    QDate endDate; // by the expiry rule, member extension included
    QString smsText; // "[CJ]": the plain limit, no extension
};

// What the deposit entry writes on every line of one save.
struct DepositCommon
{
    QString staffNo;
    QString staffName;
    QString roomNo; // empty: none
    bool hint7 = false;
    bool hint3 = false;
    int hintBegin = 15;
    int hintEnd = 16;
};

// Register-mode deposits: the lines of a card and their final save.
class DepositService
{
public:
    DepositService(Db &db, const Clock &clock)
        : m_db(db)
        , m_clock(clock)
    {
    }

    // A line as the entry screen builds it from its boxes.
    static DepositLine makeLine(const QString &wineNo, const StorableDrink &drink, bool opened, int bottles,
                                double remainder, const QString &note, const QDate &businessDate,
                                const StorageExtension &extension, const QString &remainderText);

    // The first reason a line cannot be listed, in the entry screen's order,
    // and the box to put the focus in; empty when it can.
    struct LineCheck
    {
        enum Box { None, WineNo, Drink, Other };
        QString message;
        Box box = None;
    };
    static LineCheck checkLine(const QString &wineNo, const QString &foodNo, bool staffRequired,
                               const QString &staffName, bool opened, int bottles, double remainder);
    // A typed number another line of the list or a stored line already has:
    // SW_No is unique, so either would fail the final save.
    bool wineNoInUse(const QString &wineNo, const QStringList &otherListed);

    bool connected() const;
    // The next automatic wine number ("STOREWINE_NO"); empty after a failure.
    QString nextWineNo(Failure *failure = nullptr);

    // A stored line for the edit mode: its line, the card and the common
    // values written on it.
    Lookup readLine(qint64 lineId, QString *cardNo, DepositLine *line, DepositCommon *common);
    // Rewrites an existing line (number, card, dates and expiry stay) with
    // its notice and SMS, in one transaction.
    bool saveEdit(const Session &session, qint64 lineId, const QString &cardNo, const DepositLine &line,
                  const DepositCommon &common, const SmsSettings &sms, const QString &spareMonad, Failure *failure);

    // Writes every line with one group number (0 for a single line), the
    // WeChat notices and the SMS, all in one transaction: a failure writes
    // nothing and saving again does not write twice. *firstId: the id of the
    // first line. The group number is drawn before the transaction opens.
    bool saveNew(const Session &session, const QString &cardNo, const QList<DepositLine> &lines,
                 const DepositCommon &common, const SmsSettings &sms, const QString &spareMonad, qint64 *firstId,
                 Failure *failure);

private:
    Db &m_db;
    const Clock &m_clock;
};

} // namespace sw
