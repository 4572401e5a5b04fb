#pragma once
#include "db/RecordModel.h"

#include <QDateTime>
#include <QList>

namespace sw {

class TSysset;

// The two queues the bar works off: retrieval requests raised from rooms and
// deposits submitted from rooms or WeChat. Only today's (business date) rows.
class RequestQueues
{
public:
    enum Status { Waiting = 0, Executed = 1, Cancelled = 2 };

    explicit RequestQueues(TSysset &sys)
        : m_sys(sys)
    {
    }

    static RecordModel *newRetrievalModel(QObject *parent);
    static RecordModel *newDepositModel(QObject *parent);

    // Refills the models; false when the database cannot be read.
    bool loadRetrievals(Status status, RecordModel *into);
    // Several bottles submitted together show as one row "<多项存酒>" whose
    // SW_ID is the group number negated.
    bool loadDeposits(Status status, RecordModel *into);

    bool cancelRetrieval(int callId);
    bool markRetrievalExecuted(int callId);
    // A confirmed deposit cannot be cancelled; a group is cancelled whole.
    enum class CancelDeposit { Cancelled, AlreadyConfirmed, Failed };
    CancelDeposit cancelDeposit(int swId, int groupId, int confirmFlag);

    // Today's waiting requests whose slip is not printed yet.
    QList<int> unprintedRetrievals();
    bool markPrinted(int callId);
    // Prints the slip ("00023") of every waiting request not printed yet and
    // marks it printed; a request whose design row has gone stays unprinted
    // and is tried again. Returns how many were marked.
    int printRequestSlips();

private:
    TSysset &m_sys;
};

} // namespace sw
