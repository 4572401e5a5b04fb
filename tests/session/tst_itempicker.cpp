/*
 * Checks the picker for drinks that may be stored, and the DrinkChoice box that opens it to narrow
 * a query. menu() must fill the food tables before a picker is built, since the lists are expected
 * right after construction without a load call. The choice is read back through chosen() once the
 * select button has accepted the dialog. Only the category test runs on the engines given by its
 * data function; the others use SQLite. DrinkChoice opens its picker through a TestModalRunner,
 * whose handler acts for the user.
 */
#include "session/SelectStoreWineItemfrm.h"

#include "support/EnterKeys.h"
#include "support/Screenshot.h"
#include "support/TestModalRunner.h"
#include "support/TestSysset.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace sw;
using namespace sw::test;

namespace {

// Spirits and beer may be stored; the snacks may not.
bool menu(TestSysset &t)
{
    // The beer comes first here although its number is the highest, so the picker must sort by
    // number itself. Its FT_No is padded to "03 " while the category is "03", and the two still
    // have to match.
    return t.db.insert(QStringLiteral("FoodType"),
                       {{{"FT_No", "01"}, {"FT_Name", "洋酒"}},
                        {{"FT_No", "03"}, {"FT_Name", "啤酒"}},
                        {{"FT_No", "05"}, {"FT_Name", "小吃"}}})
        && t.db.insert(QStringLiteral("Food"),
                       {{{"FD_No", "30001"},
                         {"FD_Name", "百威啤酒"},
                         {"FT_No", "03 "},
                         {"FD_CanStore", 1},
                         {"FD_StoreLimitDays", 30}},
                        {{"FD_No", "10001"},
                         {"FD_Name", "芝华士12年"},
                         {"FT_No", "01"},
                         {"FD_CanStore", 1},
                         {"FD_StoreLimitDays", 90},
                         {"FD_StoreLimitDaysOfOpened", 7}},
                        {{"FD_No", "10002"}, {"FD_Name", "拉菲传奇"}, {"FT_No", "01"}, {"FD_CanStore", 1}},
                        {{"FD_No", "50001"}, {"FD_Name", "果盘"}, {"FT_No", "05"}, {"FD_CanStore", 0}}});
}

// Reads the displayed text of one column from top to bottom, so a comparison checks the order as
// well as the content. An empty grid gives an empty list.
QStringList column(QAbstractItemView *grid, int col)
{
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        out << grid->model()->index(r, col).data().toString();
    return out;
}

} // namespace

class TestItemPicker : public QObject
{
    Q_OBJECT

private slots:
    void enterInTheListMovesToChoose();
    // Adds no columns of its own: the engine is all that varies, and the expected values are
    // written in the test.
    void picksByCategory_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void picksByCategory();
    void aQueryDrinkIsChosenAndCleared();
};

void TestItemPicker::picksByCategory()
{
    SW_ENGINE_SYS(t);
    QVERIFY(menu(t));
    TfrmSelectStoreWineItem picker(t.services.pickers.items);
    auto *categories = picker.findChild<QAbstractItemView *>(QStringLiteral("grdCategories"));
    auto *items = picker.findChild<QAbstractItemView *>(QStringLiteral("grdItems"));
    // The snack category 05 exists, but its only item has FD_CanStore 0, so it is left out.
    QCOMPARE(column(categories, 0), (QStringList{"洋酒", "啤酒"})); // no snacks
    // Before any move, every storable item; choosing at once takes the first.
    QCOMPARE(column(items, 0), (QStringList{"10001", "10002", "30001"}));
    StorableDrink drink;
    // Clicked before any category or item is selected, so the first row, 10001, must already count
    // as the choice. Its limits of 90 and 7 days are checked below.
    QTest::mouseClick(picker.findChild<QPushButton *>(QStringLiteral("btnSelect")), Qt::LeftButton);
    QCOMPARE(picker.result(), int(QDialog::Accepted));
    QVERIFY(picker.chosen(&drink));
    QCOMPARE(drink.name, QStringLiteral("芝华士12年"));
    QCOMPARE(drink.limitDays, 90);
    QCOMPARE(drink.openedLimitDays, 7);
    // Moving to a category and back narrows each time (a padded FT_No too).
    categories->setCurrentIndex(categories->model()->index(1, 0));
    QCOMPARE(column(items, 1), QStringList{"百威啤酒"});
    categories->setCurrentIndex(categories->model()->index(0, 0));
    QCOMPARE(column(items, 1), (QStringList{"芝华士12年", "拉菲传奇"}));
    QVERIFY(fitsTheBar(picker));
    saveScreenshot(picker, QStringLiteral("TfrmSelectStoreWineItem"));
}

// Enter in the item list moves to 选择 and chooses nothing yet; a second
// Enter chooses the row the list was on.
void TestItemPicker::enterInTheListMovesToChoose()
{
    TestSysset t(Engine::Sqlite);
    QVERIFY(menu(t));
    TfrmSelectStoreWineItem picker(t.services.pickers.items);
    auto *items = picker.findChild<QAbstractItemView *>(QStringLiteral("grdItems"));
    // A walk of zero steps presses no Enter and returns no names. Nothing else here shows the
    // picker, and the key presses and the isVisible() check below need it on screen with the focus
    // in the list.
    QCOMPARE(walkWithEnter(picker, items, 0), QStringList());
    QTest::keyClick(items, Qt::Key_Down);
    // Remembers whichever row Down has reached instead of assuming one. Without a current row the
    // text would be empty, which the next check catches.
    const QString row = items->currentIndex().siblingAtColumn(1).data().toString();
    QVERIFY(!row.isEmpty());
    QTest::keyClick(items, Qt::Key_Return);
    // Lets pending events run, so a focus change that was queued has happened before the focus is
    // read.
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("btnSelect"));
    // Still open, which proves that the first Enter only moved the focus.
    QVERIFY(picker.isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(picker.result(), int(QDialog::Accepted));
    StorableDrink chosen;
    QVERIFY(picker.chosen(&chosen));
    QCOMPARE(chosen.name, row);
}

// A query's drink: "..." picks one, which the query then asks for; Cancel in
// the picker goes back to any drink.
void TestItemPicker::aQueryDrinkIsChosenAndCleared()
{
    TestSysset t(Engine::Sqlite);
    QVERIFY(menu(t));
    TestModalRunner runner;
    QWidget screen;
    // drink gets the address of screen and is declared after it, so it is destroyed first and
    // never holds a pointer to a widget that is gone.
    DrinkChoice drink(t.services.pickers.items, runner, &screen);
    auto *name = drink.findChild<QLineEdit *>(QStringLiteral("edtFoodName"));
    auto *pick = drink.findChild<QPushButton *>(QStringLiteral("btnSelectFood"));
    // The box is read-only, so a drink can be set or cleared only through the button.
    QVERIFY(name && name->isReadOnly() && pick);
    runner.setHandler([](QDialog &d) {
        auto *items = d.findChild<QAbstractItemView *>(QStringLiteral("grdItems"));
        // No category is chosen, so the rows are 10001, 10002 and 30001, and row 1 is 10002.
        items->setCurrentIndex(items->model()->index(1, 0)); // 拉菲传奇
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("btnSelect")), Qt::LeftButton);
        // The click has already stored the exit code in the dialog; it is passed on as the outcome
        // of the modal run.
        return d.result();
    });
    pick->click();
    QCOMPARE(runner.opened(), QStringList{QStringLiteral("sw::TfrmSelectStoreWineItem")});
    QCOMPARE(drink.drinkNo(), QStringLiteral("10002"));
    QCOMPARE(name->text(), QStringLiteral("拉菲传奇"));
    runner.setHandler([](QDialog &) { return int(QDialog::Rejected); });
    // 10002 is still set at this point. Rejecting the picker must clear both the number and the
    // shown name, not keep the earlier choice.
    pick->click();
    QVERIFY(drink.drinkNo().isEmpty());
    QVERIFY(name->text().isEmpty());
}

QTEST_MAIN(TestItemPicker)
#include "tst_itempicker.moc"
