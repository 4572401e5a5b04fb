#pragma once
#include "app/Session.h"
#include "db/Failure.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace sw {

class Clock;
class Db;

// The tamper-evident history of bottle lines: each movement appends one row
// per line it changed, in the movement's own transaction, holding who, which
// PC, when, and the line's values before and after. Rows are numbered
// without gaps and each carries a SHA-256 over its content and the previous
// row's hash, so a row changed or removed behind the desk's back breaks the
// chain where it happened. Off unless the venue's parameter "存酒履历" is 1.
class LineHistory
{
public:
    struct Row
    {
        qint64 seq = 0, lineId = 0;
        QString wineNo, kind, operatorName, pc, time, before, after, prevHash, hash;
    };

    struct Verification
    {
        bool ok = true;
        qint64 rows = 0;
        qint64 firstBad = 0; // the number of the first row changed or missing
        QString problem;
    };

    LineHistory(Db &db, const Clock &clock, const Session &session);

    bool active() const { return m_active; }

    // Call inside the movement's transaction, before it changes the lines.
    bool before(const QList<qint64> &lineIds, Failure *failure);
    // The same for every line of a card (a card cancelled whole).
    bool beforeCard(const QString &cardNo, Failure *failure);
    // After the movement: one row for each line given to before() whose
    // values changed, and for each new line (by wine number).
    bool record(const QString &kind, Failure *failure, const QStringList &newWineNos = {});
    // New lines made by a movement of other lines (a continued storage).
    bool recordNew(const QString &kind, const QStringList &newWineNos, Failure *failure);

    static QList<Row> ofLine(Db &db, qint64 lineId, Failure *failure = nullptr);
    static Verification verify(Db &db);
    static QString hashOf(const Row &row);

private:
    using Values = QHash<QString, QString>;
    bool read(const QString &where, const QVariant &key, QHash<qint64, Values> *into, Failure *failure);
    bool append(Row row, Failure *failure);

    Db &m_db;
    const Clock &m_clock;
    Session m_session;
    bool m_active;
    QList<qint64> m_ids;
    QHash<qint64, Values> m_before;
};

// The rows of one line's history, for the screen that shows them.
class LineHistoryReader
{
public:
    explicit LineHistoryReader(Db &db)
        : m_db(db)
    {
    }
    QList<LineHistory::Row> ofLine(qint64 lineId, Failure *failure) const
    {
        return LineHistory::ofLine(m_db, lineId, failure);
    }

private:
    Db &m_db;
};

} // namespace sw
