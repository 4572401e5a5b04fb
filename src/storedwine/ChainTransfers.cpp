/*
 * Moves a member's stored bottles from one branch's database to another's. send and cancel work on
 * the sending branch's own database, each in one transaction; receive reads the sender's rows
 * through the centre's foreign tables and enters the bottles as new lines at home. No transaction
 * spans the two databases, so the state on the sender's row orders the steps: Sent, Receiving once
 * claimed, then Received, or Cancelled from Sent. receive claims first, commits at home second and
 * marks the sender last, so an attempt that stopped halfway can be repeated. unfinished lists the
 * transfers left claimed.
 */
#include "storedwine/ChainTransfers.h"

#include "app/Serials.h"
#include "db/Db.h"
#include "db/EngineStatements.h"
#include "storedwine/ChainBranches.h"
#include "storedwine/LineHistory.h"
#include "storedwine/StoredWineRules.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace sw {
namespace {

const QString kTransferReadWhat = QStringLiteral("调拨单");

// A schema name cannot be a bound value, so it is spliced into the statement text. The quotes keep
// the case schemaName gives it, which PostgreSQL would otherwise fold to lower case.
QString quotedSchema(const QString &branchNo)
{
    // The branch number was checked to be letters and digits.
    return QLatin1Char('"') + ChainBranches::schemaName(branchNo) + QLatin1Char('"');
}

// The centre's statements name the branches' foreign tables, which only
// PostgreSQL has: they run beside the catalogue, on the centre's own link.
bool centreExec(Db &centre, const QString &sql, const QVariantMap &values, int *changed, QString *error)
{
    QSqlQuery q(centre.handle());
    if (!openEngineQuery(centre, q, sql, values, error))
        return false;
    // True from this function means the statement ran, not that it changed a row. claim asks for
    // the count because zero rows has a meaning there; markReceived passes null.
    if (changed)
        *changed = q.numRowsAffected();
    return true;
}

Failure centreFailure(Db &centre, const QString &what, const QString &error)
{
    // A branch that cannot be reached fails the statement while the centre's own link stays open,
    // so isOpen alone is not enough. PostgreSQL then reports that it could not connect to the
    // server, and the word is looked for in any case.
    const bool lost = !centre.isOpen() || error.contains(QLatin1String("connect"), Qt::CaseInsensitive);
    return Failure::readOf(what, {error, lost, false});
}

// Serves StoredWine and StoreWineTransferLine rows alike, at home or through the centre, so each
// select that feeds it must name these seven columns. Qt finds a column by name regardless of
// case, which matters because PostgreSQL returns unquoted names in lower case. The values are
// handed over by position and must stay in the order of Line's fields.
ChainTransfers::Line lineOf(const QSqlQuery &q)
{
    return {q.value(QStringLiteral("SW_ID")).toLongLong(),
            q.value(QStringLiteral("FD_No")).toString().trimmed(),
            q.value(QStringLiteral("SW_FoodName")).toString().trimmed(),
            q.value(QStringLiteral("SW_OpenedFlag")).toInt() != 0,
            q.value(QStringLiteral("SW_Quantity")).toInt(),
            q.value(QStringLiteral("SW_SpareQuantity")).toDouble(),
            q.value(QStringLiteral("SW_EndDate")).toDate()};
}

// Shared by cancel, sent and readAtSender, and read back by name in transferOf: a column that one
// of the two places gains must be added to the other.
const char *const kTransferColumns = "SWX_No,SWX_FromBranch,SWX_ToBranch,SWX_ToBranchName,SWM_No,SWM_VIPID,"
                                     "SWM_VIPCardNo,SWX_GuestName,SWX_TelNo,SWX_State,SWX_SendClerk,SWX_SendTime,"
                                     "SWX_ReceiveClerk,SWX_ReceiveTime,SWX_ReceivedCardNo";

// Fills the head of a transfer and leaves its lines empty; cancel and readAtSender add them from a
// second select. A column still NULL, such as the receiving clerk before anything is received,
// comes out as an empty string, and a NULL time as an invalid one.
ChainTransfers::Transfer transferOf(const QSqlQuery &q)
{
    auto text = [&](const char *name) { return q.value(QLatin1String(name)).toString().trimmed(); };
    ChainTransfers::Transfer t;
    t.no = text("SWX_No");
    t.fromBranch = text("SWX_FromBranch");
    t.toBranch = text("SWX_ToBranch");
    t.toBranchName = text("SWX_ToBranchName");
    t.cardNo = text("SWM_No");
    t.vipId = text("SWM_VIPID");
    t.vipCardNo = text("SWM_VIPCardNo");
    t.guestName = text("SWX_GuestName");
    t.telNo = text("SWX_TelNo");
    t.state = q.value(QStringLiteral("SWX_State")).toInt();
    t.sendClerk = text("SWX_SendClerk");
    t.sendTime = q.value(QStringLiteral("SWX_SendTime")).toDateTime();
    t.receiveClerk = text("SWX_ReceiveClerk");
    t.receiveTime = q.value(QStringLiteral("SWX_ReceiveTime")).toDateTime();
    t.receivedCardNo = text("SWX_ReceivedCardNo");
    return t;
}

// Says why a transfer can no longer be cancelled or received. Sent is no obstacle and gives an
// empty string, so a caller refusing a transfer it last read as Sent has to pass the state it must
// have reached since, as cancel does.
QString stateProblem(const QString &no, int state)
{
    switch (state) {
    case ChainTransfers::Receiving:
        return QStringLiteral("调拨单%1正在分店接收").arg(no);
    case ChainTransfers::Received:
        return QStringLiteral("调拨单%1已被接收").arg(no);
    case ChainTransfers::Cancelled:
        return QStringLiteral("调拨单%1已在调出分店撤销").arg(no);
    default:
        return {};
    }
}

} // namespace

QString ChainTransfers::Transfer::stateText(int state)
{
    switch (state) {
    case Sent:
        return QStringLiteral("已调出");
    case Receiving:
        return QStringLiteral("接收中");
    case Received:
        return QStringLiteral("已接收");
    case Cancelled:
        return QStringLiteral("已撤销");
    default:
        return QString::number(state);
    }
}

// Takes the sending branch out of a transfer number, and so decides whose schema is read:
// "A1-000042" gives "A1", while "A1-", "A 1-42" and "000042" give an empty string. The strict
// pattern also keeps typed text other than letters and digits out of the schema name built from
// the result.
QString ChainTransfers::senderOf(const QString &no)
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9A-Za-z]{1,10})-[0-9]{1,9}$"));
    const QRegularExpressionMatch m = pattern.match(no.trimmed());
    return m.hasMatch() ? m.captured(1) : QString();
}

// send stores this text in SW_ResumeNote and cancel finds the lines again by comparing with it. If
// the wording changes, transfers sent under the old wording can no longer be cancelled.
QString ChainTransfers::sentNote(const QString &toBranch, const QString &no)
{
    return QStringLiteral("调出至%1分店 调拨单号%2").arg(toBranch, no);
}

// The checks, the number and the time come first, and the transaction is opened after them. An
// early return after that leaves it uncommitted, so one line that cannot go stops the whole
// transfer. out.transfer may be partly filled on failure; ok alone tells whether anything was
// sent.
ChainTransfers::Outcome ChainTransfers::send(const SendRequest &r)
{
    Outcome out;
    const QString own = m_params.branchNo.trimmed();
    if (own.isEmpty()) {
        out.failure = Failure::rule(QStringLiteral("本店没有分店编号,不能调拨"));
        return out;
    }
    // Branch numbers are compared without regard to case throughout, so "a1" is this branch when
    // its own number is "A1".
    if (r.toBranch.isEmpty() || r.toBranch.compare(own, Qt::CaseInsensitive) == 0) {
        out.failure = Failure::rule(QStringLiteral("请选择调入的分店!"));
        return out;
    }
    if (r.lineIds.isEmpty()) {
        out.failure = Failure::rule(QStringLiteral("请选择要调出的存酒!"));
        return out;
    }
    QSqlQuery card;
    if (const Lookup found = m_db.openRow(card,
                                          QStringLiteral("Select SWM_GuestName,SWM_TelNo,SWM_VIPID,SWM_VIPCardNo From "
                                                         "StoredWineMain Where SWM_No=:no"),
                                          {{QStringLiteral("no"), r.cardNo}});
        found != Lookup::Found) {
        out.failure = found == Lookup::Failed ? Failure::readOf(QStringLiteral("登记卡"), m_db.lastFailure())
                                              : Failure::notFound(QStringLiteral("登记卡不存在!"));
        return out;
    }
    Transfer &t = out.transfer;
    t.fromBranch = own;
    t.toBranch = r.toBranch;
    t.toBranchName = r.toBranchName;
    t.cardNo = r.cardNo;
    t.guestName = card.value(QStringLiteral("SWM_GuestName")).toString().trimmed();
    t.telNo = card.value(QStringLiteral("SWM_TelNo")).toString().trimmed();
    t.vipId = card.value(QStringLiteral("SWM_VIPID")).toString().trimmed();
    t.vipCardNo = card.value(QStringLiteral("SWM_VIPCardNo")).toString().trimmed();
    // The values needed are copied by now; finishing the query frees its cursor before further
    // statements run.
    card.finish();
    // The receiving branch puts the bottles on the member's card there.
    if (t.vipId.isEmpty()) {
        out.failure = Failure::rule(kMembersOnly);
        return out;
    }
    // Drawn before the transaction below is opened, so the counter is no part of what that
    // transaction commits or undoes. Zero or less means no number was had, and the reason is
    // already in out.failure.
    const qint64 serial = NextSerial(m_db, QStringLiteral("STOREWINE_TRANSFER"), &out.failure);
    if (serial <= 0)
        return out;
    // Branch A1 with serial 42 gives "A1-000042". The branch in front keeps numbers counted
    // separately at each branch apart, and lets the receiver find the sender through senderOf. Six
    // is a minimum width: serial 1234567 gives "A1-1234567", and senderOf reads up to nine digits.
    t.no = QStringLiteral("%1-%2").arg(own).arg(serial, 6, 10, QLatin1Char('0'));
    t.sendClerk = r.clerkName.isEmpty() ? r.session.operatorName : r.clerkName;
    QSqlError e;
    // Read once and used for each line's SW_ResumeTime as well as the transfer's SWX_SendTime, so
    // the two agree.
    t.sendTime = m_db.serverNow(&e);
    if (!t.sendTime.isValid()) {
        out.failure = Failure::saveOf(m_db.lastFailure());
        return out;
    }
    const QString note = sentNote(t.toBranch, t.no);

    Db::Transaction tx(m_db);
    if (!tx.begun(&out.failure))
        return out;
    // before is called ahead of the first update and record after the last one, within the same
    // transaction; cancel keeps the same order. Moving before below the loop would hand it lines
    // already marked as given back.
    LineHistory history(m_db, m_clock, r.session);
    if (!history.before(r.lineIds, &out.failure))
        return out;
    for (const qint64 id : r.lineIds) {
        QSqlQuery q;
        // The card number is part of the condition, so an id from another card is refused like a
        // line already taken. An id listed twice is refused too: with 7 and 7, the first pass sets
        // SW_Resumed=1 and the second finds no row, which ends the send.
        const Lookup held = m_db.openRow(
            q,
            QStringLiteral("Select SW_ID,FD_No,SW_FoodName,SW_OpenedFlag,SW_Quantity,SW_SpareQuantity,SW_EndDate From "
                           "StoredWine Where SW_ID=:id And SWM_No=:card And SW_Resumed=0 And SW_TurnedStore=0 And "
                           "SW_CanceledFlag=0"),
            {{QStringLiteral("id"), id}, {QStringLiteral("card"), r.cardNo}});
        if (held == Lookup::Failed) {
            out.failure = Failure::saveOf(m_db.lastFailure());
            return out;
        }
        if (held == Lookup::NotFound) {
            out.failure = Failure::rule(QStringLiteral("存酒已取过或不在这张登记卡上,不能调出!"));
            return out;
        }
        const Line line = lineOf(q);
        q.finish();
        // Another PC may have given the line back since it was read.
        const int changed = m_db.execCount(
            QStringLiteral("Update StoredWine Set SW_Resumed=1,SW_ResumeDate=:day,SW_ResumeTime=:now,"
                           "SW_ResumeClerk=:clerk,SW_ResumeFlag=0,SW_ResumePrintSetNo=:bar,SW_ResumeNote=:note "
                           "Where SW_ID=:id And SW_Resumed=0"),
            {{QStringLiteral("day"), Day(r.session.businessDate)},
             {QStringLiteral("now"), t.sendTime},
             {QStringLiteral("clerk"), t.sendClerk},
             {QStringLiteral("bar"), r.session.barNo},
             {QStringLiteral("note"), note},
             {QStringLiteral("id"), id}},
            &e);
        // A negative count is a failed statement. Zero means the line was given back after the
        // select above, and the user is told which drink it was.
        if (changed <= 0) {
            out.failure = changed < 0 ? Failure::saveOf(m_db.lastFailure())
                                      : Failure::rule(QStringLiteral("存酒:%1 已取过!").arg(line.drink));
            return out;
        }
        // The line is copied as it was just before it left. The receiver reads this copy and not
        // the sender's StoredWine, and cancel takes from it the ids to put back.
        if (!m_db.insertRow(QStringLiteral("StoreWineTransferLine"),
                            {{QStringLiteral("SWX_No"), t.no},
                             {QStringLiteral("SW_ID"), line.id},
                             {QStringLiteral("FD_No"), line.foodNo},
                             {QStringLiteral("SW_FoodName"), line.drink},
                             {QStringLiteral("SW_OpenedFlag"), line.opened ? 1 : 0},
                             {QStringLiteral("SW_Quantity"), line.bottles},
                             {QStringLiteral("SW_SpareQuantity"), line.remainder},
                             {QStringLiteral("SW_EndDate"), line.endDate.toString(Qt::ISODate)}},
                            &e)) {
            out.failure = Failure::saveOf(m_db.lastFailure());
            return out;
        }
        t.lines << line;
    }
    // Sent is the one state from which both a claim and a cancel can proceed.
    if (!m_db.insertRow(QStringLiteral("StoreWineTransfer"),
                        {{QStringLiteral("SWX_No"), t.no},
                         {QStringLiteral("SWX_FromBranch"), t.fromBranch},
                         {QStringLiteral("SWX_ToBranch"), t.toBranch},
                         {QStringLiteral("SWX_ToBranchName"), t.toBranchName},
                         {QStringLiteral("SWM_No"), t.cardNo},
                         {QStringLiteral("SWM_VIPID"), t.vipId},
                         {QStringLiteral("SWM_VIPCardNo"), t.vipCardNo},
                         {QStringLiteral("SWX_GuestName"), t.guestName},
                         {QStringLiteral("SWX_TelNo"), t.telNo},
                         {QStringLiteral("SWX_State"), int(Sent)},
                         {QStringLiteral("SWX_SendClerk"), t.sendClerk},
                         {QStringLiteral("SWX_SendTime"), t.sendTime}},
                        &e)) {
        out.failure = Failure::saveOf(m_db.lastFailure());
        return out;
    }
    if (!history.record(QStringLiteral("调出"), &out.failure) || !tx.commit(&out.failure))
        return out;
    out.ok = true;
    return out;
}

// Takes back a transfer sent from this branch, as long as nobody has claimed it. The state is
// changed before the lines, in the same transaction: if a line cannot be put back, the early
// return leaves the change to Cancelled uncommitted as well.
ChainTransfers::Outcome ChainTransfers::cancel(const Session &session, const QString &no)
{
    Outcome out;
    QSqlError e;
    const QDateTime now = m_db.serverNow(&e);
    if (!now.isValid()) {
        out.failure = Failure::saveOf(m_db.lastFailure());
        return out;
    }
    Db::Transaction tx(m_db);
    if (!tx.begun(&out.failure))
        return out;
    QSqlQuery q;
    const Lookup found
        = m_db.openRow(q, QStringLiteral("Select %1 From StoreWineTransfer Where SWX_No=:no").arg(kTransferColumns),
                       {{QStringLiteral("no"), no.trimmed()}});
    if (found != Lookup::Found) {
        out.failure = found == Lookup::Failed ? Failure::readOf(kTransferReadWhat, m_db.lastFailure())
                                              : Failure::notFound(QStringLiteral("本店没有调拨单%1").arg(no));
        return out;
    }
    Transfer &t = out.transfer;
    t = transferOf(q);
    q.finish();
    // The receiving branch claims the row before it writes a bottle: once
    // it has, only the receive may finish the transfer.
    const int changed = m_db.execCount(
        QStringLiteral("Update StoreWineTransfer Set SWX_State=:cancelled,SWX_CancelClerk=:clerk,SWX_CancelTime=:now "
                       "Where SWX_No=:no And SWX_State=:sent"),
        {{QStringLiteral("cancelled"), int(Cancelled)},
         {QStringLiteral("clerk"), session.operatorName},
         {QStringLiteral("now"), now},
         {QStringLiteral("no"), t.no},
         {QStringLiteral("sent"), int(Sent)}},
        &e);
    // If the row was read as Sent and yet no row matched, the receiver claimed it in between, so
    // the message is built for Receiving. Otherwise the state read above is itself the reason.
    if (changed <= 0) {
        out.failure = changed < 0
            ? Failure::saveOf(m_db.lastFailure())
            : Failure::rule(stateProblem(t.no, t.state == Sent ? Receiving : t.state) + QStringLiteral(",不能撤销"));
        return out;
    }
    QList<qint64> ids;
    if (!m_db.openQuery(q,
                        QStringLiteral("Select SW_ID,FD_No,SW_FoodName,SW_OpenedFlag,SW_Quantity,SW_SpareQuantity,"
                                       "SW_EndDate From StoreWineTransferLine Where SWX_No=:no Order By SW_ID"),
                        {{QStringLiteral("no"), t.no}})) {
        out.failure = Failure::saveOf(m_db.lastFailure());
        return out;
    }
    while (q.next()) {
        t.lines << lineOf(q);
        ids << t.lines.last().id;
    }
    q.finish();
    LineHistory history(m_db, m_clock, session);
    if (!history.before(ids, &out.failure))
        return out;
    const QString note = sentNote(t.toBranch, t.no);
    for (const qint64 id : std::as_const(ids)) {
        // Sending changed nothing but the resume columns, so clearing them puts the bottles back
        // on the card. The note must still be this transfer's: a line that has since been given
        // back for another reason matches no row, and the whole cancel is refused.
        const int back = m_db.execCount(
            QStringLiteral("Update StoredWine Set SW_Resumed=0,SW_ResumeDate=NULL,SW_ResumeTime=NULL,"
                           "SW_ResumeClerk=NULL,SW_ResumePrintSetNo=NULL,SW_ResumeNote=NULL Where SW_ID=:id And "
                           "SW_Resumed=1 And SW_ResumeNote=:note"),
            {{QStringLiteral("id"), id}, {QStringLiteral("note"), note}}, &e);
        if (back <= 0) {
            out.failure = back < 0 ? Failure::saveOf(m_db.lastFailure())
                                   : Failure::rule(QStringLiteral("调出的存酒已被改动,不能撤销"));
            return out;
        }
    }
    if (!history.record(QStringLiteral("撤销调出"), &out.failure) || !tx.commit(&out.failure))
        return out;
    // Set after the commit, so that a failed cancel hands back the state as it was read.
    t.state = Cancelled;
    out.ok = true;
    return out;
}

// Lists what send would accept from this card: the three flag conditions are the same as in send's
// own select, and the two should change together. An empty vipId is not a failure here, but send
// refuses such a card. A failed read leaves the list empty.
bool ChainTransfers::cardLines(const QString &cardNo, QList<Line> *out, QString *vipId, Failure *failure)
{
    out->clear();
    QString vip;
    const Lookup card = m_db.lookup(&vip, QStringLiteral("Select SWM_VIPID From StoredWineMain Where SWM_No=:no"),
                                    {{QStringLiteral("no"), cardNo}});
    if (card != Lookup::Found) {
        *failure = card == Lookup::Failed ? Failure::readOf(QStringLiteral("登记卡"), m_db.lastFailure())
                                          : Failure::notFound(QStringLiteral("登记卡不存在!"));
        return false;
    }
    *vipId = vip.trimmed();
    QSqlQuery q;
    if (!m_db.openQuery(q,
                        QStringLiteral("Select SW_ID,FD_No,SW_FoodName,SW_OpenedFlag,SW_Quantity,SW_SpareQuantity,"
                                       "SW_EndDate From StoredWine Where SWM_No=:no And SW_Resumed=0 And "
                                       "SW_TurnedStore=0 And SW_CanceledFlag=0 Order By SW_ID"),
                        {{QStringLiteral("no"), cardNo}})) {
        *failure = Failure::readOf(QStringLiteral("存酒"), m_db.lastFailure());
        return false;
    }
    while (q.next())
        *out << lineOf(q);
    return true;
}

// Gives the heads without their lines. SWX_No as the second sort key keeps the order fixed among
// transfers with the same send time.
bool ChainTransfers::sent(QList<Transfer> *out, Failure *failure, int limit)
{
    out->clear();
    QSqlQuery q;
    // The newest, from the send time's index: the list costs its page, not
    // every transfer the branch ever sent.
    if (!m_db.openQuery(q,
                        m_db.dialect().firstRows(
                            QStringLiteral("Select %1 From StoreWineTransfer Order By SWX_SendTime Desc, SWX_No Desc")
                                .arg(kTransferColumns),
                            limit))) {
        *failure = Failure::readOf(kTransferReadWhat, m_db.lastFailure());
        return false;
    }
    while (q.next())
        *out << transferOf(q);
    return true;
}

bool ChainTransfers::chainBranches(QList<ChainBranches::Branch> *out, Failure *failure)
{
    // The centre is opened here if it is not open yet, but only when it is PostgreSQL. Another
    // engine and a dead link both end in the same LinkLost failure; a caller that must tell them
    // apart checks the engine first, as destinations does.
    if (m_centre.settings().engine != Engine::Postgres || (!m_centre.isOpen() && !m_centre.open())) {
        *failure = {Failure::Kind::LinkLost, QStringLiteral("会员中心暂时无法连接"), {}};
        return false;
    }
    return ChainBranches(m_centre, CodecKeys()).list(out, failure);
}

bool ChainTransfers::destinations(QList<ChainBranches::Branch> *out, Failure *failure)
{
    out->clear();
    if (m_centre.settings().engine != Engine::Postgres)
        return true; // a chain's centre is PostgreSQL; elsewhere there is none to send to
    if (!chainBranches(out, failure))
        return false;
    const QString own = m_params.branchNo.trimmed();
    // send refuses this branch as a destination, so it is not offered.
    out->removeIf([&](const ChainBranches::Branch &b) { return b.no.compare(own, Qt::CaseInsensitive) == 0; });
    return true;
}

// Needs a number that senderOf accepts, since the schema comes from its prefix. It does not check
// whom the transfer is for; receive does that. If the second select fails, the head is already in
// out without its lines.
bool ChainTransfers::readAtSender(const QString &no, Transfer *out, Failure *failure)
{
    const QString from = senderOf(no);
    const QString what = QStringLiteral("分店%1的调拨单").arg(from);
    const QVariantMap key{{QStringLiteral("no"), no}};
    QSqlQuery q(m_centre.handle());
    QString error;
    if (!openEngineQuery(m_centre, q,
                         QStringLiteral("SELECT %1 FROM %2.storewinetransfer WHERE SWX_No=:no")
                             .arg(kTransferColumns, quotedSchema(from)),
                         key, &error)) {
        *failure = centreFailure(m_centre, what, error);
        return false;
    }
    if (!q.next()) {
        *failure = Failure::notFound(QStringLiteral("分店%1没有调拨单%2").arg(from, no));
        return false;
    }
    *out = transferOf(q);
    q.finish();
    if (!openEngineQuery(m_centre, q,
                         QStringLiteral("SELECT SW_ID,FD_No,SW_FoodName,SW_OpenedFlag,SW_Quantity,SW_SpareQuantity,"
                                        "SW_EndDate FROM %1.storewinetransferline WHERE SWX_No=:no ORDER BY SW_ID")
                             .arg(quotedSchema(from)),
                         key, &error)) {
        *failure = centreFailure(m_centre, what, error);
        return false;
    }
    while (q.next())
        out->lines << lineOf(q);
    return true;
}

// Moves the sender's row to Receiving, after which cancel no longer matches it. This statement
// runs on the centre's link and is not undone if the receiver's own transaction later fails.
bool ChainTransfers::claim(const Transfer &t, Failure *failure)
{
    int changed = 0;
    QString error;
    // Receiving is accepted as well as Sent: a receive that claimed and then failed before its
    // commit leaves that state, and the next attempt must get past it. Two PCs of the same branch
    // can therefore both claim; the insert into StoreWineTransferIn decides between them.
    if (!centreExec(m_centre,
                    QStringLiteral("UPDATE %1.storewinetransfer SET SWX_State=:receiving WHERE SWX_No=:no AND "
                                   "SWX_ToBranch=:to AND SWX_State IN (:sent,:receiving)")
                        .arg(quotedSchema(t.fromBranch)),
                    {{QStringLiteral("receiving"), int(Receiving)},
                     {QStringLiteral("sent"), int(Sent)},
                     {QStringLiteral("no"), t.no},
                     {QStringLiteral("to"), t.toBranch}},
                    &changed, &error)) {
        *failure = centreFailure(m_centre, QStringLiteral("分店%1的调拨单").arg(t.fromBranch), error);
        return false;
    }
    // The row is read again so that the message names the state it has now. If that read fails,
    // its own failure is the one reported.
    if (changed == 0) {
        // Cancelled at the sender since it was read.
        Transfer now;
        if (!readAtSender(t.no, &now, failure))
            return false;
        *failure = Failure::rule(stateProblem(t.no, now.state));
        return false;
    }
    return true;
}

// Last step of a receive, run once the bottles are committed at home. The condition on Receiving
// lets it finish a claimed transfer and nothing else. Callers turn a failure into a warning,
// because by then the bottles are in.
bool ChainTransfers::markReceived(const Transfer &t, const QString &cardNo, const QString &receiver,
                                  const QDateTime &when, QString *error)
{
    return centreExec(m_centre,
                      QStringLiteral("UPDATE %1.storewinetransfer SET SWX_State=:received,SWX_ReceiveClerk=:clerk,"
                                     "SWX_ReceiveTime=:when,SWX_ReceivedCardNo=:card WHERE SWX_No=:no AND "
                                     "SWX_State=:receiving")
                          .arg(quotedSchema(t.fromBranch)),
                      {{QStringLiteral("received"), int(Received)},
                       {QStringLiteral("receiving"), int(Receiving)},
                       {QStringLiteral("clerk"), receiver},
                       {QStringLiteral("when"), when},
                       {QStringLiteral("card"), cardNo},
                       {QStringLiteral("no"), t.no}},
                      nullptr, error);
}

// What a failure leaves behind depends on where it falls. Before claim, the sender's row is
// unchanged. Between claim and the commit, the row stays Receiving and the same number can be
// entered again. After the commit, entering it again finds the number in StoreWineTransferIn,
// writes no bottles and only completes the sender's mark.
ChainTransfers::Outcome ChainTransfers::receive(const Session &session, const QString &typed, const QString &receiver)
{
    Outcome out;
    const QString no = typed.trimmed();
    const QString own = m_params.branchNo.trimmed();
    const QString from = senderOf(no);
    if (own.isEmpty()) {
        out.failure = Failure::rule(QStringLiteral("本店没有分店编号,不能接收调拨"));
        return out;
    }
    if (from.isEmpty()) {
        out.failure = Failure::rule(QStringLiteral("调拨单号无效: %1").arg(no));
        return out;
    }
    if (from.compare(own, Qt::CaseInsensitive) == 0) {
        out.failure = Failure::rule(QStringLiteral("调拨单%1是本店调出的").arg(no));
        return out;
    }
    QList<ChainBranches::Branch> branches;
    if (!chainBranches(&branches, &out.failure))
        return out;
    // A branch's tables can be read only while it belongs to the chain, so an unknown prefix is
    // named here instead of failing later on a schema that does not exist.
    if (std::none_of(branches.cbegin(), branches.cend(),
                     [&](const ChainBranches::Branch &b) { return b.no.compare(from, Qt::CaseInsensitive) == 0; })) {
        out.failure = Failure::rule(QStringLiteral("分店%1没有加入连锁").arg(from));
        return out;
    }
    Transfer &t = out.transfer;
    QString here;
    // This branch's own record, not the sender's state, tells whether the bottles are already
    // here, because the sender's mark may have failed after the commit. The card they were put on
    // is kept in here for the answer.
    const Lookup done = m_db.lookup(&here, QStringLiteral("Select SWM_No From StoreWineTransferIn Where SWX_No=:no"),
                                    {{QStringLiteral("no"), no}});
    if (done == Lookup::Failed) {
        out.failure = Failure::readOf(kTransferReadWhat, m_db.lastFailure());
        return out;
    }
    if (!readAtSender(no, &t, &out.failure))
        return out;
    if (t.toBranch.compare(own, Qt::CaseInsensitive) != 0) {
        out.failure = Failure::rule(QStringLiteral("调拨单%1是调往%2分店的,不是本店").arg(no, t.toBranch));
        return out;
    }
    QSqlError e;
    const QDateTime now = m_db.serverNow(&e);
    if (!now.isValid()) {
        out.failure = Failure::saveOf(m_db.lastFailure());
        return out;
    }
    if (done == Lookup::Found) {
        // Received here before: nothing is written twice; only the
        // sender's mark may still be missing.
        if (t.state != Received) {
            QString error;
            if (!markReceived(t, here, receiver, now, &error))
                out.warning = QStringLiteral("调拨单%1已收到,但未能在分店%2标记接收: %3").arg(no, from, error);
            else
                t.state = Received;
        }
        t.receivedCardNo = here;
        out.again = true;
        out.ok = true;
        return out;
    }
    // Receiving passes along with Sent: with no record at home, it is what an earlier attempt
    // leaves when it stopped after its claim.
    if (t.state == Received || t.state == Cancelled) {
        out.failure = Failure::rule(stateProblem(no, t.state));
        return out;
    }
    // The member's own card here, newest first; a member new to this
    // branch gets one.
    QString cardNo;
    // Cards written off or resumed are passed over. NotFound is a normal outcome and means a card
    // is created further down; only a failed read stops the receive.
    const Lookup card = m_db.lookup(&cardNo,
                                    QStringLiteral("Select SWM_No From StoredWineMain Where SWM_VIPID=:vip And "
                                                   "SWM_IfWriteOff=0 And SWM_Resumed=0 Order By SWM_InputDate Desc"),
                                    {{QStringLiteral("vip"), t.vipId}});
    if (card == Lookup::Failed) {
        out.failure = Failure::readOf(QStringLiteral("登记卡"), m_db.lastFailure());
        return out;
    }
    QVariant storeType;
    if (card == Lookup::NotFound) {
        // A new card needs a store type and the transfer carries none, so the lowest id is taken.
        // Min over an empty table yields NULL, not an error.
        if (m_db.lookup(&storeType, QStringLiteral("Select Min(SWT_ID) From StoreWineType")) == Lookup::Failed) {
            out.failure = Failure::readOf(QStringLiteral("存酒类别"), m_db.lastFailure());
            return out;
        }
        const qint64 serial = NextSerial(m_db, QStringLiteral("SWM_NO"), &out.failure);
        if (serial <= 0)
            return out;
        cardNo = SerialText(serial);
    }
    // One number per line, matched by position: wineNos.at(i) belongs to t.lines.at(i). They are
    // drawn before the claim, so that running out of luck here leaves the sender's row as it was.
    QStringList wineNos;
    for (qsizetype i = 0; i < t.lines.size(); ++i) {
        const qint64 serial = NextSerial(m_db, QStringLiteral("STOREWINE_NO"), &out.failure);
        if (serial <= 0)
            return out;
        wineNos << SerialText(serial);
    }
    // The last step before writing at home. Claiming any later would let the sender cancel, and
    // put the bottles back on its card, while they are being entered here.
    if (!claim(t, &out.failure))
        return out;

    Db::Transaction tx(m_db);
    if (!tx.begun(&out.failure))
        return out;
    // First the number: a receive at another PC of this branch at the same
    // moment waits here, and then fails instead of writing the bottles twice.
    if (!m_db.insertRow(QStringLiteral("StoreWineTransferIn"),
                        {{QStringLiteral("SWX_No"), no},
                         {QStringLiteral("SWX_FromBranch"), from},
                         {QStringLiteral("SWM_No"), cardNo},
                         {QStringLiteral("SWX_ReceiveClerk"), receiver},
                         {QStringLiteral("SWX_ReceiveTime"), now}},
                        &e)) {
        // A second receive of the same number ends here with none of its bottles written. Entered
        // once more, the number is found at the top and answered with again set.
        out.failure = Failure::saveOf(m_db.lastFailure());
        return out;
    }
    // Created in the same transaction as the bottles, so a failed receive leaves no empty card.
    // The guest's name, telephone and member numbers are those of the sender's card.
    if (card == Lookup::NotFound
        && !m_db.insertRow(QStringLiteral("StoredWineMain"),
                           {{QStringLiteral("SWM_No"), cardNo},
                            {QStringLiteral("SWM_GuestName"), t.guestName},
                            {QStringLiteral("SWM_TelNo"), t.telNo},
                            {QStringLiteral("SWM_StoreType"), storeType},
                            {QStringLiteral("SWM_InputDate"), now},
                            {QStringLiteral("SWM_InputClerk"), session.operatorName},
                            {QStringLiteral("SWM_VIPID"), t.vipId},
                            {QStringLiteral("SWM_VIPCardNo"), t.vipCardNo},
                            {QStringLiteral("SWM_StoreNote"), QStringLiteral("调入自%1分店").arg(from)}},
                           &e)) {
        out.failure = Failure::saveOf(m_db.lastFailure());
        return out;
    }
    const QString note = QStringLiteral("调入自%1分店 调拨单号%2").arg(from, no);
    for (qsizetype i = 0; i < t.lines.size(); ++i) {
        const Line &l = t.lines.at(i);
        // A new line with its own SW_No. Bottles, remainder and end date are carried over, so a
        // transfer does not prolong the storage; the store date and time are those of the receipt.
        if (!m_db.insertRow(QStringLiteral("StoredWine"),
                            {{QStringLiteral("SW_No"), wineNos.at(i)},
                             {QStringLiteral("SWM_No"), cardNo},
                             {QStringLiteral("FD_No"), l.foodNo},
                             {QStringLiteral("SW_FoodName"), l.drink},
                             {QStringLiteral("SW_OpenedFlag"), l.opened ? 1 : 0},
                             {QStringLiteral("SW_Quantity"), l.bottles},
                             {QStringLiteral("SW_SpareQuantity"), l.remainder},
                             {QStringLiteral("SW_EndDate"), l.endDate.toString(Qt::ISODate)},
                             {QStringLiteral("SW_StoreDate"), session.businessDate},
                             {QStringLiteral("SW_StoreTime"), now},
                             {QStringLiteral("SW_InputClerk"), session.operatorName},
                             {QStringLiteral("SW_StoreClerk"), receiver},
                             {QStringLiteral("SW_StorePrintSetNo"), session.barNo},
                             {QStringLiteral("SW_StoreNote"), note},
                             {QStringLiteral("SW_ReceiveHintMsgBeforeDays3"), 0},
                             {QStringLiteral("SW_ReceiveHintMsgBeforeDays7"), 0},
                             {QStringLiteral("SW_ReceiveHintBeginTime"), 15},
                             {QStringLiteral("SW_ReceiveHintEndTime"), 17},
                             {QStringLiteral("SW_ResumeApplyFlag"), 0},
                             {QStringLiteral("SW_Resumed"), 0}},
                            &e)) {
            out.failure = Failure::saveOf(m_db.lastFailure());
            return out;
        }
    }
    // These lines did not exist before, so there is no earlier state to take with before; they are
    // named by their wine numbers instead of ids.
    LineHistory history(m_db, m_clock, session);
    if (!history.recordNew(QStringLiteral("调入"), wineNos, &out.failure) || !tx.commit(&out.failure))
        return out;
    t.receivedCardNo = cardNo;
    QString error;
    // The bottles are committed at this point, so a failure is only a warning and ok still becomes
    // true. The state then keeps the value read from the sender, and unfinished goes on listing
    // the transfer until a repeated receive sets the mark.
    if (!markReceived(t, cardNo, receiver, now, &error))
        out.warning = QStringLiteral("调拨单%1已收到,但未能在分店%2标记接收: %3").arg(no, from, error);
    else
        t.state = Received;
    t.receiveClerk = receiver;
    t.receiveTime = now;
    out.ok = true;
    return out;
}

// For an entry with receivedHere true, the bottles are entered at the receiver and just the
// sender's mark is missing. False means that no receipt was found there, or that the receiver is
// not in the chain and could not be asked. One branch that fails to answer ends the whole check,
// and out may then hold part of the list.
bool ChainTransfers::unfinished(Db &centre, QList<Unfinished> *out, Failure *failure)
{
    out->clear();
    QList<ChainBranches::Branch> branches;
    if (!ChainBranches(centre, CodecKeys()).list(&branches, failure))
        return false;
    // Besides skipping receivers outside the chain, this keeps the SWX_ToBranch text of a row from
    // becoming a schema name unless it matches a listed branch.
    auto joined = [&](const QString &no) {
        return std::any_of(branches.cbegin(), branches.cend(),
                           [&](const ChainBranches::Branch &b) { return b.no.compare(no, Qt::CaseInsensitive) == 0; });
    };
    // Only the transfers left claimed, each looked up at its receiver by
    // number: the check costs what is half done, not the chain's history.
    QString error;
    for (const ChainBranches::Branch &b : std::as_const(branches)) {
        QSqlQuery q(centre.handle());
        if (!openEngineQuery(centre, q,
                             QStringLiteral("SELECT SWX_No,SWX_ToBranch FROM %1.storewinetransfer WHERE "
                                            "SWX_State=:receiving ORDER BY SWX_No")
                                 .arg(quotedSchema(b.no)),
                             {{QStringLiteral("receiving"), int(Receiving)}}, &error)) {
            *failure = centreFailure(centre, QStringLiteral("分店%1的调拨单").arg(b.no), error);
            return false;
        }
        while (q.next())
            *out << Unfinished{q.value(0).toString().trimmed(), b.no, q.value(1).toString().trimmed(), false};
    }
    for (Unfinished &u : *out) {
        if (!joined(u.toBranch))
            continue; // a receiver the centre cannot read: its side is not known
        QSqlQuery q(centre.handle());
        if (!openEngineQuery(centre, q,
                             QStringLiteral("SELECT COUNT(*) FROM %1.storewinetransferin WHERE SWX_No=:no")
                                 .arg(quotedSchema(u.toBranch)),
                             {{QStringLiteral("no"), u.no}}, &error)) {
            *failure = centreFailure(centre, QStringLiteral("分店%1的调拨单").arg(u.toBranch), error);
            return false;
        }
        u.receivedHere = q.next() && q.value(0).toInt() > 0;
    }
    return true;
}

} // namespace sw
