// How long the wine card register takes to open on a venue's history and to
// follow a search typed into it, the stored-wine detail list to open, and
// the visible-card list to open, follow a typed card number and find a read
// card,
// beside what the database engine itself needs for the same statements (run
// bare, rows read and dropped).
//
//   registerbench --config sysconf.ini [--type 139] [--rounds 5]

#include "app/SysConf.h"
#include "app/Sysset.h"
#include "base/Clock.h"
#include "base/IniFile.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "desk/CardRegister.h"
#include "desk/QueryStoreWineDetailfrm.h"
#include "desk/SmallStoreWineListfrm.h"
#include "desk/StoreWineInfrm.h"
#include "desk/VisibleCardList.h"
#include "queries/StoredWineDetailQuery.h"
#include "queries/StoredWineTotals.h"
#include "ui/ModalRunner.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>
#include <QTextStream>

#include <algorithm>
#include <limits>

namespace {

class NoClockSetter : public sw::ClockSetter
{
public:
    bool setLocalTime(const QDateTime &) override { return true; }
};

QString option(const QStringList &args, const QString &name, const QString &fallback)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

struct Statement
{
    QString sql;
    sw::Params params;
};

// The engine's time for statements the screen ran: prepared, bound, every
// row read, nothing kept.
double bare(sw::Db &db, const QList<Statement> &statements)
{
    QElapsedTimer t;
    t.start();
    for (const Statement &s : statements) {
        QSqlQuery q = db.newQuery();
        q.prepare(s.sql);
        for (auto it = s.params.cbegin(); it != s.params.cend(); ++it)
            q.bindValue(QLatin1Char(':') + it.key(), it.value());
        q.exec();
        while (q.next())
            q.value(0);
    }
    return t.nsecsElapsed() / 1e6;
}

// Resident memory of this process, MB.
double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

template <typename F> double timed(F &&f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString config = option(args, QStringLiteral("--config"), QStringLiteral("sysconf.ini"));
    const QString typed = option(args, QStringLiteral("--type"), QStringLiteral("139"));
    const int rounds = option(args, QStringLiteral("--rounds"), QStringLiteral("5")).toInt();
    QTextStream out(stdout), err(stderr);

    sw::IniFile ini;
    ini.load(config);
    sw::SysConf conf;
    QString error;
    if (!sw::loadSysConf(ini, QFileInfo(config).absolutePath(), &conf, &error)) {
        err << error << Qt::endl;
        return 1;
    }
    sw::LogPrompter prompter;
    sw::Clock clock;
    NoClockSetter setter;
    sw::ExecModalRunner runner;
    sw::TSysset sys(prompter, clock, setter);
    sys.setConf(conf);
    if (!sys.acZuVor().open(&error) || !sys.LoadSystemParameters(&error)) {
        err << error << Qt::endl;
        return 1;
    }
    sys.operatorName = QStringLiteral("测量");

    QList<Statement> opening, typing;
    QList<Statement> *recording = nullptr;
    sys.acZuVor().setStatementObserver([&](const QString &sql, const sw::Params &params) {
        if (recording)
            recording->append({sql, params});
    });

    QList<double> open, key, openBare, keyBare;
    int cards = 0;
    const double rssBefore = residentMb();
    double rssRegister = 0;
    for (int round = 0; round < rounds; ++round) {
        opening.clear();
        typing.clear();
        recording = &opening;
        QElapsedTimer t;
        t.start();
        auto desk = std::make_unique<sw::TfrmStoreWineIn>(sys, runner);
        open << t.nsecsElapsed() / 1e6;
        if (round == 0)
            rssRegister = residentMb();
        auto *grid = desk->findChild<QAbstractItemView *>(QStringLiteral("grdStoreWineMain"));
        cards = grid->model()->rowCount();
        // The phone box, a key at a time: each key filters the open list and
        // loads the lines of the card that is then current.
        recording = &typing;
        auto *phone = desk->findChild<QLineEdit *>(QStringLiteral("edtPhone"));
        for (QChar c : typed) {
            t.restart();
            QTest::keyClick(phone, c.toLatin1());
            key << t.nsecsElapsed() / 1e6;
        }
        recording = nullptr;
        openBare << bare(sys.acZuVor(), opening);
        keyBare << bare(sys.acZuVor(), typing) / qMax(1, int(typed.size()));
    }
    // The detail list opens on its first page; the whole list read at once
    // is what opening cost before it was read in pages.
    QList<Statement> detail;
    QList<double> detailOpen, detailBare, detailWhole;
    int lines = 0;
    for (int round = 0; round < rounds; ++round) {
        detail.clear();
        recording = &detail;
        QElapsedTimer t;
        t.start();
        auto screen = std::make_unique<sw::TfrmQueryStoreWineDetail>(sys, runner);
        detailOpen << t.nsecsElapsed() / 1e6;
        recording = nullptr;
        detailBare << bare(sys.acZuVor(), detail);
        // Read whole once, and only a history that fits in memory as rows.
        lines = sys.acZuVor().scalar(QStringLiteral("Select COUNT(*) From StoredWine")).toInt();
        if (round > 0 || lines > 500000)
            continue;
        sw::StoredWineDetailQuery query(sys.acZuVor());
        query.setPageSize(std::numeric_limits<int>::max());
        std::unique_ptr<sw::RecordModel> all(sw::StoredWineDetailQuery::newModel(nullptr));
        t.restart();
        query.load(nullptr, all.get());
        detailWhole << t.nsecsElapsed() / 1e6;
    }
    // The next page of the detail list, and searches by a guest's name: a
    // fragment of two characters (no text index takes it) and a whole
    // name of three.
    const QString someName = sys.acZuVor()
                                 .scalar(QStringLiteral("Select Max(SWM_GuestName) From StoredWineMain Where "
                                                        "LENGTH(SWM_GuestName)=3"))
                                 .toString();
    const QString businessDay = sys.GetSystemDate();
    QList<double> detailNext, shortFragment, wholeName, totalsMonth, scan;
    for (int round = 0; round < rounds; ++round) {
        sw::StoredWineDetailQuery query(sys.acZuVor());
        std::unique_ptr<sw::RecordModel> rows(sw::StoredWineDetailQuery::newModel(nullptr));
        query.load(nullptr, rows.get());
        detailNext << timed([&] { rows->fetchMore(); });
        sw::StoredWineDetailQuery::Filter f;
        f.guest = QStringLiteral("先生");
        shortFragment << timed([&] { query.load(&f, rows.get()); });
        f.guest = someName;
        wholeName << timed([&] { query.load(&f, rows.get()); });
        // The totals of the last whole month before the business day.
        sw::StoredWineTotals totals(sys.acZuVor());
        sw::StoredWineTotals::Filter month;
        const QDate day = QDate::fromString(businessDay, Qt::ISODate);
        month.begin = QDate(day.year(), day.month(), 1).addMonths(-1);
        month.end = month.begin.addMonths(1).addDays(-1);
        month.businessDate = businessDay;
        std::unique_ptr<sw::RecordModel> sums(sw::StoredWineTotals::newModel(nullptr));
        totalsMonth << timed([&] { totals.load(month, sums.get()); });
        scan << bare(sys.acZuVor(), {{QStringLiteral("SELECT count(*), sum(SW_Quantity) FROM StoredWine"), {}}});
    }
    // The visible-card list: open, a card number typed a key at a time, and
    // the card found by the serial a reader gives (one card gets one).
    const QString someCard
        = sys.acZuVor()
              .scalar(QStringLiteral("Select Max(SW.SWM_No) From StoredWine SW Inner Join StoredWineMain SWM On "
                                     "SW.SWM_No=SWM.SWM_No Where SW_Resumed=0 And SW_OpenedFlag=0 And "
                                     "SWM_Resumed=0 And SWM_IfWriteOff=0"))
              .toString();
    // The bar the card's wine was stored at reads it.
    sys.barNo = sys.acZuVor()
                    .scalar(QStringLiteral("Select Max(SW_StorePrintSetNo) From StoredWine Where SWM_No=:no And "
                                           "SW_OpenedFlag=0"),
                            {{QStringLiteral("no"), someCard}})
                    .toString();
    sys.acZuVor().exec(QStringLiteral("Update StoredWineMain Set SWM_StoreCardID='BENCH1' Where SWM_No=:no"),
                       {{QStringLiteral("no"), someCard}});
    QList<Statement> listOpening, reading;
    QList<double> listOpen, listOpenBare, listKey, readCard, readBare;
    // Each keystroke apart too: the first keys walk the held lines, the
    // later ones may start from the cards the text index finds.
    QList<double> listKeyAt[4];
    int listed = 0;
    for (int round = 0; round < rounds; ++round) {
        listOpening.clear();
        reading.clear();
        recording = &listOpening;
        QElapsedTimer t;
        t.start();
        auto list = std::make_unique<sw::TfrmSmallStoreWineList>(sys, runner);
        listOpen << t.nsecsElapsed() / 1e6;
        recording = nullptr;
        listOpenBare << bare(sys.acZuVor(), listOpening);
        listed = list->findChild<QAbstractItemView *>(QStringLiteral("grddbvStoreWineMainList"))->model()->rowCount();
        auto *number = list->findChild<QLineEdit *>(QStringLiteral("edtNo"));
        const QString typedNo = someCard.right(4);
        for (int k = 0; k < typedNo.size(); ++k) {
            t.restart();
            QTest::keyClick(number, typedNo.at(k).toLatin1());
            const double ms = t.nsecsElapsed() / 1e6;
            listKey << ms;
            if (k < 4)
                listKeyAt[k] << ms;
        }
        recording = &reading;
        t.restart();
        const QString found = sw::VisibleCardList(sys.acZuVor()).cardBySerial(QStringLiteral("BENCH1"), sys.barNo);
        readCard << t.nsecsElapsed() / 1e6;
        recording = nullptr;
        readBare << bare(sys.acZuVor(), reading);
        if (found.isEmpty())
            err << "the read card was not found" << Qt::endl;
    }
    // Rare fragments typed whole: a held card's guest, phone (its last
    // seven digits), member number and card number in the visible-card
    // list, the phone in the register, the card number in the detail list;
    // and the totals of one bar and of a range inside
    // months.
    auto ofCard = [&](const char *column) {
        return sys.acZuVor()
            .scalar(QStringLiteral("Select %1 From StoredWineMain Where SWM_No=:no").arg(QLatin1String(column)),
                    {{QStringLiteral("no"), someCard}})
            .toString()
            .trimmed();
    };
    const QString guest = ofCard("SWM_GuestName"), phone = ofCard("SWM_TelNo").right(7);
    const QString member
        = sys.acZuVor()
              .scalar(QStringLiteral("Select Max(SWM.SWM_VIPCardNo) From StoredWineMain SWM Inner Join "
                                     "StoredWine SW On SW.SWM_No=SWM.SWM_No Where SW_Resumed=0 And "
                                     "SW_CanceledFlag=0 And SW_TurnedStore=0 And SW_EndDate>=:d"),
                      {{QStringLiteral("d"), businessDay}})
              .toString()
              .trimmed();
    QList<double> rareGuest, rarePhone, rareMember, rareNo, detailRareNo, registerRare, totalsBar, totalsInside;
    int rareFound = 0;
    for (int round = 0; round < rounds; ++round) {
        sw::VisibleCardList list(sys.acZuVor());
        std::unique_ptr<sw::RecordModel> m(sw::VisibleCardList::newCardModel(nullptr));
        rareGuest << timed([&] { list.loadCards(false, businessDay, m.get(), {{}, {}, guest, {}, {}, false}); });
        rareFound = m->rowCount();
        rarePhone << timed([&] { list.loadCards(false, businessDay, m.get(), {{}, {}, {}, {}, phone, true}); });
        rareMember << timed([&] { list.loadCards(false, businessDay, m.get(), {{}, {}, {}, member, {}, false}); });
        rareNo << timed([&] { list.loadCards(false, businessDay, m.get(), {someCard, {}, {}, {}, {}, false}); });
        sw::StoredWineDetailQuery detail(sys.acZuVor());
        std::unique_ptr<sw::RecordModel> detailRows(sw::StoredWineDetailQuery::newModel(nullptr));
        sw::StoredWineDetailQuery::Filter byNo;
        byNo.cardNo = someCard;
        detailRareNo << timed([&] { detail.load(&byNo, detailRows.get()); });
        sw::CardRegister reg(sys.acZuVor(), clock);
        std::unique_ptr<sw::RecordModel> cardsFound(sw::CardRegister::newCardModel(nullptr));
        registerRare << timed([&] { reg.loadCards(cardsFound.get(), {{}, {}, {}, phone}); });
        sw::StoredWineTotals totals(sys.acZuVor());
        sw::StoredWineTotals::Filter f;
        const QDate day = QDate::fromString(businessDay, Qt::ISODate);
        f.begin = QDate(day.year(), day.month(), 1).addMonths(-1);
        f.end = f.begin.addMonths(1).addDays(-1);
        f.businessDate = businessDay;
        f.barNo = sys.barNo;
        std::unique_ptr<sw::RecordModel> sums(sw::StoredWineTotals::newModel(nullptr));
        totalsBar << timed([&] { totals.load(f, sums.get()); });
        f.barNo.clear();
        f.begin = f.begin.addDays(14);
        f.end = day;
        totalsInside << timed([&] { totals.load(f, sums.get()); });
    }
    if (rareFound == 0)
        err << "the held card's guest was not found in the visible-card list" << Qt::endl;
    out << QStringLiteral("engine %1, %2 open cards, %3 rounds\n")
               .arg(sw::engineName(conf.database.engine))
               .arg(cards)
               .arg(rounds);
    out << QStringLiteral("open %1 ms (engine %2 ms); key %3 ms (engine %4 ms)\n")
               .arg(median(open), 0, 'f', 1)
               .arg(median(openBare), 0, 'f', 1)
               .arg(median(key), 0, 'f', 1)
               .arg(median(keyBare), 0, 'f', 1);
    out << QStringLiteral("detail list of %1 lines: open %2 ms (engine %3 ms); whole list at once %4 ms\n")
               .arg(lines)
               .arg(median(detailOpen), 0, 'f', 1)
               .arg(median(detailBare), 0, 'f', 1)
               .arg(median(detailWhole), 0, 'f', 1);
    out << QStringLiteral("visible-card list of %1 cards: open %2 ms (engine %3 ms); key %4 ms; read card %5 ms "
                          "(engine %6 ms)\n")
               .arg(listed)
               .arg(median(listOpen), 0, 'f', 1)
               .arg(median(listOpenBare), 0, 'f', 1)
               .arg(median(listKey), 0, 'f', 1)
               .arg(median(readCard), 0, 'f', 1)
               .arg(median(readBare), 0, 'f', 1);
    // One figure a line, for bench/scale-run.
    const QList<std::pair<const char *, double>> figures{
        {"register_open", median(open)},
        {"register_key", median(key)},
        {"register_rss", rssRegister},
        {"register_rss_growth", rssRegister - rssBefore},
        {"list_open", median(listOpen)},
        {"list_key", median(listKey)},
        {"list_key_1", median(listKeyAt[0])},
        {"list_key_2", median(listKeyAt[1])},
        {"list_key_3", median(listKeyAt[2])},
        {"list_key_4", median(listKeyAt[3])},
        {"list_read_card", median(readCard)},
        {"detail_first", median(detailOpen)},
        {"detail_next", median(detailNext)},
        {"detail_short_fragment", median(shortFragment)},
        {"detail_whole_name", median(wholeName)},
        {"totals_month", median(totalsMonth)},
        {"totals_bar_month", median(totalsBar)},
        {"totals_inside_months", median(totalsInside)},
        {"list_rare_guest", median(rareGuest)},
        {"list_rare_phone", median(rarePhone)},
        {"list_rare_member", median(rareMember)},
        {"list_rare_no", median(rareNo)},
        {"detail_rare_no", median(detailRareNo)},
        {"register_rare_phone", median(registerRare)},
        {"scan", median(scan)},
    };
    for (const auto &[name, value] : figures)
        out << "figure " << name << ' ' << QString::number(value, 'f', 1) << '\n';
    return 0;
}
