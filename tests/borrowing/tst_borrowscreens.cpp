/*
 * Drives the wine borrowing screens as a clerk would, swiping cards, filling fields and clicking
 * buttons, then compares widgets, prompts, opened dialogs and database rows. A test first builds
 * its TestSysset, seeds it through venue() and only then constructs a screen on the shared
 * services. Dialogs that a screen opens go through a TestModalRunner, whose handler fills them in
 * and clicks OK while the screen waits for the result. Messages and confirmations land in
 * t.prompter, so a refused action is recognised by the last recorded text together with an
 * unchanged row count.
 */
#include "borrowing/BatSelectFoodfrm.h"
#include "borrowing/JieJiuAddfrm.h"
#include "borrowing/JieJiuDetailSetfrm.h"
#include "borrowing/JieJiuDetailfrm.h"
#include "borrowing/JieJiuHuanJiufrm.h"
#include "borrowing/JieJiuItemBoxfrm.h"
#include "borrowing/JieJiuQueryDetailfrm.h"
#include "borrowing/JieJiuRightsfrm.h"
#include "borrowing/SelectJieJiuItemfrm.h"
#include "reports/DefaultDesigns.h"
#include "session/SelectAuthorizeClerkfrm.h"

#include "support/EnterKeys.h"
#include "support/HostTools.h"
#include "support/PdfText.h"
#include "support/Screenshot.h"
#include "support/TestModalRunner.h"
#include "support/TestSysset.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>

using namespace sw;
using namespace sw::test;

namespace {

// 陈静 (3001, card C-3001) may borrow 洋酒类 (芝华士 10001, day 5, month 20)
// and booked room A01 today; 王经理's card M-1 authorizes borrowing.
bool venue(TestSysset &t)
{
    // Comes before any borrowing, because borrowOverTheDayLimit reads the printed slip back as a
    // PDF from t.slips.
    t.printToFolder();
    QString error;
    // The && chain stops at the first insert that fails, and QVERIFY(venue(t)) then ends the test
    // before a screen is built on half the data. Order matters for the category: it is inserted by
    // name alone, and the item and rights rows that follow refer to it as SWJJLB_ID 1, so it must
    // be the first row numbered in its table. Food 10003 is left out of the category on purpose of
    // the refusal and skip cases below.
    return installDefaultDesigns(t.db.db(), &error)
        && t.db.insert(QStringLiteral("RS_BuMen"), {{{"BM_No", "01"}, {"BM_Name", "营销部"}}})
        && t.db.insert(QStringLiteral("RS_DangAn"),
                       {{{"DA_ID", "3001"},
                         {"DA_XingMing", "陈静"},
                         {"DA_XingMingPinYin", "CJ"},
                         {"DA_BuMenBianHao", "01"},
                         {"DA_CardID", "C-3001"}},
                        {{"DA_ID", "3002"},
                         {"DA_XingMing", "杨帆"},
                         {"DA_XingMingPinYin", "YF"},
                         {"DA_BuMenBianHao", "01"},
                         {"DA_CardID", "C-3002"}}})
        && t.db.insert(QStringLiteral("Clerk"),
                       {{{"C_No", "9001"}, {"C_Name", "王经理"}, {"C_CardNo", "M-1"}, {"C_HasRights_JieJiu", 1}}})
        && t.db.insert(QStringLiteral("FoodType"), {{{"FT_No", "01"}, {"FT_Name", "洋酒"}}})
        && t.db.insert(QStringLiteral("Food"),
                       {{{"FD_No", "10001"},
                         {"FD_Name", "芝华士12年"},
                         {"FD_InputCode", "ZHS"},
                         {"FD_JieJiuJia", 380},
                         {"FT_No", "01"},
                         {"FD_IfUsed", 1}},
                        {{"FD_No", "10003"},
                         {"FD_Name", "杰克丹尼"},
                         {"FD_InputCode", "JKDN"},
                         {"FD_JieJiuJia", 300},
                         {"FT_No", "01"},
                         {"FD_IfUsed", 1}}})
        && t.db.insert(QStringLiteral("StoreWineJieJiuLeiBie"), {{{"SWJJLB_Name", "洋酒类"}}})
        && t.db.insert(QStringLiteral("StoreWineJieJiuSetDetail"), {{{"SWJJLB_ID", 1}, {"SWJJSD_FoodNo", "10001"}}})
        && t.db.insert(
            QStringLiteral("StoreWineJieJiuRights"),
            {{{"SWJJR_DangAnID", "3001"}, {"SWJJLB_ID", 1}, {"SWJJR_DayQuantity", 5}, {"SWJJR_MonthQuantity", 20}}})
        && t.db.insert(QStringLiteral("Ok_Room"), {{{"R_No", "A01"}}, {{"R_No", "A02"}}})
        && t.db.insert(QStringLiteral("Master"),
                       {{{"MT_ID", "M-A01"},
                         {"R_No", "A01"},
                         {"MT_State", "I"},
                         {"MT_Date", "2026-12-13"},
                         {"MT_ReserveClerkNo", "3001"}},
                        {{"MT_ID", "M-A02"},
                         {"R_No", "A02"},
                         {"MT_State", "I"},
                         {"MT_Date", "2026-12-13"},
                         {"MT_ReserveClerkNo", "3002"}}});
}

// Searches the whole widget tree below w by object name and type. It gives null when either does
// not match, and the callers here dereference the result at once, so renaming a widget or changing
// its class in a form must be followed in these tests.
template <typename T> T *child(QWidget &w, const char *name)
{
    return w.findChild<T *>(QLatin1String(name));
}

// The mouse event is delivered synchronously, so the button's slots, including any dialog they run
// through the modal runner, have finished when this returns. That is why the tests can check
// results on the next line without waiting.
void click(QWidget &w, const char *name)
{
    QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton);
}

// Reads row 0, column 1 of the usage grid, which is enough because venue() grants rights in a
// single category. An empty grid gives -1, but a real figure can be negative as well:
// returnAndCancel ends at -2. To prove that the grid is empty, check rowCount() instead.
int usageToday(QWidget &ledger)
{
    auto *g = child<QAbstractItemView>(ledger, "grdUsage");
    return g->model()->rowCount() > 0 ? g->model()->index(0, 1).data().toInt() : -1;
}

} // namespace

// Qt Test pairs a slot with the slot of the same name ending in _data and runs the body once for
// each row added there, here one per database engine. A new test that should cover the engines
// needs both slots, and SW_ENGINE_SYS(t) in its body.
class TestBorrowScreens : public QObject
{
    Q_OBJECT

private slots:
    // Has no _data slot, so it runs once, on the engine named in its body.
    void rightsEnterWalk();
    void borrowOverTheDayLimit_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void borrowOverTheDayLimit();
    void returnAndCancel_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void returnAndCancel();
    void cardWithoutRights_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void cardWithoutRights();
    void rightsByTypedName_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void rightsByTypedName();
    void categoryScreen_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void categoryScreen();
};

// Day usage 4 of 5, 3 more: the manager's card allows 2 over; the ledger,
// the authorization log and the slip agree.
void TestBorrowScreens::borrowOverTheDayLimit()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    // Flag 1 marks a borrow. Date and period must fall in the day and month the ledger counts,
    // otherwise the usage would start at 0 instead of 4 and nothing would go over the limit.
    QVERIFY(t.db.insert(QStringLiteral("StoreWineJieJiuDetail"),
                        {{{"SWJJD_SysDate", "2026-12-13"},
                          {"SWJJD_ZhangQi", "202612"},
                          {"SWJJD_DangAnID", "3001"},
                          {"SWJJD_FoodNo", "10001"},
                          {"SWJJD_FoodName", "芝华士12年"},
                          {"SWJJD_Flag", 1},
                          {"SWJJD_Quantity_Jie", 4}}}));
    QStringList rooms;
    QString dayOver;
    TestModalRunner runner;
    // One handler serves both dialogs and tells them apart by qobject_cast. It captures locals by
    // reference, so these have to outlive each click that can open a dialog.
    runner.setHandler([&](QDialog &d) {
        if (auto *entry = qobject_cast<TfrmJieJiuAdd *>(&d)) {
            // The card has to come first, since the room list depends on the borrower.
            entry->acceptCard(QStringLiteral("C-3001"));
            auto *room = child<QComboBox>(d, "cbRoomNo");
            for (int i = 0; i < room->count(); ++i)
                rooms << room->itemText(i);
            room->setCurrentIndex(0);
            child<QSpinBox>(d, "edtQuantity")->setValue(3);
            child<JieJiuItemBox>(d, "lkcbFoodList")->choose(QStringLiteral("10001"), QStringLiteral("芝华士12年"));
            // Used 4 plus 3 now makes 7, less the day limit of 5 leaves 2 over. The value is
            // copied before OK is clicked, while the entry is still open.
            dayOver = child<QLineEdit>(d, "edtDayOver")->text();
            SW_CHECK_FITS(d);
            saveScreenshot(d, QStringLiteral("TfrmJieJiuAdd"));
            click(d, "btnOk");
        } else if (auto *auth = qobject_cast<TfrmSelectAuthorizeClerk *>(&d)) {
            auth->acceptCard(QStringLiteral("M-1"));
            click(d, "btnOk");
        }
        // Passes on the result that the clicked button left in the dialog. If OK was refused the
        // dialog was never accepted, and its result stays 0, which is QDialog::Rejected.
        return d.result();
    });
    TfrmJieJiuDetail ledger(t.sys, t.services.pickers, t.services.borrowCategories, t.services.borrowLedger,
                            t.services.lookups, runner, QStringLiteral("BAR-PC1"));
    QVERIFY(ledger.acceptCard(QStringLiteral("C-3001")));
    // A repeated swipe is reported as false, yet the person already loaded stays on the screen, as
    // the name and usage checks below confirm.
    QVERIFY(!ledger.acceptCard(QStringLiteral("C-3001"))); // the same card again
    QCOMPARE(child<QLineEdit>(ledger, "edtClerkName")->text(), QStringLiteral("陈静"));
    QCOMPARE(usageToday(ledger), 4);
    click(ledger, "btnJie");
    // A02 is booked by 3002, so only the borrower's own room may be offered.
    QCOMPARE(rooms, QStringList{QStringLiteral("A01")});
    QCOMPARE(dayOver, QStringLiteral("2"));
    // The exact list also proves the order, entry before authorization, and that no further dialog
    // was opened.
    QCOMPARE(runner.opened(),
             (QStringList{QStringLiteral("sw::TfrmJieJiuAdd"), QStringLiteral("sw::TfrmSelectAuthorizeClerk")}));
    // Quantity 3 separates the new row from the seeded one with 4. The price 380 comes from
    // FD_JieJiuJia, and the month excess is 0 because 7 units stay below the month limit of 20.
    QCOMPARE(t.db.count(QStringLiteral("StoreWineJieJiuDetail"),
                        QStringLiteral("SWJJD_Flag=1 AND SWJJD_Quantity_Jie=3 AND SWJJD_OverQuantity=2 AND "
                                       "SWJJD_MonthOverQuantity=0 AND SWJJD_OverAuthClerk='王经理' AND "
                                       "SWJJD_RoomNo='A01' AND SWJJD_Price=380 AND SWJJD_JieJiuBillID=1")),
             1);
    // The pattern has a wildcard only in front, so the description may begin with other text but
    // must end exactly with these figures.
    QCOMPARE(
        t.db.count(QStringLiteral("AuthorizeLog"),
                   QStringLiteral("AL_OperateType='借酒超限' AND AL_RoomNo='A01' AND AL_MasterID='M-A01' AND "
                                  "AL_Description LIKE '%借酒人:陈静,酒水项目:芝华士12年,数量:3,日超出:2,月超出:0'")),
        1);
    // The units over the limit count as usage too: 4 + 3 = 7, not capped at 5.
    QCOMPARE(usageToday(ledger), 7);
    QCOMPARE(t.slips->written().size(), 1);
    // Placed after the database checks, so those still count on a machine without the tools; the
    // slip text and layout checks below need not run there.
    SW_SKIP_WITHOUT_HOST_TOOLS();
    const QString slip = pdfText(t.slips->written().first());
    QVERIFY2(slip.contains(QStringLiteral("芝华士12年")), qPrintable(slip));
    QVERIFY(fitsTheBar(ledger));
    saveScreenshot(ledger, QStringLiteral("TfrmJieJiuDetail"));
}

// A return gives allowance back; cancelling a borrow under a manager's card
// takes its units out of the usage and moves it to the query's "已取消".
void TestBorrowScreens::returnAndCancel()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    // Starts with the day allowance used up, 5 of 5, so the effect of a return can be read
    // directly from the usage.
    QVERIFY(t.db.insert(QStringLiteral("StoreWineJieJiuDetail"),
                        {{{"SWJJD_SysDate", "2026-12-13"},
                          {"SWJJD_ZhangQi", "202612"},
                          {"SWJJD_DangAnID", "3001"},
                          {"SWJJD_FoodNo", "10001"},
                          {"SWJJD_FoodName", "芝华士12年"},
                          {"SWJJD_Flag", 1},
                          {"SWJJD_RoomNo", "A01"},
                          {"SWJJD_Quantity_Jie", 5}}}));
    // Captured by reference: changing it between the two clicks on btnHuan makes the same handler
    // play first the refused and then the accepted return.
    bool withoutCard = true;
    TestModalRunner runner;
    runner.setHandler([&](QDialog &d) {
        if (auto *entry = qobject_cast<TfrmJieJiuHuanJiu *>(&d)) {
            if (!withoutCard)
                entry->acceptCard(QStringLiteral("C-3001"));
            child<JieJiuItemBox>(d, "lkcbFoodList")->choose(QStringLiteral("10001"), QStringLiteral("芝华士12年"));
            child<QSpinBox>(d, "edtQuantity")->setValue(2);
            SW_CHECK_FITS(d);
            saveScreenshot(d, QStringLiteral("TfrmJieJiuHuanJiu"));
            click(d, "btnOk");
        } else if (auto *auth = qobject_cast<TfrmSelectAuthorizeClerk *>(&d)) {
            auth->acceptCard(QStringLiteral("M-1"));
            click(d, "btnOk");
        }
        return d.result();
    });
    TfrmJieJiuDetail ledger(t.sys, t.services.pickers, t.services.borrowCategories, t.services.borrowLedger,
                            t.services.lookups, runner, QStringLiteral("BAR-PC1"));
    ledger.acceptCard(QStringLiteral("C-3001"));
    click(ledger, "btnHuan"); // nobody's card on the return entry
    QCOMPARE(t.prompter.texts().last(), QStringLiteral("请先刷还酒员工的卡!"));
    // The refused return has written nothing; only the seeded borrow is there.
    QCOMPARE(t.db.count(QStringLiteral("StoreWineJieJiuDetail")), 1);
    withoutCard = false;
    click(ledger, "btnHuan");
    // 5 borrowed less 2 returned leaves 3.
    QCOMPARE(usageToday(ledger), 3);
    // A return is a row of its own with flag 2 and its amount in SWJJD_Quantity_Huan; the borrow
    // row is not reduced.
    QCOMPARE(
        t.db.count(QStringLiteral("StoreWineJieJiuDetail"), QStringLiteral("SWJJD_Flag=2 AND SWJJD_Quantity_Huan=2")),
        1);
    auto *rows = child<QAbstractItemView>(ledger, "grdDetail");
    QCOMPARE(rows->model()->rowCount(), 2);
    QCOMPARE(child<QLabel>(ledger, "lblTotals")->text(), QStringLiteral("借: 5    还: 2"));
    // Cancel works on the current row. Row 0 is the seeded borrow, which the quantity 5 in the
    // confirmation below confirms.
    rows->setCurrentIndex(rows->model()->index(0, 0));
    click(ledger, "btnCancel");
    QVERIFY(t.prompter.texts().last().startsWith(QStringLiteral("是否确认取消借酒,酒水项目:芝华士12年,数量:5")));
    // With the borrow gone only the return counts, 0 - 2 = -2. The usage is not cut off at zero.
    QCOMPARE(usageToday(ledger), -2);
    QCOMPARE(rows->model()->rowCount(), 1);
    // Cancelling keeps the row and sets its flag to 0, recording both the manager who authorized
    // it and the clerk who was logged in.
    QCOMPARE(
        t.db.count(QStringLiteral("StoreWineJieJiuDetail"),
                   QStringLiteral("SWJJD_Flag=0 AND SWJJD_ModifyAuthClerk='王经理' AND SWJJD_ModifyClerk='管理员'")),
        1);

    TfrmJieJiuQueryDetail query(t.sys, t.services.borrowLedger);
    click(query, "btnQuery");
    QCOMPARE(t.prompter.texts().last(), QStringLiteral("请先刷借酒员工的卡!"));
    query.acceptCard(QStringLiteral("C-3001"));
    // No second click on btnQuery follows: the card and the radio button are enough to fill the
    // list.
    QTest::mouseClick(child<QRadioButton>(query, "rbCancel"), Qt::LeftButton);
    auto *found = child<QAbstractItemView>(query, "grdDetail");
    QCOMPARE(found->model()->rowCount(), 1);
    QCOMPARE(found->model()->index(0, 11).data().toString(), QStringLiteral("王经理"));
    QVERIFY(fitsTheBar(query));
    saveScreenshot(query, QStringLiteral("TfrmJieJiuQueryDetail"));
}

// A card of someone without rights: the hint, no grids, no borrowing.
void TestBorrowScreens::cardWithoutRights()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    TestModalRunner runner;
    TfrmJieJiuDetail ledger(t.sys, t.services.pickers, t.services.borrowCategories, t.services.borrowLedger,
                            t.services.lookups, runner, QStringLiteral("BAR-PC1"));
    ledger.acceptCard(QStringLiteral("C-3001"));
    // With no borrows the usage is 0, not -1, so the grid does hold a row here. Without this check
    // the empty grid after the next card would prove little.
    QVERIFY(usageToday(ledger) >= 0);
    ledger.acceptCard(QStringLiteral("C-3002"));
    // isHidden() reads the label's own state and works even if the window is not shown, whereas
    // isVisible() would then be false in either case.
    QVERIFY(!child<QLabel>(ledger, "lblHintError")->isHidden());
    QCOMPARE(child<QAbstractItemView>(ledger, "grdUsage")->model()->rowCount(), 0);
    click(ledger, "btnJie");
    click(ledger, "btnCancel");
    QVERIFY(runner.opened().isEmpty());

    // The borrow entry: no right, no rooms, so OK stops at the room.
    TfrmJieJiuAdd entry(t.sys, t.services.pickers, t.services.borrowCategories, t.services.borrowLedger, runner,
                        QStringLiteral("BAR-PC1"));
    entry.IdentifyCard(QStringLiteral("C-3002"));
    QCOMPARE(child<QLabel>(entry, "lblHintError")->isHidden(), false);
    // 3002 does have a booking for A02, so the empty list comes from the missing right and not
    // from a missing room.
    QCOMPARE(child<QComboBox>(entry, "cbRoomNo")->count(), 0);
    child<JieJiuItemBox>(entry, "lkcbFoodList")->choose(QStringLiteral("10001"), QStringLiteral("芝华士12年"));
    child<QSpinBox>(entry, "edtQuantity")->setValue(1);
    click(entry, "btnOk");
    QCOMPARE(t.prompter.texts().last(), QStringLiteral("请选择借酒房台!"));
    // An item outside the borrower's categories.
    entry.IdentifyCard(QStringLiteral("C-3001"));
    child<QComboBox>(entry, "cbRoomNo")->setCurrentIndex(0);
    child<JieJiuItemBox>(entry, "lkcbFoodList")->choose(QStringLiteral("10003"), QStringLiteral("杰克丹尼"));
    // The food itself has a price of 300, but an item outside the borrower's categories shows
    // none.
    QCOMPARE(child<QLineEdit>(entry, "edtPrice")->text(), QStringLiteral("0.00"));
    // The quantity 1 set for the previous card is still in the field. Without a right the limit
    // counts as 0, so the whole unit is over.
    QCOMPARE(child<QLineEdit>(entry, "edtDayOver")->text(), QStringLiteral("1"));
    click(entry, "btnOk");
    QCOMPARE(t.prompter.texts().last(), QStringLiteral("无该酒水项目的借酒权限设置!"));
    // Covers both refused attempts, the one without a room and the one without a right.
    QCOMPARE(t.db.count(QStringLiteral("StoreWineJieJiuDetail")), 0);
    // Enter after the drink moves on to the quantity, and from there to the
    // room; it submits nothing on the way.
    const int said = int(t.prompter.texts().size());
    // Three presses end with the focus on btnOk without triggering it; the prompt count taken
    // before the walk must therefore be unchanged.
    QCOMPARE(walkWithEnter(entry, child<JieJiuItemBox>(entry, "lkcbFoodList"), 3),
             (QStringList{"edtQuantity", "cbRoomNo", "btnOk"}));
    QCOMPARE(t.prompter.texts().size(), said);

    // The "..." picker lists the items of the category chosen.
    TfrmSelectJieJiuItem picker(t.services.borrowCategories);
    // Nothing has been clicked yet, so the picker must open with the first category and its first
    // item already chosen.
    QCOMPARE(picker.foodNo(), QStringLiteral("10001"));
    QCOMPARE(child<QAbstractItemView>(picker, "grdItems")->model()->rowCount(), 1);
    QVERIFY(fitsTheBar(picker));
    saveScreenshot(picker, QStringLiteral("TfrmSelectJieJiuItem"));
}

// Typing a person's exact name picks him; a name of nobody picks nobody.
void TestBorrowScreens::rightsByTypedName()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    TestModalRunner runner;
    TfrmJieJiuRights screen(t.sys, t.services.pickers, t.services.borrowRights, runner);
    auto *grid = child<QAbstractItemView>(screen, "grdRights");
    QCOMPARE(grid->model()->rowCount(), 1);
    click(screen, "btnAdd");
    auto *who = child<QComboBox>(screen, "lkcbClerkList");
    who->setEditText(QStringLiteral("无此人"));
    // setEditText() does not emit editingFinished, which normally follows Enter or loss of focus.
    // It is emitted by hand so that the screen looks up the typed name.
    emit who->lineEdit()->editingFinished();
    // The category is filled in before saving, which leaves the unknown person as the missing
    // choice the prompt must name.
    child<QComboBox>(screen, "cbJieJiuLeiBie")->setCurrentIndex(0);
    click(screen, "btnSave");
    QCOMPARE(t.prompter.texts().last(), QStringLiteral("请先选择借酒员工!"));
    // The refused save leaves the new entry open, so the name can be corrected without clicking
    // btnAdd again.
    who->setEditText(QStringLiteral("杨帆"));
    emit who->lineEdit()->editingFinished();
    child<QSpinBox>(screen, "edtDayQuantity")->setValue(2);
    child<QSpinBox>(screen, "edtMonthQuantity")->setValue(10);
    click(screen, "btnSave");
    QCOMPARE(grid->model()->rowCount(), 2);
    // Checks for the staff number 3002, which proves that the typed name was resolved to a person
    // and not stored as text.
    QCOMPARE(t.db.count(QStringLiteral("StoreWineJieJiuRights"),
                        QStringLiteral("SWJJR_DangAnID='3002' AND SWJJR_DayQuantity=2 AND SWJJR_MonthQuantity=10")),
             1);
    // Filtering by person, then deleting 杨帆's right (no ledger rows).
    auto *byWho = child<QComboBox>(screen, "lkcbClerkListQuery");
    byWho->setEditText(QStringLiteral("杨帆"));
    emit byWho->lineEdit()->editingFinished();
    // The filter leaves one row, and btnDelete acts on it without a further selection. Deleting
    // from the unfiltered list could hit 陈静's right instead.
    click(screen, "btnQuery");
    QCOMPARE(grid->model()->rowCount(), 1);
    QVERIFY(fitsTheBar(screen));
    saveScreenshot(screen, QStringLiteral("TfrmJieJiuRights"));
    click(screen, "btnDelete");
    QCOMPARE(t.prompter.texts().last(), QStringLiteral("是否确认删除员工:杨帆,酒水类别:洋酒类的借酒权限设置!"));
    // The confirmation was accepted and one of the two rights is gone; the seeded one remains.
    QCOMPARE(t.db.count(QStringLiteral("StoreWineJieJiuRights")), 1);
}

// A new category with items ticked in the menu; only the menu category
// shown counts, an item already there is skipped.
void TestBorrowScreens::categoryScreen()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    TestModalRunner runner;
    runner.setHandler([&](QDialog &d) {
        if (qobject_cast<TfrmBatSelectFood *>(&d)) {
            // Ticks both foods of the menu category, 10001 and 10003.
            click(d, "btnAll");
            SW_CHECK_FITS(d);
            saveScreenshot(d, QStringLiteral("TfrmBatSelectFood"));
            click(d, "btnOk");
        }
        return d.result();
    });
    TfrmJieJiuDetailSet screen(t.sys, t.services.borrowCategories, runner);
    auto *categories = child<QAbstractItemView>(screen, "grdCategories");
    auto *items = child<QAbstractItemView>(screen, "grdItems");
    QCOMPARE(categories->model()->rowCount(), 1);
    QCOMPARE(items->model()->rowCount(), 1);
    click(screen, "btnAddDetail");
    // 10001 was already in the category, so two ticked items add only one row: 1 + 1 = 2.
    QCOMPARE(items->model()->rowCount(), 2);
    click(screen, "btnDeleteSet");
    // A category that still holds items is refused, so no item row is left pointing to a deleted
    // category.
    QCOMPARE(t.prompter.texts().last(), QStringLiteral("请先删除该类别下面具体的酒水设置后才可以删除!"));
    click(screen, "btnAddSet");
    // Blanks alone count as no name, so the check has to be made on the trimmed text.
    child<QLineEdit>(screen, "edtJieJiuName")->setText(QStringLiteral("  "));
    click(screen, "btnSave");
    QCOMPARE(t.prompter.texts().last(), QStringLiteral("请输入借酒分类名称!"));
    // The entry is still in adding mode after the refusal. The surrounding blanks must be removed
    // on saving, as the exact match on the stored name below shows.
    child<QLineEdit>(screen, "edtJieJiuName")->setText(QStringLiteral(" 啤酒类 "));
    click(screen, "btnSave");
    QCOMPARE(categories->model()->rowCount(), 2);
    QCOMPARE(t.db.count(QStringLiteral("StoreWineJieJiuLeiBie"), QStringLiteral("SWJJLB_Name='啤酒类'")), 1);
    QVERIFY(fitsTheBar(screen));
    saveScreenshot(screen, QStringLiteral("TfrmJieJiuDetailSet"));
}

// Staff, category, day limit, month limit, with Enter alone; the query's
// category leads to the day limit too.
void TestBorrowScreens::rightsEnterWalk()
{
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t));
    TestModalRunner runner;
    TfrmJieJiuRights screen(t.sys, t.services.pickers, t.services.borrowRights, runner);
    click(screen, "btnAdd");
    QCOMPARE(walkWithEnter(screen, screen.findChild<QWidget *>(QStringLiteral("lkcbClerkList")), 3),
             (QStringList{"cbJieJiuLeiBie", "edtDayQuantity", "edtMonthQuantity"}));
    // Enter only moved the focus and opened no picker on the way.
    QVERIFY(runner.opened().isEmpty());
}

// Supplies main() with a QApplication, which widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file; without it the meta-object code would be
// missing at link time.
QTEST_MAIN(TestBorrowScreens)
#include "tst_borrowscreens.moc"
