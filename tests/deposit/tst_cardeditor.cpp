/*
 * Drives the stored-wine card dialog TfrmStoreWineMain as a user would, for new cards and for
 * edits, and checks what it leaves behind. Each test seeds its own TestSysset with venue(), builds
 * the editor, reaches its fields by object name through child(), and in most cases presses btnOk.
 * The outcome is read from the dialog result, from the messages collected by t.prompter and from
 * the StoredWineMain row fetched with stored(). Parameters are set before the editor is
 * constructed, because the card service is made from them. The last test adds two PostgreSQL
 * databases to play a chain.
 */
#include "deposit/StoreWineMainfrm.h"

#include "base/CodecKeys.h"
#include "base/Codecs.h"
#include "storedwine/ChainBranches.h"

#include "support/ChainFixture.h"
#include "support/EnterKeys.h"
#include "support/Screenshot.h"
#include "support/TestModalRunner.h"
#include "support/TestSysset.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace sw;
using namespace sw::test;

namespace {

// Two categories, a member whose chip is 0003101001, and a written-off card
// that still owns the physical card 7777.
bool venue(TestSysset &t)
{
    // The && chain stops at the first insert that fails, so QVERIFY(venue(t)) catches bad setup
    // before a dialog is built. The member's chip is stored scrambled with the card key, while the
    // tests swipe the plain 0003101001 and expect M11 to be found.
    return t.db.insert(QStringLiteral("StoreWineType"), {{{"SWT_Name", "普通存酒"}}, {{"SWT_Name", "营销存酒"}}})
        && t.db.insert(QStringLiteral("VIPCardMaster"),
                       {{{"VCM_ID", "M11"},
                         {"VCM_CardNo", "88001"},
                         {"VCM_CardID", ScrambleCardId(QStringLiteral("0003101001"), CodecKeys().cardKey)},
                         {"VCM_GuestName", "孙先生"},
                         {"VCM_MobileNo", "13900000001"}}})
        && t.db.insert(
            QStringLiteral("StoredWineMain"),
            {{{"SWM_No", "0000900"}, {"SWM_GuestName", "周女士"}, {"SWM_StoreCardID", "7777"}, {"SWM_IfWriteOff", 1}}});
}

// Finds a widget of the dialog by object name, at any depth. Name and type must both match the
// dialog: findChild() returns null otherwise, and the callers go straight on to use the pointer.
template <typename T> T *child(QWidget &w, const char *name)
{
    return w.findChild<T *>(QLatin1String(name));
}

// Reads one column of a saved card from the database, so that a check does not rest on what the
// dialog still shows. The column name goes into the SQL text, since a column cannot be a bound
// parameter; the card number is bound as :no.
QVariant stored(TestSysset &t, const QString &card, const char *column)
{
    return t.db.db().scalar(QStringLiteral("SELECT %1 FROM StoredWineMain WHERE SWM_No=:no").arg(QLatin1String(column)),
                            {{"no", card}});
}

} // namespace

class TestCardEditor : public QObject
{
    Q_OBJECT

private slots:
    void newCardNumberedAutomatically_data()
    {
        // Qt Test calls this before newCardNumberedAutomatically() and then runs that test once
        // for each engine row.
        addEngineColumn();
        addEngineRows();
    }
    void newCardNumberedAutomatically();
    void refusals_data();
    void refusals();
    void memberByNumberAndBySwipe();
    void editKeepsItsOwnPhysicalCard();
    void enterWalksTheCard();
    void membersWineAtTheOtherBranches();
};

void TestCardEditor::newCardNumberedAutomatically()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    // With automatic numbering the dialog supplies the number and locks the field. This has to be
    // set before the editor is built, where t.sys.params is handed to the card service.
    t.sys.params.cardNoAutoMode = 1;
    TestModalRunner runner;
    TfrmStoreWineMain editor(t.sys, t.services.pickers, t.services.types, t.services.storedWineCards(t.sys.params),
                             t.services.chain, runner, TfrmStoreWineMain::Mode::NewCard);
    QVERIFY(!child<QLineEdit>(editor, "edtNo")->isEnabled());
    // The first category from venue() is preselected, so a new card can be saved without choosing
    // one.
    QCOMPARE(child<QComboBox>(editor, "cbStoreType")->currentText(), QStringLiteral("普通存酒"));
    child<QLineEdit>(editor, "edtGuestName")->setText(QStringLiteral("吴先生"));
    child<QLineEdit>(editor, "edtTelNo")->setText(QStringLiteral("13900000009"));
    QTest::mouseClick(child<QPushButton>(editor, "btnOk"), Qt::LeftButton);
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    // Numbering does not continue from the highest stored card: 0000900 already exists, yet the
    // first new card gets 0000001.
    QCOMPARE(editor.cardNo(), QStringLiteral("0000001"));
    QCOMPARE(stored(t, editor.cardNo(), "SWM_GuestName").toString(), QStringLiteral("吴先生"));
    QCOMPARE(stored(t, editor.cardNo(), "SWM_InputClerk").toString(), QStringLiteral("管理员"));
    // No member was named, so the member link is left NULL.
    QVERIFY(stored(t, editor.cardNo(), "SWM_VIPID").isNull());
    QVERIFY(t.prompter.shown().isEmpty());
}

void TestCardEditor::refusals_data()
{
    // Each row breaks one rule and keeps the others, so a single message is expected. Rows that
    // are not about the number use a free one, 0000901 or 0000902, to get past the number checks.
    QTest::addColumn<QString>("number"); // typed; "" leaves it empty
    QTest::addColumn<QString>("physical"); // swiped plain card, "" none
    QTest::addColumn<bool>("noCategory");
    QTest::addColumn<QString>("message");
    QTest::newRow("no number typed") << ""
                                     << "" << false << "请输入登记单号!";
    QTest::newRow("number already used") << "0000900"
                                         << "" << false << "该登记卡号已被:周女士使用!";
    // Writing a card off does not free its physical card: 0000900 has SWM_IfWriteOff 1 and still
    // blocks 7777 for the new card 0000901.
    QTest::newRow("physical card of a written-off card") << "0000901"
                                                         << "7777" << false << "该存酒卡已被:周女士使用!";
    QTest::newRow("no category chosen") << "0000902"
                                        << "" << true << "请选择存酒类别!";
}

void TestCardEditor::refusals()
{
    QFETCH(QString, number);
    QFETCH(QString, physical);
    QFETCH(bool, noCategory);
    QFETCH(QString, message);
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t));
    // Manual numbering, so that the number is the user's to type and can be missing or already
    // taken.
    t.sys.params.cardNoAutoMode = 0;
    TestModalRunner runner;
    TfrmStoreWineMain editor(t.sys, t.services.pickers, t.services.types, t.services.storedWineCards(t.sys.params),
                             t.services.chain, runner, TfrmStoreWineMain::Mode::NewCard);
    child<QLineEdit>(editor, "edtNo")->setText(number);
    if (!physical.isEmpty())
        QVERIFY(editor.acceptCard(physical)); // not a member: the reader beeps
    // Index -1 clears the preselected category; without it the dialog would find the first
    // category chosen and have nothing to refuse.
    if (noCategory)
        child<QComboBox>(editor, "cbStoreType")->setCurrentIndex(-1);
    QTest::mouseClick(child<QPushButton>(editor, "btnOk"), Qt::LeftButton);
    // The whole list is compared, so an extra message fails the test as well. The count below
    // stays at 1, the card from venue(), because a refused card must not be written.
    QCOMPARE(t.prompter.texts(), QStringList{message});
    QVERIFY(editor.result() != QDialog::Accepted);
    QCOMPARE(t.db.count(QStringLiteral("StoredWineMain")), 1);
}

void TestCardEditor::memberByNumberAndBySwipe()
{
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t));
    t.sys.params.cardNoAutoMode = 1;
    TestModalRunner runner;
    TfrmStoreWineMain editor(t.sys, t.services.pickers, t.services.types, t.services.storedWineCards(t.sys.params),
                             t.services.chain, runner, TfrmStoreWineMain::Mode::NewCard);
    auto *name = child<QLineEdit>(editor, "edtGuestName");
    auto *chip = child<QLineEdit>(editor, "edtStoreCardID");
    auto *member = child<QLineEdit>(editor, "edtVipCardNo");

    // A swiped member card fills the guest and takes no beep.
    QVERIFY(!editor.acceptCard(QStringLiteral("0003101001")));
    QCOMPARE(name->text(), QStringLiteral("孙先生"));
    QCOMPARE(chip->text(), QStringLiteral("0003101001"));
    QCOMPARE(member->text(), QStringLiteral("88001"));
    QVERIFY(fitsTheBar(editor));
    saveScreenshot(editor, QStringLiteral("TfrmStoreWineMain"));

    // A typed number that is no member's drops the member, keeps the guest.
    member->setText(QStringLiteral("99999"));
    // setText() does not emit editingFinished, and that signal is what makes the dialog look the
    // member up, so the test emits it by hand.
    emit member->editingFinished();
    QCOMPARE(name->text(), QStringLiteral("孙先生"));
    QTest::mouseClick(child<QPushButton>(editor, "btnOk"), Qt::LeftButton);
    // Only the member link is gone. The chip 0003101001 stayed in its field and is saved with this
    // card, which the end of the test relies on.
    QVERIFY(stored(t, editor.cardNo(), "SWM_VIPID").isNull());

    // Typed again as a member's number: the member comes back.
    TfrmStoreWineMain second(t.sys, t.services.pickers, t.services.types, t.services.storedWineCards(t.sys.params),
                             t.services.chain, runner, TfrmStoreWineMain::Mode::NewCard);
    auto *member2 = child<QLineEdit>(second, "edtVipCardNo");
    member2->setText(QStringLiteral("88001"));
    emit member2->editingFinished();
    // The member number alone brings back the phone and the chip, and the chip is shown in its
    // plain form.
    QCOMPARE(child<QLineEdit>(second, "edtTelNo")->text(), QStringLiteral("13900000001"));
    QCOMPARE(child<QLineEdit>(second, "edtStoreCardID")->text(), QStringLiteral("0003101001"));
    // This save is refused. The list checked below holds one text for both editors, so the first
    // one must have saved without a message; the name in the text is the guest that the first card
    // kept.
    QTest::mouseClick(child<QPushButton>(second, "btnOk"), Qt::LeftButton);
    // The chip is the first card's now.
    QCOMPARE(t.prompter.texts(), QStringList{QStringLiteral("该存酒卡已被:孙先生使用!")});
}

void TestCardEditor::editKeepsItsOwnPhysicalCard()
{
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t));
    TestModalRunner runner;
    TfrmStoreWineMain editor(t.sys, t.services.pickers, t.services.types, t.services.storedWineCards(t.sys.params),
                             t.services.chain, runner, TfrmStoreWineMain::Mode::Edit);
    // loadCard() fills the editor from the stored row, so it has to succeed before the fields mean
    // anything. The number is locked in this mode too, which ties the save to the row that was
    // loaded.
    QVERIFY(editor.loadCard(QStringLiteral("0000900")));
    QVERIFY(!child<QLineEdit>(editor, "edtNo")->isEnabled());
    QCOMPARE(child<QLineEdit>(editor, "edtStoreCardID")->text(), QStringLiteral("7777"));
    child<QComboBox>(editor, "cbStoreType")->setCurrentIndex(1);
    child<QLineEdit>(editor, "edtNote")->setText(QStringLiteral("常客"));
    // 7777 is on file under 0000900, the very card being edited, so the check for a used physical
    // card has to leave that card out. Otherwise this save would end in the message that
    // refusals() expects.
    QTest::mouseClick(child<QPushButton>(editor, "btnOk"), Qt::LeftButton);
    QVERIFY(t.prompter.shown().isEmpty());
    QCOMPARE(stored(t, QStringLiteral("0000900"), "SWM_StoreNote").toString(), QStringLiteral("常客"));
    // An edit records the clerk in SWM_ModifyClerk, where a new card uses SWM_InputClerk.
    QCOMPARE(stored(t, QStringLiteral("0000900"), "SWM_ModifyClerk").toString(), QStringLiteral("管理员"));
}

// Enter alone: the card number leads to the member card; the name walks on
// through phone, category, member card, card number on card and note to
// "&O.确定", where it saves.
void TestCardEditor::enterWalksTheCard()
{
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t));
    // Manual numbering keeps edtNo enabled, so the first walk can start from it.
    t.sys.params.cardNoAutoMode = 0;
    TestModalRunner runner;
    TfrmStoreWineMain editor(t.sys, t.services.pickers, t.services.types, t.services.storedWineCards(t.sys.params),
                             t.services.chain, runner, TfrmStoreWineMain::Mode::NewCard);
    QCOMPARE(walkWithEnter(editor, child<QLineEdit>(editor, "edtNo"), 1), QStringList{QStringLiteral("edtVipCardNo")});
    // The stops expected after the guest name. The length of this list is also the number of steps
    // asked for, so a stop added here lengthens the walk as well.
    const QStringList walk{"edtTelNo", "cbStoreType", "edtVipCardNo", "edtStoreCardNo", "edtNote", "btnOk"};
    QCOMPARE(walkWithEnter(editor, child<QLineEdit>(editor, "edtGuestName"), int(walk.size()),
                           [](QWidget *w) {
                               // Only the name is typed. The phone, member card and note are
                               // passed while empty, and none of them may hold the walk up.
                               if (w->objectName() == QLatin1String("edtGuestName"))
                                   QTest::keyClicks(w, QStringLiteral("Wu"));
                           }),
             walk);
    // The walk did not fill the number, and in manual mode an empty one is refused, so it is set
    // before the last Enter.
    child<QLineEdit>(editor, "edtNo")->setText(QStringLiteral("0000088"));
    QTest::keyClick(child<QPushButton>(editor, "btnOk"), Qt::Key_Return);
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    QCOMPARE(stored(t, QStringLiteral("0000088"), "SWM_GuestName").toString(), QStringLiteral("Wu"));
}

// A member's card at one branch shows the member's bottles held at the
// chain's other branches (not this one's), read through the member centre;
// a guest who is no member sees nothing of the chain.
void TestCardEditor::membersWineAtTheOtherBranches()
{
    // The centre and the far branch both need PostgreSQL, so without it the test is skipped; this
    // branch itself runs on SQLite.
    if (!testEngines().contains(Engine::Postgres))
        QSKIP("a chain's member centre is PostgreSQL (STOREWINE_TEST_PG)");
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t));
    TestDb centre(Engine::Postgres);
    TestDb far(Engine::Postgres);
    QVERIFY(centre.isValid() && far.isValid());
    // The member has the same VCM_ID, M11, here and in venue(), and the far card F01 carries it in
    // SWM_VIPID. That shared id links a bottle at one branch to a member looked up at another.
    QVERIFY(centre.insert(QStringLiteral("VIPCardMaster"),
                          {{{"VCM_ID", "M11"}, {"VCM_CardNo", "88001"}, {"VCM_GuestName", "孙先生"}}}));
    QVERIFY(far.insert(QStringLiteral("StoredWineMain"), {{{"SWM_No", "F01"}, {"SWM_VIPID", "M11"}}}));
    // Two bottles of the same wine on one card. FW1, with quantity 2, is to be listed; FW2 has
    // SW_Resumed 1 and must be left out, which gives one row in the grid.
    QVERIFY(far.insert(QStringLiteral("StoredWine"),
                       {{{"SW_No", "FW1"},
                         {"SWM_No", "F01"},
                         {"FD_No", "10001"},
                         {"SW_FoodName", "芝华士12年"},
                         {"SW_Quantity", 2},
                         {"SW_EndDate", "2027-03-01"}},
                        {{"SW_No", "FW2"},
                         {"SWM_No", "F01"},
                         {"FD_No", "10001"},
                         {"SW_FoodName", "芝华士12年"},
                         {"SW_Quantity", 1},
                         {"SW_Resumed", 1},
                         {"SW_EndDate", "2027-03-01"}}}));
    // The far database is entered in the centre under the name 西湖店, the text expected later in the
    // grid's first column.
    const ChainBranches::Branch b = branchOf(far, runBranchNo("E"), QStringLiteral("西湖店"));
    ChainBranches setup(centre.db(), CodecKeys());
    Failure failure;
    QVERIFY2(setup.add(b, &failure), qPrintable(failure.text()));
    // Ties this branch to the centre. The connection takes the centre's settings before it is
    // opened, and all of this is in place before the editor is built.
    t.sys.params.vipWithCenter = true;
    t.sys.params.branchNo = QStringLiteral("01");
    t.sys.acCenterDB().reconfigure(centre.settings());
    QVERIFY(t.sys.acCenterDB().open());
    {
        // The inner scope destroys the editor before the branch is removed from the centre below.
        TestModalRunner runner;
        TfrmStoreWineMain editor(t.sys, t.services.pickers, t.services.types, t.services.storedWineCards(t.sys.params),
                                 t.services.chain, runner, TfrmStoreWineMain::Mode::NewCard);
        auto *chain = child<QGroupBox>(editor, "grpChainWine");
        // isHidden() is used because the test has not shown the dialog: isVisible() would be false
        // for the group either way, while isHidden() tells whether the group itself is hidden.
        QVERIFY(chain->isHidden());
        auto *member = child<QLineEdit>(editor, "edtVipCardNo");
        member->setText(QStringLiteral("88001"));
        QMetaObject::invokeMethod(member, "editingFinished");
        QVERIFY(!chain->isHidden());
        auto *grid = child<QTableWidget>(editor, "grdChainWine");
        QCOMPARE(grid->rowCount(), 1); // the bottles taken stay out
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("西湖店"));
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("芝华士12年"));
        QCOMPARE(grid->item(0, 3)->text(), QStringLiteral("2"));
        QCOMPARE(grid->item(0, 5)->text(), QStringLiteral("2027-03-01"));
        QVERIFY(child<QLabel>(editor, "lblChainUnreachable")->isHidden());
        saveScreenshot(editor, QStringLiteral("TfrmStoreWineMain-chain"));
        // Once the number is no member's the group has to disappear, or the last member's bottles
        // would stay on view for another guest.
        member->setText(QStringLiteral("99999"));
        QMetaObject::invokeMethod(member, "editingFinished");
        QVERIFY(chain->isHidden());
    }
    QVERIFY2(setup.remove(b.no, &failure), qPrintable(failure.text()));
}

// The test class is declared in a .cpp file, so its moc output has to be included here for
// Q_OBJECT to link.
QTEST_MAIN(TestCardEditor)
#include "tst_cardeditor.moc"
