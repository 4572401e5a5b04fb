#pragma once
#include "app/Session.h"
#include "db/Failure.h"
#include "db/RecordModel.h"

#include <QDate>
#include <QList>
#include <QStringList>

namespace sw {

class Clock;
class Db;

// Expired wine falls to the house: the lines found by expiry date, bar and
// bottle state, confiscated with a ledger row for their bar.
class Confiscation
{
public:
    Confiscation(Db &db, const Clock &clock)
        : m_db(db)
        , m_clock(clock)
    {
    }

    static RecordModel *newCandidateModel(QObject *parent);
    static RecordModel *newHistoryModel(QObject *parent);

    struct Filter
    {
        QDate endDate; // expired on or before
        enum Bottles { Whole, Opened, All } bottles = Whole;
        double minSpare = 0; // opened: the remainder range, when max is not 0
        double maxSpare = 0;
        QString barNo; // empty: every bar, and lines of none
    };
    // Lines not confiscated nor cancelled whose expiry date is on or before
    // the date, stored, or taken with bottles exchanged.
    bool loadCandidates(const Filter &filter, RecordModel *into);

    // Confiscates the lines, each with its ledger row when it has a deposit
    // bar, in one transaction. *done: lines confiscated (a line another PC
    // confiscated meanwhile is left alone).
    bool confiscate(const Session &session, const QList<qint64> &lineIds, int *done, Failure *failure);

    // The confiscation dates, and the lines of one of them.
    QStringList dates();
    bool loadHistory(const QString &date, RecordModel *into);

private:
    Db &m_db;
    const Clock &m_clock;
};

} // namespace sw
