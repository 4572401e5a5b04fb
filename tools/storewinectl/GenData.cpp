#include "GenData.h"

#include "db/Db.h"
#include "db/HeldLines.h"
#include "db/StockLedger.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

namespace sw {
namespace {

// Rows go in as multi-row INSERTs with positional values, a few hundred at a
// time, in transactions of many thousand: fast on SQLite and on a server.
class BatchInserter
{
public:
    // Each row given to add() must hold its values in the order of these columns, since they are
    // bound by position alone.
    BatchInserter(Db &db, QString table, QStringList columns)
        : m_db(db)
        , m_table(std::move(table))
        , m_columns(std::move(columns))
    {
    }

    // A true result may only mean that the row is waiting in memory. An insert error shows up at
    // the row that fills the batch, or at the last flush.
    bool add(QVariantList row, QString *error)
    {
        m_pending << std::move(row);
        return m_pending.size() < rowsPerInsert() || flush(error);
    }

    bool flush(QString *error)
    {
        if (m_pending.isEmpty())
            return true;
        QSqlQuery &q = statement(int(m_pending.size()));
        for (const QVariantList &row : std::as_const(m_pending))
            for (const QVariant &v : row)
                q.addBindValue(m_db.dialect().boundValue(v));
        const bool ok = q.exec();
        if (!ok)
            *error = m_table + QStringLiteral(": ") + q.lastError().text();
        m_written += m_pending.size();
        m_pending.clear();
        return ok;
    }

    qint64 written() const { return m_written; }

private:
    // SQL Server takes at most 2,100 values in one statement.
    int rowsPerInsert() const { return qBound(1, int(2000 / m_columns.size()), 250); }

    // The number of placeholders depends on the number of rows, so each batch size has its own
    // statement. With 26 columns a full batch is 2000 / 26 = 76 rows: 100,000 lines make 1,315
    // full batches and a tail of 60, thus two prepared statements.
    QSqlQuery &statement(int rows)
    {
        auto it = m_prepared.find(rows);
        if (it != m_prepared.end())
            return *it;
        const QString one
            = QStringLiteral("(") + QStringList(m_columns.size(), QStringLiteral("?")).join(u',') + QStringLiteral(")");
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(m_table, m_columns.join(u','))
            + QStringList(rows, one).join(u',');
        QSqlQuery q = m_db.newQuery();
        q.prepare(sql);
        return *m_prepared.insert(rows, q);
    }

    Db &m_db;
    QString m_table;
    QStringList m_columns;
    QList<QVariantList> m_pending;
    QHash<int, QSqlQuery> m_prepared;
    qint64 m_written = 0;
};

const QStringList kFoods[] = {{"10001", "芝华士12年"}, {"10002", "拉菲传奇"}, {"10003", "人头马XO"},
                              {"30001", "百威啤酒"},   {"30002", "科罗娜"},   {"30003", "青岛纯生"}};
const char *const kClerks[] = {"张伟", "刘洋", "陈静", "杨帆", "赵敏"};
const char *const kRooms[] = {"A01", "A02", "A03", "V01", "V02", "V03", "V05", "VIP8", "B01"};
// Guests are built from these, each once: surname, then two given-name
// characters (36 × 40 × 40 = 57,600 names); for a larger venue a middle
// character that is neither a surname nor a given name comes after the
// surname, so that no name holds another one and a guest's whole name finds
// that guest alone; past that, a number.
const QString kSurnames = QStringLiteral("孙周吴郑王冯陈褚卫蒋沈韩杨朱秦尤许何吕施张孔曹严华金魏陶姜戚谢邹喻柏水窦");
const QString kGiven
    = QStringLiteral("伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂英华玉兰萍红建文辉力鹏飞宇浩然欣怡婷");
const QString kMiddle = QStringLiteral("子一思雨晓梦嘉佳怀若安可亦宁景书诗语泽");

// Treats the index as a mixed-radix number: the surname changes fastest, then the first given
// character, then the second. Guest 37 has surname 37 % 36 = 1, first given character 37 / 36 = 1
// and second 37 / 1440 = 0, which makes 周芳伟.
QString guestName(qint64 i)
{
    const qint64 names = qint64(kSurnames.size()) * kGiven.size() * kGiven.size();
    // The block counts how often all the plain names have been used up. Guest 57,600 is block 1
    // and gets the first middle character, 孙子伟伟; blocks 1 to 19 use the middle characters, and
    // block 20 is the first with a number, 孙伟伟1.
    const qint64 k = i % names, block = i / names;
    QString name = kSurnames.at(k % kSurnames.size());
    if (block > 0 && block <= kMiddle.size())
        name += kMiddle.at(block - 1);
    name += kGiven.at((k / kSurnames.size()) % kGiven.size());
    name += kGiven.at((k / (kSurnames.size() * kGiven.size())) % kGiven.size());
    if (block > kMiddle.size())
        name += QString::number(block - kMiddle.size());
    return name;
}

// A mobile number of its own for each guest: 7919 is prime to 10^8, so the
// numbers never repeat.
QString guestPhone(qint64 i)
{
    // Guest 0 gets 13900012345 and guest 1 gets 13900020264. The remainder is padded to eight
    // digits, so the result has eleven digits for small remainders too. It repeats only after 10^8
    // guests.
    return QStringLiteral("139%1").arg((i * 7919 + 12345) % 100000000, 8, 10, QLatin1Char('0'));
}

// Pads to nine digits; with the base used below the result already has nine, as in 100000001 for
// the first card.
QString number(qint64 n)
{
    return QStringLiteral("%1").arg(n, 9, 10, QLatin1Char('0'));
}

} // namespace

bool GenerateHistory(Db &db, const HistoryPlan &plan, HistoryCount *made, QString *error)
{
    QRandomGenerator random(plan.seed);
    auto pick = [&](int n) { return int(random.bounded(n)); };
    const int span = qMax(1, plan.years * 365);
    const QString today = plan.today.toString(Qt::ISODate);
    // Generated numbers are nine digits from 100000000 on: the desk's own are
    // seven, so the two never meet.
    const qint64 base = 100000000;
    // Guests come back: a pool about a twenty-fifth of the lines, three in
    // ten of them members.
    const qint64 guests = qMax<qint64>(200, plan.lines / 25);
    QStringList bars;
    {
        QSqlQuery q;
        if (db.openQuery(q, QStringLiteral("Select PFS_No From PrintFoodSet Where PFS_CanStoreWine=1 Order By PFS_No")))
            while (q.next())
                bars << q.value(0).toString().trimmed();
        if (bars.isEmpty())
            bars << QStringLiteral("01");
    }
    auto bar = [&] { return bars.at(pick(int(bars.size()))); };

    BatchInserter cards(db, QStringLiteral("StoredWineMain"),
                        {"SWM_No", "SWM_GuestName", "SWM_TelNo", "SWM_StoreType", "SWM_StoreDate", "SWM_InputDate",
                         "SWM_StoreClerk", "SWM_StoreRoomNo", "SWM_TiaoxingMa", "SWM_VIPCardNo"});
    BatchInserter lines(db, QStringLiteral("StoredWine"),
                        {"SW_No",
                         "SWM_No",
                         "FD_No",
                         "SW_FoodName",
                         "SW_OpenedFlag",
                         "SW_Quantity",
                         "SW_SpareQuantity",
                         "SW_StoreDate",
                         "SW_StoreTime",
                         "SW_EndDate",
                         "SW_StoreClerk",
                         "SW_StoreRoomNo",
                         "SW_StorePrintSetNo",
                         "SW_StoreContinueFlag",
                         "SW_Resumed",
                         "SW_ResumeDate",
                         "SW_ResumeTime",
                         "SW_ResumeClerk",
                         "SW_ResumePrintSetNo",
                         "SW_ResumeQuantity",
                         "SW_ResumeContinueQuantity",
                         "SW_ResumeExchangeQuantity",
                         "SW_CanceledFlag",
                         "SW_CancelDateTime",
                         "SW_TurnedStore",
                         "SW_TurnedDate"});
    Db::Transaction tx(db);
    if (!tx.begun(error))
        return false;
    if (!pauseStockLedger(db, error))
        return false;
    qint64 lineNo = 0, cardNo = 0;
    while (lineNo < plan.lines) {
        // Cards are numbered as they are written, as the desk numbers them:
        // the older the card, the lower its number.
        const QDate stored = plan.today.addDays(-int(qint64(span) * (plan.lines - lineNo) / plan.lines));
        const QDateTime storedAt(stored, QTime(19 + pick(5), pick(60)));
        const QString card = number(base + ++cardNo);
        const QString clerk = QString::fromUtf8(kClerks[pick(5)]);
        const QString room = QString::fromUtf8(kRooms[pick(9)]);
        const qint64 guest = qint64(random.bounded(quint64(guests)));
        // Not a member: empty text, as the card editor writes it.
        const QVariant member
            = EmptyText(guest % 10 < 3 ? QStringLiteral("V%1").arg(guest, 8, 10, QLatin1Char('0')) : QString());
        const QString cardBar = bar();
        if (!cards.add({card, guestName(guest), guestPhone(guest), 1 + pick(2), stored.toString(Qt::ISODate), storedAt,
                        clerk, room, card.right(8), member},
                       error))
            return false;
        const int onCard = 1 + pick(4);
        for (int k = 0; k < onCard && lineNo < plan.lines; ++k) {
            const QStringList &food = kFoods[pick(6)];
            const bool opened = pick(4) == 0;
            const int quantity = opened ? 0 : 1 + pick(6);
            const QDate end = stored.addDays(opened ? 7 : 90 + pick(275));
            // The state of the line today: stored, retrieved, continued,
            // exchanged, cancelled or confiscated.
            int state = pick(100);
            if (end >= plan.today && state >= 70)
                state = 0; // not expired yet: most still stored
            // Wine left a month past its date has been confiscated, as a
            // venue does each month: the stock is the last year's, not every
            // year's.
            if (state < 30 && end.daysTo(plan.today) > 30 && !plan.neverConfiscates)
                state = 80;
            QVariant resumeDate, resumeTime, resumeClerk, resumeBar, cancelTime, turnedDate;
            int resumed = 0, canceled = 0, turned = 0;
            double taken = 0, continued = 0, exchanged = 0;
            const QDate later = stored.addDays(pick(qMax(1, int(stored.daysTo(qMin(end, plan.today))) + 1)));
            if (state >= 30 && state < 60) {
                resumed = 1;
                taken = opened ? 0.5 : quantity;
            } else if (state >= 60 && state < 68) {
                resumed = 1;
                continued = opened ? 0.5 : qMax(1, quantity - 1);
                taken = (opened ? 0.5 : quantity) - continued;
            } else if (state >= 68 && state < 74) {
                resumed = 1;
                exchanged = opened ? 0.5 : quantity;
            } else if (state >= 74 && state < 80) {
                canceled = 1;
                cancelTime = QDateTime(later, QTime(23, pick(60)));
            } else if (state >= 80 && end < plan.today && !plan.neverConfiscates) {
                turned = 1;
                turnedDate = end.addDays(1 + pick(30)).toString(Qt::ISODate);
            }
            if (resumed) {
                resumeDate = later.toString(Qt::ISODate);
                resumeTime = QDateTime(later, QTime(20 + pick(4), pick(60)));
                resumeClerk = QString::fromUtf8(kClerks[pick(5)]);
                resumeBar = pick(5) == 0 ? bar() : cardBar; // mostly given back where it was kept
            }
            if (!lines.add({number(base + ++lineNo),
                            card,
                            food[0],
                            food[1],
                            opened ? 1 : 0,
                            quantity,
                            opened ? 0.5 : 0.0,
                            stored.toString(Qt::ISODate),
                            storedAt,
                            end.toString(Qt::ISODate),
                            clerk,
                            room,
                            cardBar,
                            k > 0 && pick(10) == 0 ? 1 : 0,
                            resumed,
                            resumeDate,
                            resumeTime,
                            resumeClerk,
                            resumeBar,
                            taken,
                            continued,
                            exchanged,
                            canceled,
                            cancelTime,
                            turned,
                            turnedDate},
                           error))
                return false;
        }
    }
    if (!cards.flush(error) || !lines.flush(error))
        return false;

    // Today's queues: requests naming generated lines, deposits waiting.
    BatchInserter calls(
        db, QStringLiteral("StoredWineCallFromRoom"),
        {"SWM_No", "SWCFR_RoomNo", "SWCFR_CallClerk", "SWCFR_CallTime", "SWCFR_SysDate", "SWCFR_IfPrinted"});
    BatchInserter deposits(db, QStringLiteral("StoredWine_Tmp"),
                           {"SW_No", "SW_FoodName", "FD_No", "SW_Quantity", "SW_StoreRoomNo", "SW_StoreClerk",
                            "SW_StoreDate", "SW_StoreTime", "SW_InputGroupID"});
    const QVariant firstLine = db.scalar(QStringLiteral("SELECT MIN(SW_ID) FROM StoredWine WHERE SW_No >= :no"),
                                         {{QStringLiteral("no"), number(base + 1)}});
    for (int i = 0; i < plan.queueRows; ++i) {
        const QDateTime at(plan.today, QTime(18 + i * 6 / qMax(1, plan.queueRows), pick(60)));
        const qint64 line = firstLine.toLongLong() + random.bounded(qMax<qint64>(1, plan.lines));
        // Printed already: the bench measures polling, not the slip printer.
        if (!calls.add({QString::number(line), QString::fromUtf8(kRooms[pick(9)]), QString::fromUtf8(kClerks[pick(5)]),
                        at, today, 1},
                       error))
            return false;
        const QStringList &food = kFoods[pick(6)];
        if (!deposits.add({QStringLiteral("W%1").arg(i + 1, 6, 10, QLatin1Char('0')), food[1], food[0], 1 + pick(3),
                           QString::fromUtf8(kRooms[pick(9)]), QString::fromUtf8(kClerks[pick(5)]), today, at,
                           pick(5) == 0 ? 1 + i / 3 : 0},
                          error))
            return false;
    }
    if (!calls.flush(error) || !deposits.flush(error))
        return false;

    // A borrowing ledger: a few rows a day over the same years.
    BatchInserter ledger(db, QStringLiteral("StoreWineJieJiuDetail"),
                         {"SWJJD_SysDate", "SWJJD_ZhangQi", "SWJJD_DangAnID", "SWJJD_FoodNo", "SWJJD_FoodName",
                          "SWJJD_Price", "SWJJD_Flag", "SWJJD_RoomNo", "SWJJD_Quantity_Jie", "SWJJD_Quantity_Huan",
                          "SWJJD_InputDateTime", "SWJJD_InputClerk"});
    const qint64 ledgerRows = qMax<qint64>(1, plan.lines / 50);
    for (qint64 i = 0; i < ledgerRows; ++i) {
        const QDate day = plan.today.addDays(-pick(span));
        const QStringList &food = kFoods[pick(6)];
        const int borrowed = 1 + pick(3);
        if (!ledger.add({day.toString(Qt::ISODate), day.toString(QStringLiteral("yy")) + QString::number(day.month()),
                         QStringLiteral("300%1").arg(1 + pick(3)), food[0], food[1], 100 + pick(900), 1 + pick(2),
                         QString::fromUtf8(kRooms[pick(9)]), borrowed, pick(borrowed + 1),
                         QDateTime(day, QTime(21, pick(60))), QString::fromUtf8(kClerks[pick(5)])},
                        error))
            return false;
    }
    // The held lines by card as the desks leave them, a week of expired
    // lines at most: the history went in through their triggers.
    if (!ledger.flush(error) || !resumeStockLedger(db, error)
        || !forgetExpiredHeldLines(db, plan.today.toString(Qt::ISODate), error))
        return false;
    if (!tx.commit(error))
        return false;
    made->cards = cards.written();
    made->lines = lines.written();
    made->calls = calls.written();
    made->deposits = deposits.written();
    made->ledger = ledger.written();
    return true;
}

} // namespace sw
