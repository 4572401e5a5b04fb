/*
 * Plays one transfer of a member's wine from end to end between two branches, each with its own
 * PostgreSQL database, both registered in a third one that serves as the member centre. A window
 * at branch A sends a line and yields the slip's number, a window at branch B receives by that
 * number, and a new window at A reads the changed state and is refused a cancellation. The steps
 * build on each other: the number taken from A's prompt is what B types, and the registrations are
 * removed last.
 */
#include "desk/StoreWineTransferfrm.h"

#include "reports/DefaultDesigns.h"

#include "support/ChainFixture.h"
#include "support/Screenshot.h"
#include "support/TestSysset.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

using namespace sw;
using namespace sw::test;

namespace {

template <typename T> T *child(QWidget &w, const char *name)
{
    // The widget is looked up by object name and type together. A miss ends the run through
    // qFatal, so callers use the result without a null check.
    T *c = w.findChild<T *>(QLatin1String(name));
    if (!c)
        qFatal("no %s", name);
    return c;
}

// A branch of the chain: its venue, its number, the member centre.
bool branch(TestSysset &t, const QString &no, TestDb &centre)
{
    t.printToFolder();
    QString error;
    if (!installDefaultDesigns(t.db.db(), &error))
        return false;
    t.sys.params.vipWithCenter = true;
    t.sys.params.branchNo = no;
    // The settings come from the one centre both branches are given, so what A writes there B can
    // read.
    t.sys.acCenterDB().reconfigure(centre.settings());
    return t.sys.acCenterDB().open();
}

} // namespace

class TestTransferScreen : public QObject
{
    Q_OBJECT

private slots:
    void sentAtOneBranchReceivedAtTheOther();
};

// The bar at A checks the member's lines it sends and prints the slip; the
// bar at B types the slip's number; A's list then says received.
void TestTransferScreen::sentAtOneBranchReceivedAtTheOther()
{
    if (!testEngines().contains(Engine::Postgres))
        QSKIP("a chain's member centre is PostgreSQL (STOREWINE_TEST_PG)");
    TestDb centre(Engine::Postgres, false);
    TestSysset a(Engine::Postgres), b(Engine::Postgres);
    QVERIFY(centre.isValid() && a.isValid() && b.isValid());
    const QString aNo = runBranchNo("A"), bNo = runBranchNo("B");
    QVERIFY(branch(a, aNo, centre) && branch(b, bNo, centre));
    ChainBranches setup(centre.db(), CodecKeys());
    Failure failure;
    QVERIFY2(setup.add(branchOf(a.db, aNo, QStringLiteral("滨江店")), &failure), qPrintable(failure.text()));
    QVERIFY2(setup.add(branchOf(b.db, bNo, QStringLiteral("西湖店")), &failure), qPrintable(failure.text()));
    QVERIFY(b.db.insert(QStringLiteral("StoreWineType"), {{{"SWT_Name", "普通存酒"}}}));
    // Card 0000071 of member M11 gets two lines: row 0 with two whole bottles and row 1 with half
    // an opened one.
    QVERIFY(a.db.insert(
        QStringLiteral("StoredWineMain"),
        {{{"SWM_No", "0000071"}, {"SWM_GuestName", "孙先生"}, {"SWM_VIPID", "M11"}, {"SWM_VIPCardNo", "88001"}}}));
    QVERIFY(a.db.insert(QStringLiteral("StoredWine"),
                        {{{"SW_No", "0000711"},
                          {"SWM_No", "0000071"},
                          {"FD_No", "10001"},
                          {"SW_FoodName", "芝华士12年"},
                          {"SW_Quantity", 2},
                          {"SW_EndDate", "2027-03-01"}},
                         {{"SW_No", "0000712"},
                          {"SWM_No", "0000071"},
                          {"FD_No", "20001"},
                          {"SW_FoodName", "拉菲传奇"},
                          {"SW_OpenedFlag", 1},
                          {"SW_SpareQuantity", 0.5},
                          {"SW_EndDate", "2027-01-20"}}}));

    // Declared outside the window's block because branch B and the later cancellation need the
    // number after A's first window is gone.
    QString no;
    {
        TfrmStoreWineTransfer screen(a.sys, a.services.transfers);
        screen.show();
        screen.showCard(QStringLiteral("0000071"));
        auto *lines = child<QTableWidget>(screen, "grdCardLines");
        QCOMPARE(lines->rowCount(), 2);
        auto *to = child<QComboBox>(screen, "cmbToBranch");
        QCOMPARE(to->count(), 1); // the other branch only
        QCOMPARE(to->currentData().toString(), bNo);
        lines->item(1, 0)->setCheckState(Qt::Unchecked); // the opened bottle stays
        // The answer is queued before the click, since the question comes up while the click is
        // being handled.
        a.prompter.answer(AnswerYes);
        QTest::mouseClick(child<QPushButton>(screen, "btnSend"), Qt::LeftButton);
        const QStringList said = a.prompter.texts();
        QCOMPARE(said.size(), 2);
        QVERIFY2(said[1].startsWith(QStringLiteral("已调出,调拨单号%1-").arg(aNo)), qPrintable(said.join(u'|')));
        // The first text is the question, the second the notice. Everything after the label 调拨单号
        // is the number, its dash included.
        no = said[1].section(QStringLiteral("调拨单号"), 1);
        // The sent line has left the card, so only the unticked opened bottle remains.
        QCOMPARE(lines->rowCount(), 1);
        auto *sent = child<QTableWidget>(screen, "grdSent");
        QCOMPARE(sent->rowCount(), 1);
        QCOMPARE(sent->item(0, 0)->text(), no);
        QCOMPARE(sent->item(0, 3)->text(), QStringLiteral("已调出"));
        // The slip for the bottles' journey.
        QCOMPARE(QDir(a.sys.conf().pdfFolder).entryList({QStringLiteral("*.pdf")}).size(), 1);
        saveScreenshot(screen, QStringLiteral("TfrmStoreWineTransfer"));
    }
    {
        TfrmStoreWineTransfer screen(b.sys, b.services.transfers);
        screen.show();
        child<QTabWidget>(screen, "tabTransfer")->setCurrentIndex(1);
        child<QLineEdit>(screen, "edtTransferNo")->setText(no);
        QTest::mouseClick(child<QPushButton>(screen, "btnReceive"), Qt::LeftButton);
        // A good receipt asks nothing and reports in the label; a prompt here would be an error,
        // so its text is shown.
        QVERIFY2(b.prompter.texts().isEmpty(), qPrintable(b.prompter.texts().join(u'|')));
        auto *got = child<QTableWidget>(screen, "grdReceived");
        QCOMPARE(got->rowCount(), 1);
        QCOMPARE(got->item(0, 0)->text(), QStringLiteral("芝华士12年"));
        QCOMPARE(got->item(0, 2)->text(), QStringLiteral("2"));
        QCOMPARE(got->item(0, 4)->text(), QStringLiteral("2027-03-01"));
        QVERIFY(child<QLabel>(screen, "lblReceived")->text().contains(QStringLiteral("孙先生")));
        QVERIFY(child<QLineEdit>(screen, "edtTransferNo")->text().isEmpty());
        saveScreenshot(screen, QStringLiteral("TfrmStoreWineTransfer-receive"));
        // The slip scanned twice: nothing twice.
        child<QLineEdit>(screen, "edtTransferNo")->setText(no);
        QTest::mouseClick(child<QPushButton>(screen, "btnReceive"), Qt::LeftButton);
        QVERIFY(child<QLabel>(screen, "lblReceived")->text().contains(QStringLiteral("没有重复入账")));
        // The label alone could mislead; one row in B's table shows the second scan added no line.
        QCOMPARE(b.db.count(QStringLiteral("StoredWine")), 1);
    }
    {
        TfrmStoreWineTransfer screen(a.sys, a.services.transfers);
        screen.show();
        auto *sent = child<QTableWidget>(screen, "grdSent");
        QCOMPARE(sent->item(0, 3)->text(), QStringLiteral("已接收"));
        sent->selectRow(0);
        // Earlier texts are dropped so that index 0 is this question and index 1 the refusal. If
        // no refusal came, value(1) gives an empty string and the comparison fails without a
        // crash.
        a.prompter.clear();
        a.prompter.answer(AnswerYes);
        QTest::mouseClick(child<QPushButton>(screen, "btnCancelTransfer"), Qt::LeftButton);
        QCOMPARE(a.prompter.texts().value(1), QStringLiteral("调拨单%1已被接收,不能撤销").arg(no));
    }
    QVERIFY2(setup.remove(aNo, &failure), qPrintable(failure.text()));
    QVERIFY2(setup.remove(bNo, &failure), qPrintable(failure.text()));
}

QTEST_MAIN(TestTransferScreen)
#include "tst_transferscreen.moc"
