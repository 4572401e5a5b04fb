/*
 * Clicks through the stored wine register and the dialogs it opens, and calls CardRegister
 * directly for paging, date windows, line tones and query plans, checking what reaches the
 * database, the lists and the printed slips. A test that needs data builds its own TestSysset,
 * seeds it with venue(), cardsWithLines() or manyCards(), sets rights and parameters, and only
 * then constructs the desk. TestModalRunner takes the place of modal execution: its handler
 * receives an opened dialog, fills it in, clicks, and returns the dialog's result to the desk.
 * Apart from lineTone and plansOnSqlite, the tests take their engine from their data rows.
 */
#include "deposit/LineHistoryfrm.h"
#include "deposit/SaveStoreWinefrm.h"
#include "deposit/StoreWineMainfrm.h"
#include "desk/CardRegister.h"
#include "desk/StoreWineInfrm.h"
#include "retrieval/ModifyStoreWineEndDatefrm.h"
#include "retrieval/ResumeStoreWinefrm.h"
#include "retrieval/SmallStoreWineViewfrm.h"
#include "retrieval/ViewStoreWineTotalfrm.h"
#include "session/SelectAuthorizeClerkfrm.h"

#include "reports/DefaultDesigns.h"

#include "base/Pubs.h"

#include "support/HostTools.h"
#include "support/PdfText.h"
#include "support/QueryPlan.h"
#include "support/Screenshot.h"
#include "support/TestModalRunner.h"
#include "support/TestSysset.h"
#include "support/VenueStatistics.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

using namespace sw;
using namespace sw::test;

namespace {

// Base data under both larger fixtures: print designs, one store type and two drinks. Drink 10001
// has a limit for whole bottles and 10002 one for opened bottles, so a test can deposit one of
// each kind. The chain stops at the first insert that fails and returns false, which is why
// callers wrap the fixture in QVERIFY.
bool venue(TestSysset &t)
{
    // Goes before any desk is built, since the tests count and read their slips afterwards through
    // t.slips->written().
    t.printToFolder();
    QString error;
    return installDefaultDesigns(t.db.db(), &error)
        && t.db.insert(QStringLiteral("StoreWineType"), {{{"SWT_Name", "普通存酒"}}})
        && t.db.insert(QStringLiteral("Food"),
                       {{{"FD_No", "10001"},
                         {"FD_Name", "芝华士12年"},
                         {"FD_InputCode", "ZHS"},
                         {"FD_CanStore", 1},
                         {"FD_StoreLimitDays", 90}},
                        {{"FD_No", "10002"},
                         {"FD_Name", "拉菲传奇"},
                         {"FD_InputCode", "LF"},
                         {"FD_CanStore", 1},
                         {"FD_StoreLimitDaysOfOpened", 3}}});
}

// Card 0000001 (孙先生, bound to the physical card C-1, no phone) with three
// bottles of Chivas (line 1) and card 0000002 (周女士) with none.
bool cardsWithLines(TestSysset &t)
{
    // Expected values in many tests come from this one line: 3 bottles, due 2027-01-31, on a card
    // with a WeChat user but no phone. The second card has neither lines nor a physical card.
    // Changing a quantity or date here shifts the retrieval, expiry, log and totals checks
    // together.
    return venue(t)
        && t.db.insert(QStringLiteral("StoredWineMain"),
                       {{{"SWM_No", "0000001"},
                         {"SWM_GuestName", "孙先生"},
                         {"SWM_StoreType", 1},
                         {"SWM_StoreCardID", "C-1"},
                         {"SWM_WXUserID", "o-wx-1"}},
                        {{"SWM_No", "0000002"}, {"SWM_GuestName", "周女士"}, {"SWM_StoreType", 1}}})
        && t.db.insert(QStringLiteral("StoredWine"),
                       {{{"SW_No", "0000011"},
                         {"SWM_No", "0000001"},
                         {"FD_No", "10001"},
                         {"SW_FoodName", "芝华士12年"},
                         {"SW_Quantity", 3},
                         {"SW_StoreDate", "2026-12-01"},
                         {"SW_EndDate", "2027-01-31"}}})
        && t.db.insert(QStringLiteral("WX_MsgTemplate"), {{{"WMT_ID", "T2"}, {"WMT_TemplateType", "qujiu"}}})
        && t.db.insert(QStringLiteral("Sys_SysInfo"), {{{"SI_CS_ID", "CS9"}, {"SI_CS_Name", "星河"}}});
}

// A venue with more open cards than one page of the register: 0000001 …
// 0000250, a member card with letters on every tenth, the last one bound to
// the physical card C-250, and one card written off.
bool manyCards(TestSysset &t)
{
    QList<Params> cards;
    for (int i = 1; i <= 250; ++i) {
        // Numbers are padded to a fixed width, so text order equals numeric order: i = 7 gives
        // card 0000007 and phone 13900000007. Odd cards get one guest name and even cards the
        // other, with i appended, which lets a search expectation be worked out by counting.
        Params c{{"SWM_No", QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0'))},
                 {"SWM_GuestName", i % 2 ? QStringLiteral("孙先生%1").arg(i) : QStringLiteral("周女士%1").arg(i)},
                 {"SWM_TelNo", QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0'))},
                 {"SWM_StoreType", 1}};
        // Gives 25 member numbers, VIP-10 to VIP-250. The fragment "vip-2" meets 7 of them: 20,
        // 200, 210, 220, 230, 240 and 250.
        if (i % 10 == 0)
            c.insert(QStringLiteral("SWM_VIPCardNo"), QStringLiteral("VIP-%1").arg(i));
        // Card 250 is the last in number order, so it lies beyond the first page as long as a page
        // holds fewer cards than the whole list.
        if (i == 250)
            c.insert(QStringLiteral("SWM_StoreCardID"), QStringLiteral("C-250"));
        // The written-off card leaves 249 of the 250 open, the total that the paging and swipe
        // tests expect. It sits near the start, so a list that let it through would show it early.
        if (i == 3)
            c.insert(QStringLiteral("SWM_IfWriteOff"), 1);
        cards << c;
    }
    return venue(t) && t.db.insert(QStringLiteral("StoredWineMain"), cards);
}

// Finds a widget by object name and type, and gives null unless both match. Callers dereference
// the result at once, so the names passed in must follow the object names set in the dialogs. A
// base class such as QAbstractItemView also matches a derived view.
template <typename T> T *child(QWidget &w, const char *name)
{
    return w.findChild<T *>(QLatin1String(name));
}

// Enters one drink in the deposit dialog the way a clerk would and stores it as a detail row. It
// can be called repeatedly on the same dialog before btnOk, which is how two lines end up in one
// save.
void typeLine(QDialog &d, const QString &drink, bool opened, int bottles, double remainder)
{
    // The drink may be given by its number: the deposit test types 10002 and later looks for that
    // drink's name on the slip.
    auto *food = child<QComboBox>(d, "lcbFoodName");
    food->setEditText(drink);
    // setEditText() changes the text without the line edit reporting that editing has finished, so
    // the signal is sent by hand to let the dialog look up the drink before the other fields are
    // filled.
    emit food->lineEdit()->editingFinished();
    child<QComboBox>(d, "cbOpenedFlag")->setCurrentIndex(opened ? 1 : 0);
    child<QSpinBox>(d, "nedtQuantity")->setValue(bottles);
    child<QDoubleSpinBox>(d, "nedtSpareQuantity")->setValue(remainder);
    QTest::mouseClick(child<QPushButton>(d, "btnBaoCunMingxi"), Qt::LeftButton);
}

// The retrieval screen: one bottle of the line kept back as 0000099.
void keepOneBack(QDialog &d, bool screenshot)
{
    // With 3 bottles on the line, keeping 1 means 2 are taken, and the callers check for exactly
    // these figures. The fixed number 0000099 is what they later look for in the list and on the
    // slip.
    child<QSpinBox>(d, "edtContinueStoreQuantity")->setValue(1);
    child<QLineEdit>(d, "edtStoreWineNo")->setText(QStringLiteral("0000099"));
    QTest::mouseClick(child<QPushButton>(d, "btnBaoCunMingxi"), Qt::LeftButton);
    // The picture is taken once the kept bottle is saved as a detail row and before btnOk ends the
    // dialog. Only the retrieval test asks for it; the history test passes false.
    if (screenshot) {
        SW_CHECK_FITS(d);
        saveScreenshot(d, QStringLiteral("TfrmResumeStoreWine"));
    }
    QTest::mouseClick(child<QPushButton>(d, "btnOk"), Qt::LeftButton);
}

} // namespace

// QTest runs the private slots as tests and, for a test with a matching _data slot, calls the body
// once per row. The engine is the first column in these tables, so a row has to begin with it. The
// bodies do not fetch it themselves but build t with SW_ENGINE_SYS, so every row starts from its
// own data.
class TestRegister : public QObject
{
    Q_OBJECT

private slots:
    void openACardAndDepositTwoLines_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void openACardAndDepositTwoLines();
    void retrieveTwoOfThreeKeepingOne_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void retrieveTwoOfThreeKeepingOne();
    void historyOfARetrievedLine_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void historyOfARetrievedLine();
    void retrievedWindow_data();
    void retrievedWindow();
    void lineTone_data();
    void lineTone();
    void writeOffWithoutLinesPrintsNothing_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void writeOffWithoutLinesPrintsNothing();
    void cancelledLineKeepsOnlyReprint_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void cancelledLineKeepsOnlyReprint();
    void searchAndSwipe_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void searchAndSwipe();
    void cardPages_data();
    void cardPages();
    void swipedCardBeyondTheFirstPage_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void swipedCardBeyondTheFirstPage();
    void expiryChange_data();
    void expiryChange();
    void cardViews_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void cardViews();
    void plansOnSqlite_data();
    void plansOnSqlite();
};

// The bar's evening: a new card for a guest, two bottles deposited on it in
// one save, the slip printed, the lines listed under the card.
void TestRegister::openACardAndDepositTwoLines()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    // Both numbering modes are automatic because the handler types no card or line number. The
    // first card in the empty table is then expected to be 0000001.
    t.sys.params.cardNoAutoMode = 1;
    t.sys.params.wineNoAutoMode = 1;
    // Not needed for the deposit itself, but Alt+Q at the end of this test opens the retrieval
    // dialog, and that takes the right to retrieve.
    t.sys.rights.canRetrieve = true;
    // Declared before the desk so that it outlives it: the desk keeps working with this runner,
    // and opened() is read back from the same object.
    TestModalRunner runner;
    // One handler serves every dialog of the evening and tells them apart by class. A dialog with
    // no branch, such as the retrieval screen opened later by Alt+Q, is left untouched and returns
    // its initial result, Rejected, so nothing is retrieved.
    runner.setHandler([&](QDialog &d) {
        if (qobject_cast<TfrmStoreWineMain *>(&d)) {
            child<QLineEdit>(d, "edtGuestName")->setText(QStringLiteral("吴先生"));
            QTest::mouseClick(child<QPushButton>(d, "btnOk"), Qt::LeftButton);
        } else if (qobject_cast<TfrmSaveStoreWine *>(&d)) {
            // Two whole bottles of the first drink, then an opened bottle of the second with 0
            // whole and 0.5 left. This covers both ways of stating a quantity within one save.
            typeLine(d, QStringLiteral("10001"), false, 2, 0);
            typeLine(d, QStringLiteral("10002"), true, 0, 0.5);
            QTest::mouseClick(child<QPushButton>(d, "btnOk"), Qt::LeftButton);
        }
        return d.result();
    });
    TfrmStoreWineIn desk(t.sys, t.services, runner);
    QTest::mouseClick(child<QPushButton>(desk, "btnKaiKa"), Qt::LeftButton);
    auto *cards = child<QAbstractItemView>(desk, "grdStoreWineMain");
    QCOMPARE(cards->model()->rowCount(), 1);
    // Column 1 of the card list holds the card number. The new card must also be the current one,
    // because the deposit that follows goes to the current card.
    QCOMPARE(cards->currentIndex().siblingAtColumn(1).data().toString(), QStringLiteral("0000001"));
    QTest::mouseClick(child<QPushButton>(desk, "btnStoreWine"), Qt::LeftButton);
    // Checked after both dialogs have closed: any message shown on the way would mean an entry was
    // refused, and its text is printed with the failure.
    QVERIFY2(t.prompter.shown().isEmpty(), qPrintable(t.prompter.texts().join(u'|')));
    auto *lines = child<QAbstractItemView>(desk, "grdStoreWineList");
    QCOMPARE(lines->model()->rowCount(), 2);
    // Two lines saved together give one slip, not one per line.
    QCOMPARE(t.slips->written().size(), 1);
    SW_SKIP_WITHOUT_HOST_TOOLS();
    const QString slip = pdfText(t.slips->written().first());
    QVERIFY2(slip.contains(QStringLiteral("拉菲传奇")) && slip.contains(QStringLiteral("吴先生")), qPrintable(slip));
    QVERIFY(fitsTheBar(desk));
    saveScreenshot(desk, QStringLiteral("TfrmStoreWineIn"));

    // A card with lines cannot be deleted.
    QTest::mouseClick(child<QPushButton>(desk, "btnDeleteMain"), Qt::LeftButton);
    // The whole list of messages is compared, so this also proves that the refusal is the first
    // and only message so far.
    QCOMPARE(t.prompter.texts(), QStringList{QStringLiteral("该存酒登记卡下已有存酒记录,不能删除!")});

    // As the staff use it: Alt+Q runs "&Q.取酒" although the card group
    // shows Q too, and Enter in a search box after it leaves the register
    // open ("返回(&X)" closes on its click or Esc only).
    QApplication::setActiveWindow(&desk);
    // Shortcuts reach only the active window, so the key press below has to wait until the desk
    // really is active.
    QVERIFY(QTest::qWaitForWindowActive(&desk));
    // The focus starts in a search box, the place where staff would be typing when they press the
    // shortcut.
    child<QLineEdit>(desk, "edtGuestName")->setFocus();
    // Drops the card and deposit dialogs recorded earlier, otherwise the comparison below would
    // find three names instead of one.
    runner.clearOpened();
    QTest::keyClick(&desk, Qt::Key_Q, Qt::AltModifier);
    QTRY_COMPARE(runner.opened(), QStringList{QStringLiteral("sw::TfrmResumeStoreWine")});
    QTest::keyClick(child<QLineEdit>(desk, "edtGuestName"), Qt::Key_Return);
    // Rejected is also the result a QDialog starts with, so the next check alone could not tell an
    // open desk from a closed one. Visibility is what shows that Enter did not close it.
    QVERIFY(desk.isVisible());
    QCOMPARE(desk.result(), int(QDialog::Rejected));
    QVERIFY(!child<QPushButton>(desk, "btnReturn")->isDefault());
}

// The evening's retrieval: two of three bottles go, one stays under a new
// number; the retrieval slip and the new line's slip both print.
void TestRegister::retrieveTwoOfThreeKeepingOne()
{
    SW_ENGINE_SYS(t);
    QVERIFY(cardsWithLines(t));
    t.sys.rights.canRetrieve = true;
    TestModalRunner runner;
    runner.setHandler([&](QDialog &d) {
        if (qobject_cast<TfrmResumeStoreWine *>(&d))
            keepOneBack(d, true);
        return d.result();
    });
    TfrmStoreWineIn desk(t.sys, t.services, runner);
    auto *lines = child<QAbstractItemView>(desk, "grdStoreWineList");
    QCOMPARE(lines->model()->rowCount(), 1);
    QVERIFY(child<QPushButton>(desk, "btnResume")->isEnabled());
    QTest::mouseClick(child<QPushButton>(desk, "btnResume"), Qt::LeftButton);
    // The question is asked once, and retrieval only goes on because the test prompter answers
    // yes. No other message may appear.
    QVERIFY2(t.prompter.texts() == QStringList{QStringLiteral("是否确认取出存酒?")},
             qPrintable(t.prompter.texts().join(u'|')));
    QCOMPARE(runner.opened(), QStringList{QStringLiteral("sw::TfrmResumeStoreWine")});
    // The old row stays in the table, marked as taken, with the split recorded on it: 3 bottles =
    // 2 taken + 1 kept.
    QCOMPARE(t.db.count(QStringLiteral("StoredWine"),
                        QStringLiteral("SW_No='0000011' AND SW_Resumed=1 AND SW_ResumeQuantity=2 AND "
                                       "SW_ResumeContinueQuantity=1")),
             1);
    // The kept bottle is the card's one stored line now.
    QCOMPARE(lines->model()->rowCount(), 1);
    // The count is 1 before and after, so the number is what proves the change: 0000011 has
    // dropped out as taken and 0000099 has come in.
    QCOMPARE(lines->model()->index(0, 1).data().toString(), QStringLiteral("0000099"));
    // Order matters for the text checks below: index 0 is the retrieval slip and index 1 the slip
    // of the kept line.
    QCOMPARE(t.slips->written().size(), 2);
    SW_SKIP_WITHOUT_HOST_TOOLS();
    const QString out = pdfText(t.slips->written().at(0));
    QVERIFY2(out.contains(QStringLiteral("取酒单")) && out.contains(QStringLiteral("取走: 2")), qPrintable(out));
    QVERIFY(pdfText(t.slips->written().at(1)).contains(QStringLiteral("0000099")));
}

// With the venue's history on, a line's movements show from the card view;
// without it the button is not there.
void TestRegister::historyOfARetrievedLine()
{
    SW_ENGINE_SYS(t);
    QVERIFY(cardsWithLines(t));
    t.sys.rights.canRetrieve = true;
    {
        // This desk lives in its own block, so it is gone before the parameter changes. isHidden()
        // is used because isVisible() is false for any child of a window that has not been shown,
        // while isHidden() tells whether the button itself was hidden.
        TestModalRunner quiet;
        TfrmStoreWineIn plain(t.sys, t.services, quiet);
        QVERIFY(child<QPushButton>(plain, "btnHistory")->isHidden());
    }
    // Set before the second desk is constructed, since the button is checked straight after
    // construction.
    t.sys.params.lineHistory = true;
    QStringList shown;
    TestModalRunner runner;
    runner.setHandler([&](QDialog &d) {
        if (qobject_cast<TfrmResumeStoreWine *>(&d)) {
            keepOneBack(d, false);
        } else if (qobject_cast<TfrmLineHistory *>(&d)) {
            auto *grid = child<QTableWidget>(d, "grdHistory");
            // Each movement becomes one text from columns 1, 2 and 5, so the comparison at the end
            // checks the number of rows and their content together.
            for (int r = 0; r < grid->rowCount(); ++r)
                shown << grid->item(r, 1)->text() + QLatin1Char(' ') + grid->item(r, 2)->text() + QLatin1Char(' ')
                        + grid->item(r, 5)->text();
            SW_CHECK_FITS(d);
            saveScreenshot(d, QStringLiteral("TfrmLineHistory"));
        }
        return d.result();
    });
    TfrmStoreWineIn desk(t.sys, t.services, runner);
    QVERIFY(!child<QPushButton>(desk, "btnHistory")->isHidden());
    QTest::mouseClick(child<QPushButton>(desk, "btnResume"), Qt::LeftButton);
    child<QCheckBox>(desk, "cbResumed")->setChecked(true);
    auto *lines = child<QAbstractItemView>(desk, "grdStoreWineList");
    // Two lines are listed at this point and the test does not rely on their order, so it looks
    // for the number. A value still at -1 means that the taken line is not shown.
    int taken = -1;
    for (int r = 0; r < lines->model()->rowCount(); ++r)
        if (lines->model()->index(r, 1).data().toString() == QLatin1String("0000011"))
            taken = r;
    QVERIFY(taken >= 0);
    lines->setCurrentIndex(lines->model()->index(taken, 1));
    QTest::mouseClick(child<QPushButton>(desk, "btnHistory"), Qt::LeftButton);
    QCOMPARE(shown, QStringList{QStringLiteral("取酒 管理员 已取:1 取走:2 续存:1")});
}

void TestRegister::retrievedWindow_data()
{
    // The rows sit on either side of the limit, counted from the business date 2026-12-13:
    // 2026-12-06 is 7 days back and still shown, 2026-12-05 is 8 and is not.
    addEngineColumn();
    QTest::addColumn<QString>("resumed");
    QTest::addColumn<bool>("shown");
    for (Engine e : testEngines()) {
        QTest::addRow("%s 7 days ago", qPrintable(engineName(e))) << e << "2026-12-06" << true;
        QTest::addRow("%s 8 days ago", qPrintable(engineName(e))) << e << "2026-12-05" << false;
    }
}

// "显示已取" with 7 days shows lines taken up to 7 days back.
void TestRegister::retrievedWindow()
{
    SW_ENGINE_SYS(t);
    QFETCH(QString, resumed);
    QFETCH(bool, shown);
    QVERIFY(cardsWithLines(t));
    // No WHERE is needed, as the fixture holds a single line. The date is bound as a Day value
    // rather than written into the SQL, which keeps the statement the same for each engine.
    QVERIFY(t.db.db().exec(QStringLiteral("UPDATE StoredWine SET SW_Resumed=1,SW_ResumeDate=:d"),
                           {{QStringLiteral("d"), Day(resumed)}}));
    CardRegister reg(t.sys.acZuVor(), t.sys.clock());
    // The model is created without a parent, so the unique_ptr is its only owner.
    std::unique_ptr<RecordModel> m(CardRegister::newLineModel(nullptr));
    CardRegister::LineFilter f;
    f.businessDate = QStringLiteral("2026-12-13");
    QVERIFY(reg.loadLines(QStringLiteral("0000001"), f, m.get()));
    // With the filter's default the taken line stays out even in the 7-day row, which shows that
    // the window has no effect until showRetrieved is set. The number of days is left at the
    // filter's default.
    QCOMPARE(m->rowCount(), 0);
    f.showRetrieved = true;
    QVERIFY(reg.loadLines(QStringLiteral("0000001"), f, m.get()));
    QCOMPARE(m->rowCount(), shown ? 1 : 0);
}

void TestRegister::lineTone_data()
{
    // The rows fix which state wins when several apply: retrieved before expired, expired before
    // cancelled, and plain when none does. The first row has an end date equal to the business
    // date, so a line is still good on its last day; one day earlier, 2026-12-12, it is expired.
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("retrieved");
    QTest::addColumn<int>("tone");
    using T = CardRegister::Tone;
    QTest::newRow("stored") << false << "2026-12-13" << false << int(T::Plain);
    QTest::newRow("cancelled") << true << "2026-12-13" << false << int(T::Cancelled);
    QTest::newRow("expired") << false << "2026-12-12" << false << int(T::Expired);
    QTest::newRow("cancelled and expired") << true << "2026-12-12" << false << int(T::Expired);
    QTest::newRow("expired and taken") << false << "2026-12-12" << true << int(T::Retrieved);
    QTest::newRow("cancelled and taken") << true << "2027-01-01" << true << int(T::Retrieved);
}

void TestRegister::lineTone()
{
    QFETCH(bool, cancelled);
    QFETCH(QString, end);
    QFETCH(bool, retrieved);
    QFETCH(int, tone);
    // The tone travels through the data table as an int, so the result is cast to match. The
    // business date is a fixed text, and neither a database nor a clock is involved.
    QCOMPARE(int(CardRegister::lineTone(cancelled, end, QStringLiteral("2026-12-13"), retrieved)), tone);
}

// A card with no stored line is still written off; no slip.
void TestRegister::writeOffWithoutLinesPrintsNothing()
{
    SW_ENGINE_SYS(t);
    QVERIFY(cardsWithLines(t));
    TestModalRunner runner;
    TfrmStoreWineIn desk(t.sys, t.services, runner);
    auto *cards = child<QAbstractItemView>(desk, "grdStoreWineMain");
    QCOMPARE(cards->model()->rowCount(), 2);
    // Row 1 is the card without lines. It is written off first so that the slip count of 0 can be
    // checked before the other card produces one.
    cards->setCurrentIndex(cards->model()->index(1, 0));
    QCOMPARE(cards->currentIndex().siblingAtColumn(1).data().toString(), QStringLiteral("0000002"));
    QTest::mouseClick(child<QPushButton>(desk, "btnWriteOff"), Qt::LeftButton);
    QCOMPARE(t.db.count(QStringLiteral("StoredWineMain"),
                        QStringLiteral("SWM_No='0000002' AND SWM_IfWriteOff=1 AND SWM_WriteOffClerk='管理员'")),
             1);
    // The written-off card leaves the list, and the remaining card becomes the current one. The
    // second click on btnWriteOff depends on that, as nothing is selected in between.
    QCOMPARE(cards->model()->rowCount(), 1);
    QCOMPARE(t.slips->written().size(), 0);
    // The other card's line goes with its card, one slip for it.
    QTest::mouseClick(child<QPushButton>(desk, "btnWriteOff"), Qt::LeftButton);
    QCOMPARE(cards->model()->rowCount(), 0);
    // Writing off the card also marks its line as taken and gives it an output group. The guest
    // has a WeChat user, hence one notice as well.
    QCOMPARE(t.db.count(QStringLiteral("StoredWine"), QStringLiteral("SW_Resumed=1 AND SW_OutputGroupID>0")), 1);
    QCOMPARE(t.db.count(QStringLiteral("WX_Msg")), 1);
    QCOMPARE(t.slips->written().size(), 1);
    // With no card left there is nothing to deposit on, so the button must go off.
    QVERIFY(!child<QPushButton>(desk, "btnStoreWine")->isEnabled());
}

// A cancelled line stays listed with only "&P.补打"; a guest without a phone
// gets no SMS but the WeChat notice.
void TestRegister::cancelledLineKeepsOnlyReprint()
{
    SW_ENGINE_SYS(t);
    QVERIFY(cardsWithLines(t));
    // The rights are granted so that the buttons are enabled at first. Without them, the later
    // check that cancelling switches the buttons off would prove nothing.
    t.sys.rights.canRetrieve = true;
    t.sys.rights.canCancelStoredWine = true;
    t.sys.rights.canChangeExpiry = true;
    // SMS is switched on and has a template, so the missing phone number is the only reason left
    // for MobileMsgs to stay empty.
    t.sys.params.retrieveSmsEnabled = true;
    t.sys.params.retrieveSmsTemplate = QStringLiteral("[G] [CJ]");
    TestModalRunner runner;
    TfrmStoreWineIn desk(t.sys, t.services, runner);
    for (const char *b : {"btnModify", "btnResume", "btnCancel", "btnModifyEndDate", "btnPrint"})
        QVERIFY2(child<QPushButton>(desk, b)->isEnabled(), b);
    QTest::mouseClick(child<QPushButton>(desk, "btnCancel"), Qt::LeftButton);
    QCOMPARE(t.db.count(QStringLiteral("StoredWine"), QStringLiteral("SW_CanceledFlag=1 AND SW_CancelClerk='管理员'")),
             1);
    QCOMPARE(child<QAbstractItemView>(desk, "grdStoreWineList")->model()->rowCount(), 1);
    for (const char *b : {"btnModify", "btnResume", "btnCancel", "btnModifyEndDate"})
        QVERIFY2(!child<QPushButton>(desk, b)->isEnabled(), b);
    QVERIFY(child<QPushButton>(desk, "btnPrint")->isEnabled());
    QCOMPARE(t.db.count(QStringLiteral("MobileMsgs")), 0);
    QCOMPARE(t.db.count(QStringLiteral("WX_Msg")), 1);
    // A tick is refused for a cancelled line.
    auto *lines = child<QAbstractItemView>(desk, "grdStoreWineList");
    // The signal is sent directly instead of a mouse double click, which avoids working out a cell
    // position. Column 0 carries the tick, and it must still be unchecked afterwards.
    emit lines->doubleClicked(lines->model()->index(0, 1));
    QCOMPARE(lines->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
}

// A search that finds nothing empties the lines and disables the card's
// buttons; a swiped card brings its card back to the front.
void TestRegister::searchAndSwipe()
{
    SW_ENGINE_SYS(t);
    QVERIFY(cardsWithLines(t));
    TestModalRunner runner;
    TfrmStoreWineIn desk(t.sys, t.services, runner);
    auto *cards = child<QAbstractItemView>(desk, "grdStoreWineMain");
    cards->setCurrentIndex(cards->model()->index(1, 0));
    // keyClicks() sends real key presses, so the box reports each as an edit and the list follows
    // the typing.
    QTest::keyClicks(child<QLineEdit>(desk, "edtGuestName"), QStringLiteral("zzz"));
    QCOMPARE(cards->model()->rowCount(), 0);
    QCOMPARE(child<QAbstractItemView>(desk, "grdStoreWineList")->model()->rowCount(), 0);
    for (const char *b : {"btnStoreWine", "btnResume", "btnPrint", "btnModifyMain", "btnWriteOff", "btnViewTotal"})
        QVERIFY2(!child<QPushButton>(desk, b)->isEnabled(), b);
    QVERIFY(desk.acceptCard(QStringLiteral("C-1")));
    // Both cards are listed again, so the swipe has also lifted the search for "zzz" and not
    // merely added the one card to an empty list.
    QCOMPARE(cards->model()->rowCount(), 2);
    QCOMPARE(cards->currentIndex().siblingAtColumn(1).data().toString(), QStringLiteral("0000001"));
    QCOMPARE(child<QAbstractItemView>(desk, "grdStoreWineList")->model()->rowCount(), 1);
}

// The register reads a page at a time and searches in the database: every
// page follows the last without gap or repeat, and a search finds what the
// boxes always found (anywhere in the column, whatever the case).
void TestRegister::cardPages_data()
{
    addEngineColumn();
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<QStringList>("boxes"); // card, guest, member card, phone
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    for (Engine e : testEngines()) {
        const QByteArray n = engineName(e).toLatin1();
        // The reference return type is required: a deduced type would ask for a copy of QTestData,
        // which cannot be copied. The lambda has already streamed the engine, so each row below
        // starts with the page size.
        auto row = [&](const char *name) -> QTestData & { return QTest::addRow("%s %s", n.constData(), name) << e; };
        // Pages of 7 over 249 cards make 35 full pages and a last one of 4, so the walk also
        // covers a short final page.
        row("whole list, pages of 7") << 7 << QStringList{{}, {}, {}, {}} << QString() << 249
                                      << QStringLiteral("0000001") << QStringLiteral("0000250");
        row("whole list, one page") << 500 << QStringList{{}, {}, {}, {}} << QString() << 249
                                    << QStringLiteral("0000001") << QStringLiteral("0000250");
        // Even cards whose number starts with 2: card 2, then 20 to 28 (5 cards), then 200 to 250
        // (26 cards), 32 in all.
        row("guest fragment") << 7 << QStringList{{}, QStringLiteral("女士2"), {}, {}} << QString() << 32
                              << QStringLiteral("0000002") << QStringLiteral("0000250");
        row("member card, other case") << 3 << QStringList{{}, {}, QStringLiteral("vip-2"), {}} << QString() << 7
                                       << QStringLiteral("0000020") << QStringLiteral("0000250");
        // The boxes narrow each other: "024" alone fits card 24 and cards 240 to 249, and the
        // phone fragment leaves only 249.
        row("card and phone") << 7 << QStringList{QStringLiteral("024"), {}, {}, QStringLiteral("00000249")}
                              << QString() << 1 << QStringLiteral("0000249") << QStringLiteral("0000249");
        // A percent sign typed into a box is matched literally, and no guest name holds one, so
        // nothing is found and both ends are empty.
        row("a wildcard is a character") << 7 << QStringList{{}, QStringLiteral("%"), {}, {}} << QString() << 0
                                         << QString() << QString();
        // The starting card moves the list but not the count: 11 cards are listed, 240 to 250,
        // while 249 still match the filter.
        row("starting at a card") << 7 << QStringList{{}, {}, {}, {}} << QStringLiteral("0000240") << 249
                                  << QStringLiteral("0000240") << QStringLiteral("0000250");
    }
}

void TestRegister::cardPages()
{
    SW_ENGINE_SYS(t);
    QFETCH(int, pageSize);
    QFETCH(QStringList, boxes);
    QFETCH(QString, from);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QVERIFY(manyCards(t));
    CardRegister reg(t.sys.acZuVor(), t.clock);
    reg.setPageSize(pageSize);
    const CardRegister::CardFilter filter{boxes[0], boxes[1], boxes[2], boxes[3]};
    std::unique_ptr<RecordModel> cards(CardRegister::newCardModel(nullptr));
    QVERIFY(reg.loadCards(cards.get(), filter, from));
    // Checked before fetchAll(), while only the first page may have been read. After that call the
    // model holds all the pages.
    QVERIFY(cards->rowCount() <= pageSize);
    cards->fetchAll();
    QCOMPARE(reg.countCards(filter), qint64(count));
    QStringList seen;
    for (int r = 0; r < cards->rowCount(); ++r)
        seen << cards->text(r, QStringLiteral("SWM_No"));
    QVERIFY(!seen.contains(QStringLiteral("0000003")));
    // Sorting and removing duplicates must change nothing, which proves that the cards come in
    // rising order with no repeat across pages. Gaps are caught further down by comparing the size
    // with the count.
    QStringList sorted = seen;
    sorted.sort();
    sorted.removeDuplicates();
    QCOMPARE(seen, sorted);
    QCOMPARE(seen.value(0), first);
    QCOMPARE(seen.isEmpty() ? QString() : seen.last(), last);
    // With a starting card the list is shorter than the count by design, so the sizes are compared
    // only when the list begins at the front.
    if (from.isEmpty())
        QCOMPARE(seen.size(), count);
}

// A physical card swiped for a card far down the list: the database finds
// it and the list shows it, current, with its count.
void TestRegister::swipedCardBeyondTheFirstPage()
{
    SW_ENGINE_SYS(t);
    QVERIFY(manyCards(t));
    TestModalRunner runner;
    TfrmStoreWineIn desk(t.sys, t.services, runner);
    auto *cards = child<QAbstractItemView>(desk, "grdStoreWineMain");
    QCOMPARE(child<QLabel>(desk, "lblCardCount")->text(), QStringLiteral("共249张"));
    // The label already gives the full count although only part of the list is loaded, so the
    // count cannot come from the model's rows.
    QVERIFY(cards->model()->rowCount() < 249);
    auto *guest = child<QLineEdit>(desk, "edtGuestName");
    guest->setText(QStringLiteral("孙先生1")); // typed through an input method
    // setText() does not emit textEdited(), so the signal is sent by hand to start the search.
    emit guest->textEdited(guest->text());
    // Odd cards whose number starts with 1: card 1, then 11 to 19 (5 cards), then 101 to 199 (50
    // cards), 56 in all. Card 250 belongs to the other guest name, so the swipe has to clear this
    // search to show it.
    QCOMPARE(child<QLabel>(desk, "lblCardCount")->text(), QStringLiteral("共56张"));
    QVERIFY(desk.acceptCard(QStringLiteral("C-250")));
    QVERIFY(child<QLineEdit>(desk, "edtGuestName")->text().isEmpty());
    QCOMPARE(cards->currentIndex().siblingAtColumn(1).data().toString(), QStringLiteral("0000250"));
    QCOMPARE(child<QLabel>(desk, "lblCardCount")->text(), QStringLiteral("共249张"));
}

void TestRegister::expiryChange_data()
{
    addEngineColumn();
    QTest::addColumn<int>("auth");
    QTest::addColumn<bool>("authorized");
    QTest::addColumn<QString>("endDate");
    QTest::addColumn<int>("logs");
    for (Engine e : testEngines()) {
        // With no authorization asked, the date changes and nothing is logged. When a card is
        // asked for, a refusal leaves both the date and the log as they were, and a granted change
        // writes one entry.
        QTest::addRow("%s no authorization", qPrintable(engineName(e))) << e << 0 << false << "2026-12-12" << 0;
        QTest::addRow("%s card only, refused", qPrintable(engineName(e))) << e << 1 << false << "2027-01-31" << 0;
        QTest::addRow("%s card only, granted", qPrintable(engineName(e))) << e << 1 << true << "2026-12-12" << 1;
    }
}

// The date moves into the past at once, with a manager's card when the
// venue asks; the line then counts as expired and drops out of the list.
void TestRegister::expiryChange()
{
    SW_ENGINE_SYS(t);
    QFETCH(int, auth);
    QFETCH(bool, authorized);
    QFETCH(QString, endDate);
    QFETCH(int, logs);
    QVERIFY(cardsWithLines(t));
    // The manager who can grant the change: the card number M-1 is the one the handler swipes, and
    // the row carries the right to change end dates.
    QVERIFY(t.db.insert(
        QStringLiteral("Clerk"),
        {{{"C_No", "9001"}, {"C_Name", "王经理"}, {"C_CardNo", "M-1"}, {"C_HasRights_ModifyStoreWineEndDate", 1}}}));
    t.sys.params.expiryChangeAuth = auth;
    t.sys.rights.canChangeExpiry = true;
    // Starts as true so that the later check fails if the authorization dialog never opens, not
    // only if its button is enabled.
    bool pickerEnabled = true;
    QString oldDate;
    TestModalRunner runner;
    runner.setHandler([&](QDialog &d) {
        if (qobject_cast<TfrmModifyStoreWineEndDate *>(&d)) {
            oldDate = child<QLineEdit>(d, "edtOldEndDate")->text();
            child<QDateEdit>(d, "edtNewEndDate")->setDate(QDate(2026, 12, 12));
            SW_CHECK_FITS(d);
            saveScreenshot(d, QStringLiteral("TfrmModifyStoreWineEndDate"));
            QTest::mouseClick(child<QPushButton>(d, "btnOk"), Qt::LeftButton);
        } else if (auto *a = qobject_cast<TfrmSelectAuthorizeClerk *>(&d)) {
            pickerEnabled = child<QPushButton>(d, "btnSelectClerk")->isEnabled();
            if (authorized) {
                a->acceptCard(QStringLiteral("M-1"));
                QTest::mouseClick(child<QPushButton>(d, "btnOk"), Qt::LeftButton);
            } else {
                d.reject();
            }
        }
        return d.result();
    });
    TfrmStoreWineIn desk(t.sys, t.services, runner);
    QTest::mouseClick(child<QPushButton>(desk, "btnModifyEndDate"), Qt::LeftButton);
    QCOMPARE(oldDate, QStringLiteral("2027-01-31"));
    // Without authorization the flag keeps its starting value, so it means something only when a
    // card is asked for. The clerk picker must then be off, which leaves the card as the only way.
    if (auth > 0)
        QVERIFY(!pickerEnabled);
    QCOMPARE(DateTextOf(t.db.db().scalar(QStringLiteral("SELECT SW_EndDate FROM StoredWine"))), endDate);
    // The entry names guest, drink, quantity and both dates. The wildcards at either end allow
    // other text around it, and the quantity 3 is written with two decimals.
    QCOMPARE(t.db.count(QStringLiteral("AuthorizeLog"),
                        QStringLiteral("AL_Description LIKE '%存酒人:孙先生 存酒:芝华士12年 存量:3.00 "
                                       "原到期日期:2027-01-31 新到期日期:2026-12-12%'")),
             logs);
    // ISO dates sort as text in date order. The new date 2026-12-12 is before the business date,
    // so the line leaves the list; after a refusal 2027-01-31 stands and the line remains.
    QCOMPARE(child<QAbstractItemView>(desk, "grdStoreWineList")->model()->rowCount(),
             endDate < QStringLiteral("2026-12-13") ? 0 : 1);
}

// The totals follow the radio buttons; the card view lists taken lines too
// and a written-off card's time to the minute.
void TestRegister::cardViews()
{
    SW_ENGINE_SYS(t);
    QVERIFY(cardsWithLines(t));
    // Adds an expired line of 2 bottles for the first drink and a taken line of 1 bottle for the
    // second, so each choice in the totals gives a different figure.
    QVERIFY(t.db.insert(QStringLiteral("StoredWine"),
                        {{{"SW_No", "0000012"},
                          {"SWM_No", "0000001"},
                          {"FD_No", "10001"},
                          {"SW_Quantity", 2},
                          {"SW_EndDate", "2026-12-01"}},
                         {{"SW_No", "0000013"},
                          {"SWM_No", "0000001"},
                          {"FD_No", "10002"},
                          {"SW_Quantity", 1},
                          {"SW_Resumed", 1},
                          {"SW_EndDate", "2027-01-31"}}}));
    // Whole bottles per choice: not yet due, all, expired.
    QStringList totals;
    TestModalRunner runner;
    runner.setHandler([&](QDialog &d) {
        if (qobject_cast<TfrmViewStoreWineTotal *>(&d)) {
            auto *grid = child<QAbstractItemView>(d, "grddbvStoreWineTotalList");
            // Joins column 2 of all rows with commas. A single number therefore also says that the
            // drink's lines were summed into one row and that no second drink is listed.
            auto shown = [&] {
                QStringList rows;
                for (int r = 0; r < grid->model()->rowCount(); ++r)
                    rows << grid->model()->index(r, 2).data().toString();
                return rows.join(u',');
            };
            // Read before any radio button is touched, so the first figure also fixes which choice
            // the dialog opens with.
            totals << shown();
            child<QRadioButton>(d, "rbDaoQi2")->setChecked(true);
            totals << shown();
            SW_CHECK_FITS(d);
            saveScreenshot(d, QStringLiteral("TfrmViewStoreWineTotal"));
            child<QRadioButton>(d, "rbDaoQi1")->setChecked(true);
            totals << shown();
        }
        return d.result();
    });
    TfrmStoreWineIn desk(t.sys, t.services, runner);
    QTest::mouseClick(child<QPushButton>(desk, "btnViewTotal"), Qt::LeftButton);
    QCOMPARE(runner.opened(), QStringList{QStringLiteral("sw::TfrmViewStoreWineTotal")});
    // 3 bottles are not yet due, 3 + 2 = 5 in all, and 2 have expired. The taken bottle counts in
    // none of them.
    QCOMPARE(totals, (QStringList{QStringLiteral("3"), QStringLiteral("5"), QStringLiteral("2")}));

    // Done only after the totals, which needed the card to be open. The time carries 33 seconds so
    // that the check below can see them cut off.
    QVERIFY(t.db.db().exec(QStringLiteral("UPDATE StoredWineMain SET SWM_IfWriteOff=1,SWM_WriteOffClerk='张三',"
                                          "SWM_WriteOffDateTime=:t WHERE SWM_No='0000001'"),
                           {{QStringLiteral("t"), QDateTime(QDate(2026, 12, 13), QTime(21, 5, 33))}}));
    TfrmSmallStoreWineView view(t.sys, t.services.cardViews);
    QVERIFY(view.Load(QStringLiteral("0000001")));
    QCOMPARE(child<QLineEdit>(view, "edtState")->text(), QStringLiteral("取消"));
    QCOMPARE(child<QLineEdit>(view, "edtCancelTime")->text(), QStringLiteral("2026-12-13 21:05"));
    // Stored, expired and taken lines are all listed, although the card itself is written off.
    QCOMPARE(child<QAbstractItemView>(view, "grdDanJuMingXi")->model()->rowCount(), 3);
    QVERIFY(fitsTheBar(view));
    saveScreenshot(view, QStringLiteral("TfrmSmallStoreWineView"));
}

void TestRegister::plansOnSqlite_data()
{
    QTest::addColumn<bool>("analysed");
    QTest::addColumn<QString>("cardNo");
    QTest::addColumn<QString>("guest");
    QTest::addColumn<QString>("vip");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<bool>("retrieved");
    // Six searches, each without and with statistics. They cover no key, one key and three or
    // more, the two sides of the limit used in the test, and two of them also ask for retrieved
    // lines.
    for (bool analysed : {false, true}) {
        const char *a = analysed ? "analysed, " : "";
        QTest::addRow("%snothing typed", a) << analysed << ""
                                            << ""
                                            << ""
                                            << "" << false;
        QTest::addRow("%sa card number", a) << analysed << "0000001"
                                            << ""
                                            << ""
                                            << "" << true;
        QTest::addRow("%sone key of a number", a) << analysed << "1"
                                                  << ""
                                                  << ""
                                                  << "" << false;
        QTest::addRow("%sa guest", a) << analysed << ""
                                      << "孙先生"
                                      << ""
                                      << "" << false;
        QTest::addRow("%sa member number", a) << analysed << ""
                                              << ""
                                              << "88001"
                                              << "" << false;
        QTest::addRow("%sa 7-digit phone", a) << analysed << ""
                                              << ""
                                              << ""
                                              << "1390000" << true;
    }
}

// On a venue file nobody analysed, and on one analysed, the register reads
// the cards in number order or through the text index, and a card's lines
// through its own index.
void TestRegister::plansOnSqlite()
{
    QFETCH(bool, analysed);
    QFETCH(QString, cardNo);
    QFETCH(QString, guest);
    QFETCH(QString, vip);
    QFETCH(QString, phone);
    QFETCH(bool, retrieved);
    TestSysset t(Engine::Sqlite);
    QVERIFY(cardsWithLines(t));
    if (analysed)
        QVERIFY(giveVenueStatistics(t.db.db()));
    Db &db = t.sys.acZuVor();
    // Set up after the fixture so that the inserts are not recorded. From here on, the statements
    // expected are the page, the count and the lines, in that order.
    SentStatements recorder(db);
    CardRegister reg(db, t.sys.clock());
    std::unique_ptr<RecordModel> cards(CardRegister::newCardModel(nullptr));
    QVERIFY(reg.loadCards(cards.get(), {cardNo, guest, vip, phone}));
    reg.countCards({cardNo, guest, vip, phone});
    std::unique_ptr<RecordModel> lines(CardRegister::newLineModel(nullptr));
    CardRegister::LineFilter f;
    f.businessDate = QStringLiteral("2026-12-13");
    f.showRetrieved = retrieved;
    QVERIFY(reg.loadLines(QStringLiteral("0000001"), f, lines.get()));
    const QList<QPair<QString, Params>> sent = recorder.list();
    // The loop below tells the statements apart by position: 0 is the page of cards, 1 the count
    // and 2 the lines. A further query in CardRegister would shift these positions, so the number
    // is checked first.
    QCOMPARE(sent.size(), 3);
    // Matches a plan line that is exactly "SCAN SW" or "SCAN SWM". A scan that goes through an
    // index has more text after the name and is allowed.
    static const QRegularExpression fullScan(QStringLiteral("^SCAN (SW|SWM)$"), QRegularExpression::MultilineOption);
    // The count stops at its cap: with nothing or one key typed it reads
    // the cards until then, which is what it was written for. Three keys
    // or more are rare among this venue's few cards.
    const bool fewKeys = (cardNo + guest + vip + phone).size() < 3;
    for (int i = 0; i < sent.size(); ++i) {
        const QString text = sqlitePlan(db, sent[i].first, sent[i].second);
        // Comes first because most checks below look for text that must be absent, and a plan that
        // could not be made would pass those.
        QVERIFY2(!text.startsWith(QStringLiteral("(failed")), qPrintable(text));
        // Only the count with fewer than three keys may read the table from end to end; the page
        // and the lines never may.
        if (i != 1 || !fewKeys)
            QVERIFY2(!text.contains(fullScan), qPrintable(sent[i].first + QLatin1Char('\n') + text));
        // The list's page is the card index's order, never a sort; a
        // fragment the text index finds in few cards starts from those
        // cards, sorted, instead of walking every card to meet them.
        if (i == 0 && fewKeys)
            QVERIFY2(!text.contains(QStringLiteral("TEMP B-TREE")),
                     qPrintable(sent[i].first + QLatin1Char('\n') + text));
        // The text index supplies the card numbers, and each card is then fetched by SWM_No
        // through the automatic index, which SQLite creates for a key or unique column.
        if (i == 0 && !fewKeys)
            QVERIFY2(readsTextIndex(text)
                         && text.contains(
                             QStringLiteral("SEARCH SWM USING INDEX sqlite_autoindex_StoredWineMain_1 (SWM_No=?)")),
                     qPrintable(sent[i].first + QLatin1Char('\n') + text));
        if (i == 2)
            QVERIFY2(text.contains(QStringLiteral("SEARCH SW USING INDEX ix_StoredWine_SWM_No")),
                     qPrintable(sent[i].first + QLatin1Char('\n') + text));
    }
}

// Supplies main() with the application object the dialogs need. The moc file is included after it
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestRegister)
#include "tst_register.moc"
