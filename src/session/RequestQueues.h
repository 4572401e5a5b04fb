#pragma once
#include "app/Session.h"
#include "db/Failure.h"
#include "db/Lookup.h"
#include "db/RecordModel.h"

#include <QList>
#include <QSet>

#include <functional>

namespace sw {

class Db;

// The two queues the bar works off: retrieval requests raised from rooms and
// deposits submitted from rooms or WeChat. Only the business date's rows.
// One object lives as long as the desk, so what it learnt on one tick (a
// slip printed but not marked, a printer that fails) holds on the next.
class RequestQueues
{
public:
    enum Status { Waiting = 0, Executed = 1, Cancelled = 2 };

    explicit RequestQueues(Db &db)
        : m_db(db)
    {
    }

    // What the queues hold on a day, in one cheap question: enough to tell
    // whether a list changed since it was loaded, and whether requests wait
    // for their slip. Rows changed in another table (a guest renamed) are
    // not seen until the next change of the queue itself.
    struct Signature
    {
        QString businessDate;
        QList<qint64> calls; // rows, highest id, ids executed, ids cancelled
        QList<qint64> deposits; // the same for the deposit queue
        qint64 unprinted = 0; // waiting requests without their slip
    };
    bool signature(const QString &businessDate, Signature *out);

    static RecordModel *newRetrievalModel(QObject *parent);
    static RecordModel *newDepositModel(QObject *parent);

    // Refills the model (untouched when nothing changed); false when the
    // database cannot be read (the model is then left empty).
    bool loadRetrievals(const Session &session, Status status, RecordModel *into);
    // Several bottles submitted together show as one row "<多项存酒>" whose
    // SW_ID is the group number negated.
    bool loadDeposits(const Session &session, Status status, RecordModel *into);

    bool cancelRetrieval(int callId);
    // A confirmed deposit cannot be cancelled; a group is cancelled whole.
    enum class CancelDeposit { Cancelled, AlreadyConfirmed, Failed };
    CancelDeposit cancelDeposit(const Session &session, int swId, int groupId, int confirmFlag);

    // The business date's waiting requests whose slip is not printed yet;
    // false when they cannot be read.
    bool unprintedRetrievals(const QString &businessDate, QList<int> *ids);
    bool markPrinted(int callId, Failure *failure = nullptr);

    // What a request names: in register mode one bottle line (the request
    // holds its id as text; anything but digits names none), otherwise a
    // registration card and all its open lines. The bottles a guest asked
    // of a line from the phone; 0 for a room terminal's request, which asks
    // for the whole line or card.
    struct Target
    {
        qint64 lineId = -1;
        QString cardNo;
        bool wholeCard = false;
        int askedBottles = 0;
    };
    Lookup requestTarget(const Session &session, int callId, Target *out);

    // What printing one request slip came to.
    enum class Slip {
        Printed,
        Blank, // the design row holds no design: nothing to print, still marked
        NoDesign, // no design row: the request stays unprinted
        Failed,
    };
    using SlipPrinter = std::function<Slip(int callId, QString *error)>;
    struct SlipRound
    {
        int marked = 0;
        // Set only when a failure starts (not while it goes on), so the
        // operator hears of it once.
        QString notice;
    };
    // Prints the slip of every waiting request not printed yet and marks it
    // printed. A request is marked only after its slip printed; a failed
    // print leaves it (and those after it) for the next round; a slip
    // printed whose mark failed is not printed again, only marked.
    SlipRound printRequestSlips(const QString &businessDate, const SlipPrinter &print);

private:
    bool loadPrepared(const QString &sql, const Session &session, Status status, RecordModel *into);

    Db &m_db;
    QSet<int> m_printedUnmarked;
    bool m_printFailing = false;
    bool m_markFailing = false;
};

} // namespace sw
