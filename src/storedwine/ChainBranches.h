#pragma once
#include "app/VenueParameters.h"
#include "base/CodecKeys.h"
#include "db/Failure.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace sw {

class Db;

// The branches of a chain as the member centre sees them (PostgreSQL): each
// branch's venue database is a foreign server of the centre, its
// stored-wine tables imported into a schema of its own, and one view gives
// every line still held at any branch with the branch's number and name.
// Nothing is copied: a read goes to the branch.
class ChainBranches
{
public:
    struct Branch
    {
        QString no; // letters and digits, up to 10
        QString name;
        QString host;
        int port = 5432;
        QString catalog;
        QString schema = QStringLiteral("public");
        QString user = QStringLiteral("postgres");
        QString passwordCipher; // as the suite keeps database passwords; empty: none
    };
    struct HeldLine
    {
        QString branchNo, branchName;
        QString cardNo, foodNo, drink;
        bool opened = false;
        int bottles = 0;
        double remainder = 0;
        QDate endDate;
    };
    struct Held
    {
        QList<HeldLine> lines;
        QStringList unreachable; // "分店N暂时无法连接", one per branch not answering
    };

    ChainBranches(Db &centre, CodecKeys keys)
        : m_db(centre)
        , m_keys(std::move(keys))
    {
    }

    // The centre is PostgreSQL and connected: only then is there a chain to read.
    bool reachable() const;

    // What is wrong with a branch's settings; empty when it may be added.
    static QString problem(const Branch &b);

    bool add(const Branch &b, Failure *failure);
    bool remove(const QString &no, Failure *failure);
    bool list(QList<Branch> *out, Failure *failure);

    // The member's lines held at every branch, each branch asked on its
    // own so that one not answering is named and the others still shown.
    // A branch that did not answer is named without being asked again
    // for a while: the bar swipes card after card, and each would wait out
    // the connect time-out.
    Held heldFor(const QString &vipId, const QString &exceptBranch = {});
    void setRetryAfter(int ms) { m_retryAfterMs = ms; }
    // What a branch's bar shows of a guest's card: the member's bottles at
    // the other branches where the venue keeps its members at the centre,
    // else nothing.
    Held heldElsewhere(const VenueParameters &venue, const QString &vipId);

    static QString serverName(const QString &no);
    static QString schemaName(const QString &no);

private:
    bool lockChain(Failure *failure);
    bool ensureRegistry(Failure *failure);
    bool rebuildView(const QList<Branch> &branches, Failure *failure);

    Db &m_db;
    CodecKeys m_keys;
    int m_retryAfterMs = 30000;
    QHash<QString, QDeadlineTimer> m_quiet; // branch -> when to ask it again
};

} // namespace sw
