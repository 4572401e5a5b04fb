/*
 * Puts load on the database by running the desk's own services with random choices, and separately
 * checks the stored rows for contradictions. runWorker either draws numbers a fixed number of
 * times or mixes deposits, confirmations, retrievals, exchanges and borrowings until a deadline.
 * After a deposit, confirmation, retrieval or exchange the tables are read back, and a write that
 * is only partly there is counted as half-written. Outcomes collect in the Worker and are printed
 * by its report at the end, after the lines naming what was confirmed, retrieved or drawn.
 * checkIntegrity needs no Worker: it counts offending rows with queries and turns the result into
 * an exit code.
 */
#include "Worker.h"

#include "app/Serials.h"
#include "app/Session.h"
#include "base/Clock.h"
#include "borrowing/BorrowLedger.h"
#include "db/Db.h"
#include "db/HeldLines.h"
#include "db/StockLedger.h"
#include "deposit/DepositConfirmation.h"
#include "deposit/DepositService.h"
#include "retrieval/RetrievalService.h"
#include "retrieval/VisibleRetrieval.h"
#include "storedwine/StoredWineRules.h"

#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QMap>
#include <QRandomGenerator>
#include <QThread>

#include <functional>

namespace sw {
namespace {

// Takes the word after the first occurrence of the name, whatever that word is. A name standing
// last has no value and gives the fallback.
QString option(const QStringList &args, const QString &name, const QString &fallback)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
}

// Outcomes of one kind of operation. Both start at zero, so a map entry can be created by its
// first increment.
struct Counts
{
    int ok = 0, refused = 0;
};

// One simulated desk with its own session, random generator and tallies. The seed fixes the
// sequence of random numbers, but what they select depends on the rows present at that moment,
// which other workers may be changing.
class Worker
{
public:
    Worker(Db &db, QTextStream &out, quint32 seed, const QString &name, bool history)
        : m_db(db)
        , m_out(out)
        , m_random(seed)
    {
        m_session.operatorNo = QStringLiteral("001");
        m_session.operatorName = name;
        m_session.barNo = QStringLiteral("01");
        m_session.barName = QStringLiteral("一楼吧台");
        // Taken once, so a run that passes midnight keeps the business date it started with.
        m_session.businessDate = QDate::currentDate().toString(Qt::ISODate);
        m_session.lineHistory = history;
    }

    // Saves one or two new lines on a random existing card, then looks each of them up by number
    // to see whether the save was all or nothing.
    void deposit()
    {
        const QString card = pick(QStringLiteral("Select SWM_No From StoredWineMain"));
        const QList<StorableDrink> drinks = {{QStringLiteral("10001"), QStringLiteral("芝华士12年"), {}, 90, 30},
                                             {QStringLiteral("30001"), QStringLiteral("百威啤酒"), {}, 30, 0}};
        QList<DepositLine> lines;
        QString error;
        for (int i = 0, n = 1 + int(m_random.bounded(2)); i < n; ++i) {
            // The numbers are drawn before saving, which is what lets the check below find each
            // line even if the save was refused. Zero or less means no number was given.
            const qint64 serial = NextSerial(m_db, QStringLiteral("STOREWINE_NO"), &error);
            if (serial <= 0)
                return count(QStringLiteral("deposit"), false, error);
            lines << DepositService::makeLine(SerialText(serial), drinks[int(m_random.bounded(2))], false,
                                              2 + int(m_random.bounded(3)), 0, {},
                                              QDate::fromString(m_session.businessDate, Qt::ISODate), {}, {});
        }
        qint64 first = 0;
        Failure failure;
        // With no card to deposit on, saveNew is not called and the attempt counts as refused.
        const bool ok = !card.isEmpty()
            && DepositService(m_db, m_clock)
                   .saveNew(m_session, card, lines, {QStringLiteral("3001"), QStringLiteral("陈静"), {}}, {false, {}},
                            QStringLiteral("CM"), &first, &failure);
        // Wholly written, or not at all (when the database can still be asked).
        int written = 0;
        // One unanswered count makes the whole comparison meaningless, so it is then skipped
        // instead of being taken for missing lines.
        bool known = true;
        for (const DepositLine &l : lines) {
            const int n = rows(QStringLiteral("Select Count(*) From StoredWine Where SW_No=:no"), l.wineNo);
            known = known && n >= 0;
            written += qMax(0, n);
        }
        // For two lines, a successful save must show 2 rows and a refused one 0. Finding 1 counts
        // as half-written either way, and so does finding 2 after a refusal.
        if (known && written != (ok ? lines.size() : 0))
            ++m_half;
        count(QStringLiteral("deposit"), ok, failure.text());
    }

    // Every worker goes for the same few waiting requests.
    void confirm()
    {
        QSqlQuery q;
        if (!m_db.openQuery(q,
                            QStringLiteral("Select SW_ID,SW_InputGroupID From StoredWine_Tmp Where "
                                           "SW_ConfirmFlag=0 Order By SW_ID")))
            return count(QStringLiteral("confirm"), false, QStringLiteral("read failed"));
        QList<QPair<qint64, int>> waiting;
        // Only the three lowest ids are candidates, which keeps the workers colliding on the same
        // requests.
        while (q.next() && waiting.size() < 3)
            waiting << qMakePair(q.value(0).toLongLong(), q.value(1).toInt());
        // Lets go of the unfinished read before the confirmation starts its own work on the same
        // database.
        q = QSqlQuery();
        // An empty queue is neither a success nor a refusal, so it is not counted.
        if (waiting.isEmpty())
            return;
        const auto [id, group] = waiting[int(m_random.bounded(int(waiting.size())))];
        DepositConfirmation confirmation(m_db, m_clock);
        DepositConfirmation::Request r;
        r.session = m_session;
        r.loadedGroup = group;
        // Another worker may have confirmed the request since the queue was read. That is an
        // expected refusal here, not an error of the run.
        if (!confirmation.load(group, id, &r.header, &r.lines) || r.lines.isEmpty())
            return count(QStringLiteral("confirm"), false, QStringLiteral("gone"));
        // Only lines without an end date get one, 30 days after the business date. Dates that came
        // with the request stay.
        for (SubmittedLine &l : r.lines)
            if (l.endDate.isEmpty())
                l.endDate = QDate::fromString(m_session.businessDate, Qt::ISODate).addDays(30).toString(Qt::ISODate);
        r.spareMonad = QStringLiteral("CM");
        const DepositConfirmation::Outcome o = confirmation.confirm(r);
        if (o.ok) {
            m_out << "confirmed " << id << '\n';
            // A confirmed line must have left both traces: its row in StoredWine and the confirmed
            // flag on its request. rows gives -1 when the database does not answer, which is not
            // 0, so a lost connection is not counted as half-written.
            for (const SubmittedLine &l : r.lines)
                if (rows(QStringLiteral("Select Count(*) From StoredWine Where SW_No=:no"), l.wineNo) == 0
                    || rows(QStringLiteral("Select Count(*) From StoredWine_Tmp Where SW_ConfirmFlag=1 And "
                                           "SW_No=:no"),
                            l.wineNo)
                        == 0)
                    ++m_half;
        }
        count(QStringLiteral("confirm"), o.ok, o.failure.text());
    }

    // A line of several bottles, taken keeping one back as a new line.
    void retrieve()
    {
        // More than one bottle is required because one is kept back below and at least one must be
        // left to take.
        const QString id = pick(QStringLiteral("Select SW_ID From StoredWine Where SW_Resumed=0 And SW_CanceledFlag=0 "
                                               "And SW_TurnedStore=0 And SW_OpenedFlag=0 And SW_Quantity>1"));
        if (id.isEmpty())
            return;
        RetrievalService service(m_db, m_clock);
        QString card;
        // The result of the lookup is not tested here: card stays empty if nothing was read, and
        // the check before loadLines catches that.
        m_db.lookup(&card, QStringLiteral("Select SWM_No From StoredWine Where SW_ID=:id"),
                    {{QStringLiteral("id"), id.toLongLong()}});
        RetrievalService::Request r;
        r.session = m_session;
        r.cardNo = card;
        r.autoNumbers = true;
        r.clerkName = QStringLiteral("张伟");
        // Exactly one line is expected for the one id asked for. Anything else means the line
        // changed after it was picked.
        if (card.isEmpty() || !service.loadLines(card, {id.toLongLong()}, &r.lines) || r.lines.size() != 1)
            return count(QStringLiteral("retrieve"), false, QStringLiteral("gone"));
        RetrievalService::setContinue(r.lines[0], 1, {});
        r.spareMonad = QStringLiteral("CM");
        const RetrievalService::Outcome o = service.retrieve(r);
        if (o.ok) {
            // The id is printed only on success, so an id that appears in the output of two
            // workers was handed out twice.
            m_out << "retrieved " << id << '\n';
            // The kept bottle is on its new line, and the old line is taken.
            if (o.lastNewNo.isEmpty()
                || rows(QStringLiteral("Select Count(*) From StoredWine Where SW_No=:no"), o.lastNewNo) == 0
                || rows(QStringLiteral("Select Count(*) From StoredWine Where SW_Resumed=1 And "
                                       "SW_ResumeContinueQuantity=1 And SW_ID=:no"),
                        id)
                    == 0)
                ++m_half;
        }
        count(QStringLiteral("retrieve"), o.ok, o.failure.text());
    }

    // A whole card emptied at once, one bottle exchanged for drinks billed
    // to an occupied room; other PCs take lines of the same cards meanwhile.
    void exchange()
    {
        const QString cardNo = pick(QStringLiteral("Select SWM_No From StoredWineMain"));
        VisibleRetrieval v(m_db, m_clock);
        // Only rooms in the occupied state are kept, since the drinks have to be billed to one.
        QList<RetrievalRoom> rooms;
        for (const RetrievalRoom &r : v.rooms())
            if (r.state == QStringLiteral("消费"))
                rooms << r;
        QList<CardRetrievalLine> lines;
        QList<ExchangeDrink> chosen, offered;
        RetrievalCard card;
        // Without a card or an occupied room there is nothing to try, and the round ends
        // uncounted.
        if (cardNo.isEmpty() || rooms.isEmpty())
            return;
        const RetrievalRoom room = rooms[int(m_random.bounded(int(rooms.size())))];
        if (!v.loadLines(cardNo, m_session.businessDate, &lines) || v.loadCard(cardNo, &card) != Lookup::Found)
            return count(QStringLiteral("exchange"), false, QStringLiteral("read failed"));
        // A room whose price scheme the menu lacks cannot exchange at all.
        if (!v.applyScheme(room.priceScheme, &lines, &chosen, &offered))
            return;
        // Also serves as the stop mark of the loop below: once a marked bottle has given it a
        // value, no further line is marked. Opened, empty and unpriced lines are passed over.
        qint64 worth = 0;
        for (CardRetrievalLine &l : lines)
            if (worth == 0 && !l.opened && l.bottles > 0 && l.price > 0) {
                l.exchanged = 1;
                worth = l.exchangeMoney();
            }
        // Takes the first drink the bottle's worth can pay for, in as many whole units as fit: a
        // worth of 250 at a price of 60 gives 4, and the remaining 10 is not used. Nothing is
        // added if applyScheme already chose drinks.
        for (const ExchangeDrink &d : std::as_const(offered))
            if (chosen.isEmpty() && d.price > 0 && d.price <= worth)
                VisibleRetrieval::addDrink(&chosen, &d, int(worth / d.price));
        if (chosen.isEmpty())
            return;
        bool focus = false;
        // The same check result decides whether write is called at all, and later stands as the
        // reason for the refusal.
        const QString problem = v.confirmProblem(lines, chosen, room.masterId, &focus);
        // The card may already have bills from earlier exchanges, so the proof of a new one is
        // that this count grows.
        const qint64 billedBefore = rows(QStringLiteral("Select Count(*) From Folio Where F_SWM_No=:no"), cardNo);
        Failure failure;
        const bool ok = problem.isEmpty()
            && v.write(m_session, cardNo, card, lines, chosen, {QStringLiteral("张伟"), {}, room}, {false, {}},
                       &failure);
        if (ok) {
            // The whole card is emptied, so every loaded line must now be marked as taken, not
            // just the one with the exchanged bottle. Each line that is not adds one to the
            // half-written count.
            for (const CardRetrievalLine &l : std::as_const(lines)) {
                m_out << "retrieved " << l.id << '\n';
                if (rows(QStringLiteral("Select Count(*) From StoredWine Where SW_Resumed=1 And SW_ID=:no"), l.id) == 0)
                    ++m_half;
            }
            if (rows(QStringLiteral("Select Count(*) From Folio Where F_SWM_No=:no"), cardNo) <= billedBefore)
                ++m_half;
        }
        count(QStringLiteral("exchange"), ok, problem.isEmpty() ? failure.text() : problem);
    }

    // Moves one bottle, as a return about one time in three and otherwise as a borrowing. Staff
    // member, drink and room are fixed, so all workers' movements fall on the same ones. The two
    // directions are counted under separate names.
    void borrow()
    {
        BorrowLedger::Movement m;
        m.session = m_session;
        m.staffId = QStringLiteral("3001");
        m.foodNo = QStringLiteral("30001");
        m.foodName = QStringLiteral("百威啤酒");
        m.quantity = 1;
        m.roomNo = QStringLiteral("A01");
        qint64 slip = 0;
        Failure failure;
        BorrowLedger ledger(m_db, m_clock);
        const bool back = m_random.bounded(3) == 0;
        const bool ok = back ? ledger.giveBack(m, &slip, &failure) : ledger.borrow(m, &slip, &failure);
        if (ok)
            m_out << "drawn slip " << slip << '\n';
        count(back ? QStringLiteral("return") : QStringLiteral("borrow"), ok, failure.text());
    }

    // Draws one running serial and one number belonging to the business date, and saves nothing
    // under them itself. Both are printed, so the outputs of several workers can be compared for
    // repeats. Unless both are above zero the draw counts as refused.
    void draw()
    {
        const qint64 serial = NextSerial(m_db, QStringLiteral("STRESS_NO"));
        const qint64 daily = GetIdentityID(m_db, QStringLiteral("STRESS_BILL"), m_session.businessDate, m_clock);
        m_out << "drawn serial " << serial << '\n' << "drawn daily " << daily << '\n';
        count(QStringLiteral("draw"), serial > 0 && daily > 0, {});
    }

    // Summary lines start with "#", which keeps them apart from the confirmed, retrieved and drawn
    // lines. The maps are ordered by key, so the same tallies print in the same order.
    void report()
    {
        m_out << "# half-written " << m_half << '\n';
        for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it)
            m_out << "# " << it.key() << " ok=" << it->ok << " refused=" << it->refused << '\n';
        for (auto it = m_reasons.cbegin(); it != m_reasons.cend(); ++it)
            m_out << "# refused " << it.value() << "x: " << it.key() << '\n';
    }

    // Lets the main loop choose operations from the same generator, so the seed covers that choice
    // too.
    quint32 bounded(quint32 n) { return m_random.bounded(n); }
    // Refusals are also tallied by reason. The reason is cut to 80 characters, so long messages
    // that differ only towards their end share one entry.
    void count(const QString &what, bool ok, const QString &why)
    {
        (ok ? m_counts[what].ok : m_counts[what].refused)++;
        if (!ok)
            m_reasons[what + QStringLiteral(": ") + why.left(80)]++;
    }

private:
    // Reads the whole first column and then chooses, giving each row the same chance. An empty
    // result means either no rows or a failed read; callers do not learn which.
    QString pick(const QString &sql)
    {
        QSqlQuery q;
        QStringList values;
        if (m_db.openQuery(q, sql))
            while (q.next())
                values << q.value(0).toString().trimmed();
        return values.isEmpty() ? QString() : values[int(m_random.bounded(int(values.size())))];
    }
    // The count, or -1 when the database cannot be asked.
    int rows(const QString &sql, const QVariant &no)
    {
        // The value is bound as :no whatever column it is compared with, so every query passed in
        // must use that name.
        QSqlError e;
        const QVariant v = m_db.scalar(sql, {{QStringLiteral("no"), no}}, &e);
        return v.isValid() ? v.toInt() : -1;
    }

    Db &m_db;
    QTextStream &m_out;
    QRandomGenerator m_random;
    Clock m_clock;
    Session m_session;
    QMap<QString, Counts> m_counts;
    QMap<QString, int> m_reasons;
    // Rises by one per deposit or retrieval found incomplete, but by one per faulty line in
    // confirm and exchange.
    int m_half = 0;
};

// -1 when the count could not be made (*why then says why).
qint64 countOf(Db &db, const QString &sql, QString *why = nullptr)
{
    QSqlError e;
    const QVariant v = db.scalar(sql, {}, &e);
    // An invalid value means the query failed, which must stay distinct from a count of 0. The
    // caller gets a reason even if the driver supplied no text.
    if (!v.isValid()) {
        if (why)
            *why = e.text().isEmpty() ? QStringLiteral("数据库没有回答") : e.text();
        return -1;
    }
    return v.toLongLong();
}

} // namespace

// A positive --draws selects the number-drawing mode and --seconds is then ignored. Without it, or
// with text that is not a number, the timed mix runs.
int runWorker(Db &db, const QStringList &args, QTextStream &out)
{
    const quint32 seed = option(args, QStringLiteral("--seed"), QStringLiteral("1")).toUInt();
    Worker w(db, out, seed, option(args, QStringLiteral("--name"), QStringLiteral("worker")),
             args.contains(QStringLiteral("--history")));
    const int draws = option(args, QStringLiteral("--draws"), QStringLiteral("0")).toInt();
    if (draws > 0) {
        for (int i = 0; i < draws; ++i)
            w.draw();
    } else {
        // The option is in seconds and the timer in milliseconds: 20 becomes 20000. The deadline
        // is looked at only between operations, so one that has begun is finished even if it runs
        // past it.
        QDeadlineTimer until(option(args, QStringLiteral("--seconds"), QStringLiteral("20")).toInt() * 1000);
        while (!until.hasExpired()) {
            // A server that went away is asked again, as the desk's timer does.
            if (!db.isOpen() && !db.open()) {
                w.count(QStringLiteral("reconnect"), false, QStringLiteral("the database is away"));
                // Keeps an unreachable database from being asked in a tight loop. Each failed
                // attempt counts as a refused reconnect, and the time spent waiting is part of the
                // run.
                QThread::msleep(200);
                continue;
            }
            // Five equally likely operations: 0 to 3 have their own case and 4 falls to borrow.
            switch (w.bounded(5)) {
            case 0:
                w.deposit();
                break;
            case 1:
                w.confirm();
                break;
            case 2:
                w.retrieve();
                break;
            case 3:
                w.exchange();
                break;
            default:
                w.borrow();
                break;
            }
        }
    }
    w.report();
    out.flush();
    // Refusals and half-written results do not change the exit code; they have to be read from the
    // report.
    return 0;
}

// Runs every check even after one fails or finds something, so a single run shows all the results.
int checkIntegrity(Db &db, QTextStream &out)
{
    // Each query returns one number, with 0 for no offence. The duplicate checks count repeated
    // values, not rows: a number used three times adds 1. Bill numbers may recur on another day,
    // so the date is part of their key, and those not above zero are left out. Opened lines are
    // exempt from the check on taking too much: they can hold quantity 0 with 0.5 in
    // SW_SpareQuantity, and taking that 0.5 would look like more than was stored.
    const QList<QPair<QString, QString>> checks = {
        {QStringLiteral("重复的酒卡号"),
         QStringLiteral("Select Count(*) From (Select SW_No From StoredWine Group By SW_No Having Count(*)>1) X")},
        {QStringLiteral("重复的登记卡号"),
         QStringLiteral(
             "Select Count(*) From (Select SWM_No From StoredWineMain Group By SWM_No Having Count(*)>1) X")},
        {QStringLiteral("重复的存酒单号"),
         QStringLiteral("Select Count(*) From (Select SW_BillNo From StoredWine Where SW_BillNo>0 Group By "
                        "SW_BillNo,SW_StorePrintSetNo,SW_StoreDate Having Count(*)>1) X")},
        {QStringLiteral("确认了两次的存酒申请"),
         QStringLiteral(
             "Select Count(*) From (Select T.SW_ID From StoredWine_Tmp T Join StoredWine S On S.SW_No=T.SW_No "
             "Group By T.SW_ID Having Count(*)>1) X")},
        {QStringLiteral("取出超过存量的存酒行"),
         QStringLiteral("Select Count(*) From StoredWine Where SW_OpenedFlag=0 And SW_ResumeQuantity+"
                        "SW_ResumeContinueQuantity+SW_ResumeExchangeQuantity>SW_Quantity")},
        {QStringLiteral("小于零的数量"),
         QStringLiteral("Select Count(*) From StoredWine Where SW_Quantity<0 Or SW_SpareQuantity<0 Or "
                        "SW_ResumeQuantity<0 Or SW_ResumeContinueQuantity<0 Or SW_ResumeExchangeQuantity<0")},
        {QStringLiteral("没有存酒行的兑换账单"),
         QStringLiteral("Select Count(*) From Folio F Where F.F_Note='存酒兑换' And Not Exists (Select 1 From "
                        "StoredWine S Where S.SWM_No=F.F_SWM_No And S.SW_ResumeExchangeQuantity>0)")},
        {QStringLiteral("重复的借酒单号"),
         QStringLiteral("Select Count(*) From (Select SWJJD_JieJiuBillNo,SWJJD_SysDate From StoreWineJieJiuDetail "
                        "Where SWJJD_JieJiuBillNo>0 Group By SWJJD_JieJiuBillNo,SWJJD_SysDate Having Count(*)>1) X")},
        {QStringLiteral("重复的还酒单号"),
         QStringLiteral("Select Count(*) From (Select SWJJD_HuanJiuBillNo,SWJJD_SysDate From StoreWineJieJiuDetail "
                        "Where SWJJD_HuanJiuBillNo>0 Group By SWJJD_HuanJiuBillNo,SWJJD_SysDate Having Count(*)>1) X")},
    };
    // Kept apart from found so that a query that could not run is never read as a count of zero.
    int unmeasured = 0;
    qint64 found = 0;
    for (const auto &[name, sql] : checks) {
        QString why;
        const qint64 n = countOf(db, sql, &why);
        if (n < 0) {
            ++unmeasured;
            out << name << QStringLiteral(": 未能检查(") << why << ")\n";
            continue;
        }
        found += n;
        out << name << ": " << n << '\n';
    }
    // What is kept beside the lines, compared with what the lines make of it.
    auto derived = [&](const QString &name, const std::function<qint64(QString *)> &mismatches) {
        // Handles the comparison functions as the loop above handles the queries: a negative
        // result is a check that did not run, anything else adds to the total.
        QString why;
        const qint64 n = mismatches(&why);
        if (n < 0) {
            ++unmeasured;
            out << name << QStringLiteral(": 未能检查(") << why << ")\n";
        } else {
            found += n;
            out << name << QStringLiteral(": ") << n << '\n';
        }
    };
    // An engine that does not keep this ledger has nothing to compare, so the check is left out
    // and does not count as one that failed to run.
    if (engineKeepsStockLedger(db.settings().engine))
        derived(QStringLiteral("与存酒行不符的汇总台账行"),
                [&](QString *why) { return stockLedgerMismatches(db, why); });
    // Which lines belong among the held ones depends on the date, so the comparison is made as of
    // today.
    if (engineKeepsHeldLines(db.settings().engine))
        derived(QStringLiteral("与存酒行不符的未取存酒索引行"),
                [&](QString *why) { return heldLinesMismatches(db, QDate::currentDate().toString(Qt::ISODate), why); });
    if (unmeasured > 0)
        out << QStringLiteral("%1项检查中有%2项未能运行: 这是场所的数据库吗?\n").arg(checks.size()).arg(unmeasured);
    out.flush();
    // Success requires both that every check ran and that none found anything, so a database
    // without the expected tables gives 1, not 0.
    return unmeasured == 0 && found == 0 ? 0 : 1;
}

} // namespace sw
