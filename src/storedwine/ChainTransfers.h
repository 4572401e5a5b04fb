#pragma once
#include "app/Session.h"
#include "app/VenueParameters.h"
#include "db/Failure.h"
#include "storedwine/ChainBranches.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace sw {

class Clock;
class Db;

// Bottles sent from one branch of the chain to another (调拨). The sender
// gives the lines back with a note naming the transfer, so every report
// reads them as any retrieval, and keeps the transfer's row; the receiver
// reads that row through the member centre, claims it there, writes the
// bottles on the member's card in its own database, and marks the row
// received. Each step is one transaction on one database: a receive cut
// short leaves a transfer that a second receive completes, never one
// received twice (the receiver keeps each number once).
class ChainTransfers
{
public:
    enum State { Sent = 0, Receiving = 1, Received = 2, Cancelled = 3 };

    struct Line
    {
        qint64 id = 0; // SW_ID at the sender
        QString foodNo, drink;
        bool opened = false;
        int bottles = 0;
        double remainder = 0;
        QDate endDate;
    };
    struct Transfer
    {
        QString no; // "<sender branch>-<serial>"
        QString fromBranch, toBranch, toBranchName;
        QString cardNo, vipId, vipCardNo, guestName, telNo;
        int state = Sent;
        QString sendClerk;
        QDateTime sendTime;
        QString receiveClerk;
        QDateTime receiveTime;
        QString receivedCardNo;
        QList<Line> lines;

        static QString stateText(int state);
    };
    struct Outcome
    {
        bool ok = false;
        Failure failure;
        Transfer transfer;
        bool again = false; // received here before: nothing written now
        // Done at this branch, but the sender's row could not be marked:
        // a second receive completes it.
        QString warning;
    };

    ChainTransfers(Db &venue, Db &centre, const Clock &clock, const VenueParameters &params)
        : m_db(venue)
        , m_centre(centre)
        , m_clock(clock)
        , m_params(params)
    {
    }

    // The sender's branch, read from the number; empty when it is no transfer number.
    static QString senderOf(const QString &no);
    // The note the sent lines carry.
    static QString sentNote(const QString &toBranch, const QString &no);

    struct SendRequest
    {
        Session session;
        QString cardNo;
        QList<qint64> lineIds;
        QString toBranch, toBranchName;
        QString clerkName; // who hands the bottles over
    };
    // What a card that is no member's is told: the receiver puts the
    // bottles on the member's card there.
    static inline const QString kMembersOnly = QStringLiteral("只有会员的存酒可以调往其他分店");
    // The branches of the chain bottles may be sent to: all but this one.
    bool destinations(QList<ChainBranches::Branch> *out, Failure *failure);
    // The card's lines still held here, and its member: what may be sent.
    bool cardLines(const QString &cardNo, QList<Line> *out, QString *vipId, Failure *failure);
    // At the sender: the lines leave the card and the transfer is written,
    // in one transaction. A line another PC took meanwhile fails the whole.
    Outcome send(const SendRequest &request);
    // At the sender, while the transfer is not being received: the lines
    // are back on the card as they were.
    Outcome cancel(const Session &session, const QString &no);
    // The transfers this branch sent, newest first.
    bool sent(QList<Transfer> *out, Failure *failure, int limit = 200);

    // At the receiver: the bottles on the member's card here (a card of the
    // member's own, made when there is none), the sender's row marked.
    Outcome receive(const Session &session, const QString &no, const QString &receiver);

    // What the centre finds half done across the chain: transfers received
    // at a branch and not marked at their sender ("received, not marked"),
    // and claimed but not received.
    struct Unfinished
    {
        QString no, fromBranch, toBranch;
        bool receivedHere = false; // the receiver has its lines
    };
    static bool unfinished(Db &centre, QList<Unfinished> *out, Failure *failure);

private:
    // The branches joined to the centre; the centre opened when it is not.
    bool chainBranches(QList<ChainBranches::Branch> *out, Failure *failure);
    bool readAtSender(const QString &no, Transfer *out, Failure *failure);
    bool claim(const Transfer &t, Failure *failure);
    bool markReceived(const Transfer &t, const QString &cardNo, const QString &receiver, const QDateTime &when,
                      QString *error);

    Db &m_db;
    Db &m_centre;
    const Clock &m_clock;
    const VenueParameters &m_params;
};

} // namespace sw
