/*
 * Works through the screen that keeps the categories of deposit cards: adding, renaming and
 * deleting them, with the grid as the visible result. The screen has two states. With no row
 * chosen a save adds a category, and with one chosen it renames that row. The steps build on each
 * other in one database, so their order matters.
 */
#include "deposit/StoreWineTypefrm.h"

#include "support/Screenshot.h"
#include "support/TestSysset.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace sw;
using namespace sw::test;

namespace {

template <typename T> T *child(QWidget &w, const char *name)
{
    // Gives null when no widget of that type has the name.
    return w.findChild<T *>(QLatin1String(name));
}

QStringList names(QWidget &w)
{
    // Column 0 from top to bottom, so a comparison checks the order of the rows as well as their
    // names.
    QStringList out;
    QAbstractItemModel *m = child<QAbstractItemView>(w, "dbgrdAppellationList")->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, 0).data().toString();
    return out;
}

} // namespace

class TestTypes : public QObject
{
    Q_OBJECT

private slots:
    void categories_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void categories();
};

void TestTypes::categories()
{
    SW_ENGINE_SYS(t);
    TfrmStoreWineType screen(t.sys, t.services.types);
    auto *box = child<QLineEdit>(screen, "edtStoreWineType");
    // Takes the button by name on each call and clicks it as a user would.
    auto click = [&](const char *name) { QTest::mouseClick(child<QPushButton>(screen, name), Qt::LeftButton); };

    // No category yet: adding; blanks are refused.
    box->setText(QStringLiteral("   "));
    click("btnSave");
    QCOMPARE(t.prompter.texts(), QStringList{QStringLiteral("请输入存酒单类别!")});
    box->setText(QStringLiteral(" 普通存酒 "));
    click("btnSave");
    QVERIFY(box->text().isEmpty()); // ready for the next name
    box->setText(QStringLiteral("会员存酒"));
    click("btnSave");
    // The first name was typed with blanks around it and is listed without them; new categories
    // follow in the order they were added.
    QCOMPARE(names(screen), (QStringList{"普通存酒", "会员存酒"}));

    // Choosing a row edits it.
    auto *grid = child<QAbstractItemView>(screen, "dbgrdAppellationList");
    // Row 1 is the second category. Choosing it switches the screen to editing, so the save below
    // renames it and adds no third row.
    grid->setCurrentIndex(grid->model()->index(1, 0));
    QCOMPARE(box->text(), QStringLiteral("会员存酒"));
    box->setText(QStringLiteral("会员卡存酒"));
    click("btnSave");
    QCOMPARE(names(screen), (QStringList{"普通存酒", "会员卡存酒"}));
    QVERIFY(fitsTheBar(screen));
    saveScreenshot(screen, QStringLiteral("TfrmStoreWineType"));

    // A category a card uses stays.
    const qint64 used
        = t.db.db().scalar(QStringLiteral("SELECT SWT_ID FROM StoreWineType WHERE SWT_Name='普通存酒'")).toLongLong();
    // A card refers to the category by its ID, and that reference is what blocks the deletion.
    QVERIFY(t.db.insert(QStringLiteral("StoredWineMain"), {{{"SWM_No", "0000001"}, {"SWM_StoreType", used}}}));
    grid->setCurrentIndex(grid->model()->index(0, 0));
    t.prompter.clear();
    click("btnDelete");
    // The question comes first, the refusal only after it. No answer was queued, which counts as
    // Yes here.
    QCOMPARE(t.prompter.texts(), (QStringList{"是否确认删除?", "存酒单类别:普通存酒已被使用,不能删除!"}));
    QCOMPARE(names(screen).size(), 2);

    // An unused one goes; and a No keeps it.
    grid->setCurrentIndex(grid->model()->index(1, 0));
    // This No serves one question only; the click after the count deletes the row.
    t.prompter.answer(AnswerNo);
    click("btnDelete");
    QCOMPARE(names(screen).size(), 2);
    click("btnDelete");
    QCOMPARE(names(screen), QStringList{"普通存酒"});

    // Deleting the last leaves the screen adding.
    QVERIFY(t.db.db().exec(QStringLiteral("DELETE FROM StoredWineMain")));
    // The card that used the category is gone, so the last row can go as well.
    grid->setCurrentIndex(grid->model()->index(0, 0));
    click("btnDelete");
    QVERIFY(names(screen).isEmpty());
    QVERIFY(box->text().isEmpty());
    box->setText(QStringLiteral("寄存"));
    click("btnSave");
    QCOMPARE(names(screen), QStringList{"寄存"});
}

QTEST_MAIN(TestTypes)
#include "tst_types.moc"
