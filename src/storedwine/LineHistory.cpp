/*
 * Snapshots the watched columns of bottle lines before a movement, reads them again after it, and
 * appends the differences to a hash-linked log. One object keeps the line ids and snapshots
 * between before() or beforeCard() and record(), which must run after the movement's writes
 * because it compares with what the database holds then. New rows go through append(), which
 * numbers the row, links it to the previous hash and moves the head row on. verify() recomputes
 * that chain from the first row and compares its end with the head.
 */
#include "storedwine/LineHistory.h"

#include "base/Clock.h"
#include "db/Db.h"

#include <QCryptographicHash>
#include <QHostInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

#include <algorithm>

namespace sw {

namespace {

// What a movement can change on a line.
const QStringList kColumns = {QStringLiteral("SWM_No"),
                              QStringLiteral("FD_No"),
                              QStringLiteral("SW_FoodName"),
                              QStringLiteral("SW_OpenedFlag"),
                              QStringLiteral("SW_Quantity"),
                              QStringLiteral("SW_SpareQuantity"),
                              QStringLiteral("SW_EndDate"),
                              QStringLiteral("SW_Resumed"),
                              QStringLiteral("SW_ResumeQuantity"),
                              QStringLiteral("SW_ResumeContinueQuantity"),
                              QStringLiteral("SW_ResumeExchangeQuantity"),
                              QStringLiteral("SW_CanceledFlag"),
                              QStringLiteral("SW_TurnedStore")};

// Brings a column value to one text form, so that snapshots can be compared as strings. Null and
// empty text both come out empty, 2.50 and 2.5 both give "2.5", and surrounding blanks do not
// count as a change.
QString text(const QVariant &v)
{
    if (v.isNull())
        return {};
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    // Only the date part is kept, so a change in the time of day alone does not count as a change
    // of the line.
    case QMetaType::QDateTime:
        return v.toDateTime().date().toString(Qt::ISODate);
    case QMetaType::Double:
        return QString::number(v.toDouble());
    default:
        return v.toString().trimmed();
    }
}

// An object without members becomes an empty string, not "{}"; the row of a new line has such an
// empty "before".
QString json(const QJsonObject &o)
{
    return o.isEmpty() ? QString() : QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace

// The switch is taken from the session once, so snapshot and record() agree on it. While it is
// off, the recording steps return true without touching the database.
LineHistory::LineHistory(Db &db, const Clock &clock, const Session &session)
    : m_db(db)
    , m_clock(clock)
    , m_session(session)
    , m_active(session.lineHistory)
{
}

// Reads the lines matching one condition, keyed by SW_ID. The condition becomes part of the SQL
// text and has to use :k, to which the key is bound. Matching no line is a success that adds
// nothing to the result.
bool LineHistory::read(const QString &where, const QVariant &key, QHash<qint64, Values> *into, Failure *failure)
{
    QSqlQuery q;
    if (!m_db.openQuery(q,
                        QStringLiteral("Select SW_ID,SW_No,%1 From StoredWine Where %2")
                            .arg(kColumns.join(QLatin1Char(',')), where),
                        {{QStringLiteral("k"), key}})) {
        *failure = Failure::saveOf(m_db.lastFailure());
        return false;
    }
    while (q.next()) {
        Values v;
        v.insert(QStringLiteral("SW_No"), text(q.value(1)));
        // SW_ID and SW_No take result columns 0 and 1, so kColumns[i] is found at i + 2.
        for (int i = 0; i < kColumns.size(); ++i)
            v.insert(kColumns[i], text(q.value(i + 2)));
        into->insert(q.value(0).toLongLong(), v);
    }
    return true;
}

bool LineHistory::before(const QList<qint64> &lineIds, Failure *failure)
{
    if (!m_active)
        return true;
    for (qint64 id : lineIds) {
        // A line given twice keeps its first snapshot; reading it again after a change would
        // replace the old values and hide that change from record().
        if (m_ids.contains(id))
            continue;
        m_ids << id;
        if (!read(QStringLiteral("SW_ID=:k"), id, &m_before, failure))
            return false;
    }
    return true;
}

// Finds the lines by their card number, so it has to run while they still carry it. Lines already
// snapshotted keep their earlier values.
bool LineHistory::beforeCard(const QString &cardNo, Failure *failure)
{
    if (!m_active)
        return true;
    QHash<qint64, Values> lines;
    if (!read(QStringLiteral("SWM_No=:k"), cardNo, &lines, failure))
        return false;
    QList<qint64> ids = lines.keys();
    std::sort(ids.begin(), ids.end()); // rows in the order the lines were made
    for (qint64 id : std::as_const(ids))
        if (!m_ids.contains(id)) {
            m_ids << id;
            m_before.insert(id, lines.value(id));
        }
    return true;
}

// Compares each snapshotted line with its present values and stores only the columns that differ.
// A line going from 3 bottles to 2 gives before {"SW_Quantity":"3"} and after {"SW_Quantity":"2"}.
// When it returns false, rows appended earlier in the call stay in the open transaction, so the
// caller has to roll back.
bool LineHistory::record(const QString &kind, Failure *failure, const QStringList &newWineNos)
{
    if (!m_active)
        return true;
    for (qint64 id : std::as_const(m_ids)) {
        QHash<qint64, Values> now;
        if (!read(QStringLiteral("SW_ID=:k"), id, &now, failure))
            return false;
        const Values was = m_before.value(id);
        const Values is = now.value(id);
        QJsonObject before, after;
        for (const QString &c : kColumns)
            if (was.value(c) != is.value(c)) {
                before.insert(c, was.value(c));
                after.insert(c, is.value(c));
            }
        if (after.isEmpty())
            continue; // this movement left the line as it was
        Row r;
        r.lineId = id;
        // A line the movement deleted has no present values, so its wine number comes from the
        // snapshot.
        r.wineNo = is.value(QStringLiteral("SW_No"), was.value(QStringLiteral("SW_No")));
        r.kind = kind;
        r.before = json(before);
        r.after = json(after);
        if (!append(r, failure))
            return false;
    }
    // Cleared so that the next movement recorded through this object starts without the old
    // snapshots.
    m_ids.clear();
    m_before.clear();
    return recordNew(kind, newWineNos, failure);
}

// Reads the lines back by wine number, so they must already be inserted. Each line found gets a
// row listing its non-empty columns; a number that matches no line adds none.
bool LineHistory::recordNew(const QString &kind, const QStringList &newWineNos, Failure *failure)
{
    if (!m_active)
        return true;
    for (const QString &no : newWineNos) {
        QHash<qint64, Values> added;
        if (!read(QStringLiteral("SW_No=:k"), no, &added, failure))
            return false;
        for (auto it = added.cbegin(); it != added.cend(); ++it) {
            QJsonObject after;
            for (const QString &c : kColumns)
                if (!it->value(c).isEmpty())
                    after.insert(c, it->value(c));
            Row r;
            r.lineId = it.key();
            r.wineNo = no;
            r.kind = kind;
            r.after = json(after);
            if (!append(r, failure))
                return false;
        }
    }
    return true;
}

QString LineHistory::hashOf(const Row &r)
{
    const QStringList fields = {QString::number(r.seq),
                                QString::number(r.lineId),
                                r.wineNo,
                                r.kind,
                                r.operatorName,
                                r.pc,
                                r.time,
                                r.before,
                                r.after,
                                r.prevHash};
    return QString::fromLatin1(
        QCryptographicHash::hash(fields.join(QChar(0x1f)).toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool LineHistory::append(Row r, Failure *failure)
{
    // The head row is taken first: the movement holds it to its commit, so
    // appends of several PCs queue and the chain never forks.
    QSqlError e;
    int taken = m_db.execCount(QStringLiteral("Update StoredWineHistoryHead Set SWHH_Seq=SWHH_Seq+1 Where SWHH_ID=1"),
                               {}, &e);
    // No row updated means the head does not exist yet, so it is created at 1 for the first
    // history row.
    if (taken == 0)
        taken = m_db.exec(QStringLiteral("Insert Into StoredWineHistoryHead (SWHH_ID,SWHH_Seq,SWHH_Hash) Values "
                                         "(1,1,:h)"),
                          {{QStringLiteral("h"), QString()}}, &e)
            ? 1
            : -1;
    if (taken < 0) {
        *failure = Failure::saveOf(m_db.lastFailure());
        return false;
    }
    // Read after the increment, the head gives this row's own number but still the previous row's
    // hash. With the head at 7 and the hash of row 7, the new row becomes 8 and links to row 7.
    QSqlQuery q;
    if (const Lookup head
        = m_db.openRow(q, QStringLiteral("Select SWHH_Seq,SWHH_Hash From StoredWineHistoryHead Where SWHH_ID=1"));
        head != Lookup::Found) {
        *failure = head == Lookup::Failed ? Failure::saveOf(m_db.lastFailure())
                                          : Failure::notFound(QStringLiteral("历史链的起点不存在"));
        return false;
    }
    r.seq = q.value(0).toLongLong();
    r.prevHash = q.value(1).toString().trimmed();
    // Releases the finished select before the writes that follow.
    q = QSqlQuery();
    r.operatorName = m_session.operatorName;
    r.pc = QHostInfo::localHostName();
    r.time = m_clock.now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    // Computed last, since it covers the number, link, operator, PC and time set above.
    r.hash = hashOf(r);
    if (!m_db.insertRow(QStringLiteral("StoredWineHistory"),
                        {{QStringLiteral("SWH_Seq"), r.seq},
                         {QStringLiteral("SW_ID"), r.lineId},
                         {QStringLiteral("SW_No"), r.wineNo},
                         {QStringLiteral("SWH_Kind"), r.kind},
                         {QStringLiteral("SWH_Operator"), r.operatorName},
                         {QStringLiteral("SWH_PC"), r.pc},
                         {QStringLiteral("SWH_Time"), r.time},
                         {QStringLiteral("SWH_Before"), r.before},
                         {QStringLiteral("SWH_After"), r.after},
                         {QStringLiteral("SWH_PrevHash"), r.prevHash},
                         {QStringLiteral("SWH_Hash"), r.hash}},
                        &e)
        || !m_db.exec(QStringLiteral("Update StoredWineHistoryHead Set SWHH_Hash=:h Where SWHH_ID=1"),
                      {{QStringLiteral("h"), r.hash}}, &e)) {
        *failure = Failure::saveOf(m_db.lastFailure());
        return false;
    }
    return true;
}

namespace {

// Reads by position, so the order here must stay that of kRowColumns.
LineHistory::Row rowOf(const QSqlQuery &q)
{
    LineHistory::Row r;
    r.seq = q.value(0).toLongLong();
    r.lineId = q.value(1).toLongLong();
    r.wineNo = q.value(2).toString().trimmed();
    r.kind = q.value(3).toString().trimmed();
    r.operatorName = q.value(4).toString().trimmed();
    r.pc = q.value(5).toString().trimmed();
    r.time = q.value(6).toString().trimmed();
    r.before = q.value(7).toString();
    r.after = q.value(8).toString();
    r.prevHash = q.value(9).toString().trimmed();
    r.hash = q.value(10).toString().trimmed();
    return r;
}

const char kRowColumns[] = "SWH_Seq,SW_ID,SW_No,SWH_Kind,SWH_Operator,SWH_PC,SWH_Time,SWH_Before,SWH_After,"
                           "SWH_PrevHash,SWH_Hash";

} // namespace

// An empty list can mean no history or a failed read; only the optional failure tells them apart.
QList<LineHistory::Row> LineHistory::ofLine(Db &db, qint64 lineId, Failure *failure)
{
    QList<Row> rows;
    QSqlQuery q;
    if (!db.openQuery(q,
                      QStringLiteral("Select %1 From StoredWineHistory Where SW_ID=:id Order By SWH_Seq")
                          .arg(QLatin1String(kRowColumns)),
                      {{QStringLiteral("id"), lineId}})) {
        if (failure)
            *failure = Failure::readOf(QStringLiteral("存酒履历"), db.lastFailure());
        return rows;
    }
    while (q.next())
        rows << rowOf(q);
    return rows;
}

// Walks all rows in number order and stops at the first break. A failed read of the rows gives ok
// = false with firstBad still 0.
LineHistory::Verification LineHistory::verify(Db &db)
{
    Verification v;
    QSqlQuery q;
    if (!db.openQuery(
            q, QStringLiteral("Select %1 From StoredWineHistory Order By SWH_Seq").arg(QLatin1String(kRowColumns)))) {
        v.ok = false;
        v.problem = db.lastError(q).text();
        return v;
    }
    QString prev;
    qint64 expected = 1;
    const auto fail = [&v](qint64 seq, const QString &why) {
        v.ok = false;
        v.firstBad = seq;
        v.problem = why;
        return v;
    };
    while (q.next()) {
        const Row r = rowOf(q);
        ++v.rows;
        // With rows 1, 2 and 4 stored, row 4 arrives when 3 is expected, and 3 is reported
        // missing.
        if (r.seq != expected)
            return fail(expected, QStringLiteral("第%1条履历缺失").arg(expected));
        // Catches a row whose content and hash were both rewritten: it passes its own hash check,
        // but the next row still holds the old hash.
        if (r.prevHash != prev) {
            const qint64 changed = qMax<qint64>(r.seq - 1, 1); // the row this one links back to
            return fail(changed, QStringLiteral("第%1条履历被改动(与下一条的链接不符)").arg(changed));
        }
        // Catches content that was edited while the stored hash stayed as it was.
        if (hashOf(r) != r.hash)
            return fail(r.seq, QStringLiteral("第%1条履历被改动").arg(r.seq));
        prev = r.hash;
        ++expected;
    }
    q = QSqlQuery();
    // Rows removed from the end leave the head ahead of the last row.
    if (db.openQuery(q, QStringLiteral("Select SWHH_Seq,SWHH_Hash From StoredWineHistoryHead Where SWHH_ID=1"))
        && q.next()) {
        const qint64 head = q.value(0).toLongLong();
        // After the loop, expected - 1 is the last row's number. With the head at 10 and the last
        // row at 8, row 9 is the first one missing.
        if (head != expected - 1)
            return fail(expected, QStringLiteral("第%1条起的履历缺失").arg(expected));
        // The last row has no successor to expose a rewritten hash, so the head's copy does that.
        if (q.value(1).toString().trimmed() != prev)
            return fail(expected - 1, QStringLiteral("第%1条履历被改动").arg(expected - 1));
    } else if (v.rows > 0) {
        return fail(1, QStringLiteral("履历的链头缺失"));
    }
    return v;
}

} // namespace sw
