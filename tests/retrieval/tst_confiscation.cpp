/*
 * Checks the confiscation of expired stored wine at two levels: the Confiscation service, and the
 * two screens that use it. venue() fills the database with eight lines that differ in expiry, bar
 * and state, and nearly all expected counts follow from that set. The service tests filter
 * candidates, confiscate them and read the history; the screen tests click the real buttons and
 * compare the messages collected by the prompter with the tables. The export test sends the
 * history grid to a workbook and reads it back.
 */
#include "retrieval/Confiscation.h"
#include "retrieval/QueryTurnedStoreWinefrm.h"
#include "retrieval/TurnedStoreWinefrm.h"

#include "base/Pubs.h"

#include "support/HostTools.h"
#include "support/Screenshot.h"
#include "support/TestSysset.h"
#include "support/XlsReadBack.h"
#include "ui/GridExport.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPushButton>

#include <QTest>

using namespace sw;
using namespace sw::test;

namespace {

// Lines of card 0000001 expiring around 2026-12-13: whole (bar 01), opened
// with 0.3 and 0.8 left, one without a bar, one taken with 2 bottles
// exchanged, one cancelled, one already confiscated, one not yet due.
bool venue(TestSysset &t)
{
    // Builds one line of the card; fields not named here, such as the taken, cancelled and
    // confiscated flags, are left to the defaults of the table.
    auto line = [](const char *no, const char *end, int opened, int bottles, double spare, const char *bar) {
        return Params{{"SW_No", no},
                      {"SWM_No", "0000001"},
                      {"FD_No", "10001"},
                      {"SW_FoodName", "芝华士12年"},
                      {"SW_OpenedFlag", opened},
                      {"SW_Quantity", bottles},
                      {"SW_SpareQuantity", spare},
                      {"SW_StoreDate", "2026-09-01"},
                      {"SW_EndDate", end},
                      {"SW_StorePrintSetNo", QString::fromUtf8(bar)}};
    };
    // The changes below go by position: 4 is X1, 5 is C1, 6 is T1. A line added in front of them
    // would shift the flags to the wrong lines, so add new ones at the end.
    QList<Params> lines{line("W1", "2026-12-13", 0, 3, 0, "01"),   line("O1", "2026-12-01", 1, 0, 0.3, "01"),
                        line("O2", "2026-12-01", 1, 0, 0.8, "01"), line("N1", "2026-12-10", 0, 2, 0, ""),
                        line("X1", "2026-12-05", 0, 4, 0, "02"),   line("C1", "2026-12-01", 0, 1, 0, "01"),
                        line("T1", "2026-12-01", 0, 1, 0, "01"),   line("F1", "2026-12-14", 0, 1, 0, "01")};
    lines[4].insert("SW_Resumed", 1);
    lines[4].insert("SW_ResumeExchangeQuantity", 2);
    lines[5].insert("SW_CanceledFlag", 1);
    lines[6].insert("SW_TurnedStore", 1);
    // Gives the history one date before any test confiscates anything.
    lines[6].insert("SW_TurnedDate", "2026-12-10");
    // The chain stops at the first insert that fails, and the false it returns fails the QVERIFY
    // of the caller.
    return t.db.insert(QStringLiteral("PrintFoodSet"),
                       {{{"PFS_No", "01"}, {"PFS_Name", "一楼吧台"}, {"PFS_CanStoreWine", 1}},
                        {{"PFS_No", "02"}, {"PFS_Name", "二楼吧台"}, {"PFS_CanStoreWine", 1}}})
        && t.db.insert(QStringLiteral("Food"), {{{"FD_No", "10001"}, {"FD_Name", "芝华士12年"}}})
        && t.db.insert(QStringLiteral("StoredWineMain"), {{{"SWM_No", "0000001"}, {"SWM_GuestName", "孙先生"}}})
        && t.db.insert(QStringLiteral("StoredWine"), lines);
}

// Sorts the line numbers, so that a comparison does not depend on the order in which the model
// lists them.
QStringList numbers(RecordModel *m)
{
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->text(r, QStringLiteral("SW_No"));
    out.sort();
    return out;
}

} // namespace

class TestConfiscation : public QObject
{
    Q_OBJECT

private slots:
    void candidates_data();
    void candidates();
    void confiscate_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void confiscate();
    void screenConfiscatesTheTicked_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void screenConfiscatesTheTicked();
    void screenSaysWhyNothingWasConfiscated_data();
    void screenSaysWhyNothingWasConfiscated();
    void historyExports_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void historyExports();
};

void TestConfiscation::candidates_data()
{
    addEngineColumn();
    QTest::addColumn<int>("bottles");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QStringList>("expected");
    for (Engine e : testEngines()) {
        const QByteArray n = engineName(e).toLatin1();
        // An empty bar means no restriction by bar. X1 is among the whole lines although it was
        // taken, because of its 2 exchanged bottles.
        QTest::addRow("%s whole, every bar", n.constData())
            << e << int(Confiscation::Filter::Whole) << 0.0 << 0.0 << "" << QStringList{"N1", "W1", "X1"};
        // A named bar keeps the lines stored under it: N1 has none and X1 belongs to 02, so only
        // W1 remains.
        QTest::addRow("%s whole, bar 01", n.constData())
            << e << int(Confiscation::Filter::Whole) << 0.0 << 0.0 << "01" << QStringList{"W1"};
        // A range of 0 to 0 sets no limit, otherwise neither 0.3 nor 0.8 would pass.
        QTest::addRow("%s opened, any remainder", n.constData())
            << e << int(Confiscation::Filter::Opened) << 0.0 << 0.0 << "" << QStringList{"O1", "O2"};
        // 0.3 lies below the range and drops out; 0.8 lies inside it.
        QTest::addRow("%s opened, 0.5 to 1", n.constData())
            << e << int(Confiscation::Filter::Opened) << 0.5 << 1.0 << "" << QStringList{"O2"};
        QTest::addRow("%s all", n.constData())
            << e << int(Confiscation::Filter::All) << 0.0 << 0.0 << "" << QStringList{"N1", "O1", "O2", "W1", "X1"};
    }
}

// The expiry date itself counts; cancelled, confiscated and lines not due
// never show; lines without a bar show under every bar.
void TestConfiscation::candidates()
{
    SW_ENGINE_SYS(t);
    QFETCH(int, bottles);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(QString, bar);
    QFETCH(QStringList, expected);
    QVERIFY(venue(t));
    Confiscation c(t.sys.acZuVor(), t.sys.clock());
    Confiscation::Filter f;
    // W1 expires on this very day and is due; F1, one day later, is not.
    f.endDate = QDate(2026, 12, 13);
    // The data column carries the choice as an int, which needs no metatype of its own, and it is
    // cast back here.
    f.bottles = Confiscation::Filter::Bottles(bottles);
    f.minSpare = min;
    f.maxSpare = max;
    f.barNo = bar;
    // Created without a parent, so the unique_ptr alone owns the model.
    std::unique_ptr<RecordModel> m(Confiscation::newCandidateModel(nullptr));
    QVERIFY(c.loadCandidates(f, m.get()));
    QCOMPARE(numbers(m.get()), expected);
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->text(r, QStringLiteral("SW_No")) == QLatin1String("X1")) {
            // Four bottles were stored, but a taken line shows none of them: what can still be
            // confiscated is the 2 exchanged ones in the other column.
            QCOMPARE(m->value(r, QStringLiteral("SW_Quantity")).toInt(), 0);
            QCOMPARE(m->value(r, QStringLiteral("SW_ResumeExchangeQuantity")).toInt(), 2);
            QCOMPARE(m->text(r, QStringLiteral("PFS_Name")), QStringLiteral("二楼吧台"));
        }
}

// The ticked lines are confiscated with a ledger row for each line that has
// a bar (the exchanged bottles for a taken line); the others stay.
void TestConfiscation::confiscate()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    Confiscation c(t.sys.acZuVor(), t.sys.clock());
    Confiscation::Filter f;
    // The other fields keep their defaults, which select whole bottles of every bar: W1, N1 and
    // X1, without the opened O1 and O2.
    f.endDate = QDate(2026, 12, 13);
    std::unique_ptr<RecordModel> m(Confiscation::newCandidateModel(nullptr));
    QVERIFY(c.loadCandidates(f, m.get()));
    // Lines are handed over by SW_ID, not by row, so the list stays valid when the model is
    // reloaded.
    QList<qint64> ticked;
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->text(r, QStringLiteral("SW_No")) != QLatin1String("W1")) // unticked
            ticked << m->value(r, QStringLiteral("SW_ID")).toLongLong();
    QCOMPARE(ticked.size(), 2);
    int done = 0;
    Failure failure;
    QVERIFY2(c.confiscate(t.sys.session(), ticked, &done, &failure), qPrintable(failure.text()));
    QCOMPARE(done, 2);
    // Both lines carry bar 01 here although X1 was stored at 02 and N1 nowhere, so this column
    // does not repeat the bar of storage. T1 is not counted, as venue() gave it no operator.
    QCOMPARE(t.db.count(QStringLiteral("StoredWine"),
                        QStringLiteral("SW_TurnedStore=1 AND SW_TurnedOperater='管理员' AND SW_TurnedPrintSetNo='01'")),
             2);
    QCOMPARE(t.db.count(QStringLiteral("StoredWine"), QStringLiteral("SW_No='W1' AND SW_TurnedStore=0")), 1);
    QCOMPARE(t.db.count(QStringLiteral("StoredWineChongGong")), 1); // N1 has no bar
    // This row is X1: its quantity is the 2 exchanged bottles, not the 4 stored, and its bar is
    // the one of storage.
    QCOMPARE(t.db.count(QStringLiteral("StoredWineChongGong"),
                        QStringLiteral("SWC_Quantity=2 AND SWC_PrintSetNo='02' AND SWC_ClerkNo='001'")),
             1);
    // Again (another PC had the same list): nothing twice.
    QVERIFY(c.confiscate(t.sys.session(), ticked, &done, &failure));
    // Finding nothing left to do is a success with a count of 0, not a failure.
    QCOMPARE(done, 0);
    QCOMPARE(t.db.count(QStringLiteral("StoredWineChongGong")), 1);
    QVERIFY(c.loadCandidates(f, m.get()));
    QCOMPARE(numbers(m.get()), QStringList{"W1"});
    // The history by date.
    QCOMPARE(c.dates(), (QStringList{"2026-12-10", "2026-12-13"}));
    // The history goes into the model that held the candidates and replaces its rows: N1 and X1
    // are the two of that day.
    QVERIFY(c.loadHistory(QStringLiteral("2026-12-13"), m.get()));
    QCOMPARE(m->rowCount(), 2);
}

// Every candidate starts ticked; an unticked one stays after "&T.确定充公",
// and the confiscated ones leave the list.
void TestConfiscation::screenConfiscatesTheTicked()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    TfrmTurnedStoreWine screen(t.sys, t.services.confiscation, t.services.lookups);
    auto *bar = screen.findChild<QComboBox *>(QStringLiteral("cbPrintSet"));
    QCOMPARE(bar->currentText(), QStringLiteral("一楼吧台")); // the operator's bar
    // The first entry lifts the restriction to one bar; with the operator's bar 01 the query would
    // give W1 alone instead of the three lines.
    bar->setCurrentIndex(0);
    screen.Query();
    auto *grid = screen.findChild<QAbstractItemView *>(QStringLiteral("grdCandidates"));
    QCOMPARE(grid->model()->rowCount(), 3);
    // Column 0 carries the tick box, which is read and set through Qt::CheckStateRole.
    const QModelIndex first = grid->model()->index(0, 0);
    QCOMPARE(first.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QVERIFY(grid->model()->setData(first, Qt::Unchecked, Qt::CheckStateRole));
    // Read before the click, because the list is loaded anew afterwards and the kept line may then
    // stand in another row.
    const QString kept = grid->model()->index(0, 1).data().toString();
    QVERIFY(fitsTheBar(screen));
    saveScreenshot(screen, QStringLiteral("TfrmTurnedStoreWine"));
    QTest::mouseClick(screen.findChild<QPushButton *>(QStringLiteral("btnTurned")), Qt::LeftButton);
    QCOMPARE(t.prompter.texts(), (QStringList{"是否确认将选中的过期存酒充公?", "存酒充公完成!"}));
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(grid->model()->index(0, 1).data().toString(), kept);
    // The two ticked lines and T1, which was confiscated from the start.
    QCOMPARE(t.db.count(QStringLiteral("StoredWine"), QStringLiteral("SW_TurnedStore=1")), 3);
}

void TestConfiscation::screenSaysWhyNothingWasConfiscated_data()
{
    addEngineColumn();
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("said"); // after the question, as the operator reads it
    for (const Engine e : testEngines()) {
        const QString engine = e == Engine::Sqlite ? QStringLiteral("sqlite") : QStringLiteral("postgres");
        // The database's own words follow the operator's sentence.
        QTest::newRow(qPrintable(engine + QStringLiteral(", refused")))
            << e << QStringLiteral("refused") << kSaveFailedText + QLatin1Char('\n');
        // A lost link says what the staff can mend, and nothing of the driver.
        QTest::newRow(qPrintable(engine + QStringLiteral(", link lost")))
            << e << QStringLiteral("link lost") << kSaveFailedText;
    }
}

// A confiscation that does not go through is said once, through the same
// wording as every screen's, and leaves every line as it was.
void TestConfiscation::screenSaysWhyNothingWasConfiscated()
{
    SW_ENGINE_SYS(t);
    QFETCH(QString, fault);
    QFETCH(QString, said);
    QVERIFY(venue(t));
    TfrmTurnedStoreWine screen(t.sys, t.services.confiscation, t.services.lookups);
    // All bars, so that X1 is in the list: it has a bar and therefore brings about a ledger row.
    screen.findChild<QComboBox *>(QStringLiteral("cbPrintSet"))->setCurrentIndex(0);
    screen.Query();
    Db &db = t.sys.acZuVor();
    // The fault is set up after Query(), so the list is loaded normally and the trouble meets the
    // confiscation alone.
    if (fault == QLatin1String("refused")) {
        // The ledger row of a line with a bar is the write it meets.
        QVERIFY(execOwn(db,
                        engine == Engine::Sqlite
                            ? QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON StoredWineChongGong BEGIN "
                                             "SELECT RAISE(ABORT, 'stock count in progress'); END")
                            : QStringLiteral("ALTER TABLE StoredWineChongGong ADD CONSTRAINT stock_count_in_progress "
                                             "CHECK (SWC_Quantity<0)")));
    } else {
        // The server goes away once the confiscation has begun.
        db.setStatementObserver([&db](const QString &, const Params &) { db.close(); });
    }
    QTest::mouseClick(screen.findChild<QPushButton *>(QStringLiteral("btnTurned")), Qt::LeftButton);
    // Taken off before the connection is opened again, or the next statement would close it once
    // more.
    db.setStatementObserver({});
    const QStringList texts = t.prompter.texts();
    // The question and one message; a failure reported twice would make three.
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts.first(), QStringLiteral("是否确认将选中的过期存酒充公?"));
    if (fault == QLatin1String("refused")) {
        QVERIFY2(texts.last().startsWith(said), qPrintable(texts.last()));
        // SQLite gives the text of the trigger and PostgreSQL the name of the constraint, and
        // "stock" occurs in both.
        QVERIFY2(texts.last().contains(QLatin1String("stock")), qPrintable(texts.last()));
    } else {
        QCOMPARE(texts.last(), said);
        QVERIFY(db.open());
    }
    // T1 alone, as before the click: the lines already marked in the failed attempt have been
    // rolled back.
    QCOMPARE(t.db.count(QStringLiteral("StoredWine"), QStringLiteral("SW_TurnedStore=1")), 1);
}

// The history opens on the first date; its lines go to a workbook another
// program reads back: captions, Chinese text, numbers as numbers.
void TestConfiscation::historyExports()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    TfrmQueryTurnedStoreWine history(t.sys, t.services.confiscation);
    auto *dates = history.findChild<QAbstractItemView *>(QStringLiteral("grdDates"));
    auto *lines = history.findChild<QAbstractItemView *>(QStringLiteral("grdDetail"));
    // T1 is the only line confiscated so far, hence one date and one line.
    QCOMPARE(dates->model()->rowCount(), 1);
    QCOMPARE(lines->model()->rowCount(), 1);
    QVERIFY(fitsTheBar(history));
    saveScreenshot(history, QStringLiteral("TfrmQueryTurnedStoreWine"));
    // Given without an extension; the export adds ".xls", as the message and the reading below
    // show.
    const QString path = t.db.dir() + QStringLiteral("/充公");
    // Stands in for the file dialog, which would wait for a user. The function refers to the local
    // path, so it is removed right after the click.
    SetExportPathAsker([&](QWidget *, const QString &) { return path; });
    t.prompter.clear();
    QTest::mouseClick(history.findChild<QPushButton *>(QStringLiteral("btnExport")), Qt::LeftButton);
    SetExportPathAsker({});
    QCOMPARE(t.prompter.texts(), QStringList{ExportedText(path + QStringLiteral(".xls"))});
    QString error;
    SW_SKIP_WITHOUT_HOST_TOOLS();
    const QJsonArray rows = readBack(path + QStringLiteral(".xls"), &error);
    QVERIFY2(rows.size() == 3, qPrintable(error)); // titles, the line, the footer
    QCOMPARE(rows[0].toArray().size(), 12);
    QCOMPARE(rows[0].toArray()[0].toArray()[1].toString(), QStringLiteral("酒卡号"));
    QCOMPARE(rows[1].toArray()[1].toArray()[1].toString(), QStringLiteral("孙先生"));
    QCOMPARE(rows[1].toArray()[5].toArray()[0].toInt(), 2); // 存量, a number
    QCOMPARE(rows[1].toArray()[5].toArray()[1].toDouble(), 1.0);
    // The footer adds up one line, so the sum equals the 1.0 of T1 above it.
    QCOMPARE(rows[2].toArray()[5].toArray()[1].toDouble(), 1.0); // the sum of 存量
}

// The screens are widgets and need a QApplication, which the GUI-less variant of this macro would
// not create.
QTEST_MAIN(TestConfiscation)
#include "tst_confiscation.moc"
