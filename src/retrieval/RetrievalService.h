#pragma once
#include "app/Session.h"
#include "db/Failure.h"
#include "db/Lookup.h"
#include "storedwine/StoredWineRules.h"
#include "storedwine/VenueLookups.h"

#include <QList>
#include <QString>

namespace sw {

class Clock;
class Db;

// One bottle line chosen for retrieval, as the retrieval screen lists it.
struct RetrievalLine
{
    qint64 id = 0; // SW_ID
    QString foodNo;
    QString foodName; // SW_FoodName
    bool opened = false;
    int bottles = 0;
    double remainder = 0;
    int continueCount = 0; // bottles kept in storage ("续存")
    double resumeQuantity = 0; // taken now ("本次取")
    QString newNo; // typed wine number of the continued bottles
    QString storeDate;
    QString storeRoom;

    // Only whole-bottle lines of more than one bottle can keep some back.
    bool canContinue() const { return !opened && bottles > 1; }
};

// Register-mode retrieval: the chosen lines of a card are marked taken;
// bottles kept back become a new line on the same card.
class RetrievalService
{
public:
    RetrievalService(Db &db, const Clock &clock)
        : m_db(db)
        , m_clock(clock)
    {
    }

    // The lines of the card among ids, in id order; false when the read fails.
    bool loadLines(const QString &cardNo, const QList<qint64> &ids, QList<RetrievalLine> *lines);

    // What "&B保存修改" refuses for a line keeping count bottles under newNo;
    // other rows' numbers count as taken too. Empty when it may be kept.
    QString continueProblem(int count, const QString &newNo, bool autoNumbers, const QStringList &otherNewNos);
    static void setContinue(RetrievalLine &line, int count, const QString &newNo);

    // The first reason the lines cannot be retrieved, as the screen shows it;
    // empty when they can. *failed: the check itself could not run.
    QString check(const QList<RetrievalLine> &lines, const QString &businessDate, bool *failed);

    struct Request
    {
        Session session;
        QString cardNo;
        QList<RetrievalLine> lines;
        QString clerkNo; // may be empty (a name given by a room request)
        QString clerkName;
        QString roomNo;
        QString note;
        bool autoNumbers = false; // wine numbers drawn, not typed
        StorageExtension extension; // the card's member extension (months only are used)
        SmsSettings depositSms;
        SmsSettings retrievalSms;
        QString spareMonad;
        int callId = 0; // the room's request this carries out, marked with it
    };
    struct Outcome
    {
        bool ok = false;
        Failure failure;
        qint64 lastLineId = 0;
        QString lastNewNo; // the last continued line's number, empty when none
    };
    // Marks every line taken and writes the continued lines, with their
    // notices and SMS, in one transaction; the serial numbers are drawn
    // before it opens. A line another PC took meanwhile fails the whole.
    Outcome retrieve(const Request &request);

    // The SMS quantity of a line: bottles + remainder when there is a
    // remainder, else the bottles.
    static QString quantityText(int bottles, double remainder);

private:
    Db &m_db;
    const Clock &m_clock;
};

} // namespace sw
