/*
 * Drives the deposit entry screen as a bar worker would, with typed boxes, swiped cards, mouse
 * clicks and the Enter key, and then checks the messages, the focus and the database. Lines go
 * first into a list on the screen and reach the tables only with the final save, which also writes
 * notices, SMS and one printed slip. Each test builds its own venue and sets the number mode
 * before it creates the screen. The prompter records what the screen says and gives the answers
 * queued for it, so an answer must be queued before the action that asks.
 */
#include "deposit/SaveStoreWinefrm.h"

#include "reports/DefaultDesigns.h"
#include "session/MemberLookup.h"

#include "support/EnterKeys.h"
#include "support/Fakes.h"
#include "support/HostTools.h"
#include "support/PdfText.h"
#include "support/Screenshot.h"
#include "support/TestModalRunner.h"
#include "support/TestSysset.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace sw;
using namespace sw::test;

namespace {

// Fails each request at once and leaves the output untouched, so no test depends on a network.
class NoWeChatService : public HttpGetter
{
public:
    bool get(const QUrl &, int, QByteArray *) override { return false; }
};

bool venue(TestSysset &t)
{
    // Slips go to a folder as files, which lets the save test read the printed text back.
    t.printToFolder();
    QString error;
    // The default designs go in before the rows. If they or one of the inserts fail, the chain
    // stops and the caller's QVERIFY reports it.
    return installDefaultDesigns(t.db.db(), &error)
        && t.db.insert(QStringLiteral("StoredWineMain"),
                       {{{"SWM_No", "0000001"},
                         {"SWM_GuestName", "孙先生"},
                         {"SWM_TelNo", "13900000001"},
                         {"SWM_WXUserID", "o-wx-1"}}})
        && t.db.insert(QStringLiteral("Food"),
                       {{{"FD_No", "10001"},
                         {"FD_Name", "芝华士12年"},
                         {"FD_InputCode", "ZHS"},
                         {"FD_CanStore", 1},
                         {"FD_StoreLimitDays", 90},
                         {"FD_StoreLimitDaysOfOpened", 7}},
                        {{"FD_No", "10002"},
                         {"FD_Name", "拉菲传奇"},
                         {"FD_InputCode", "LF"},
                         {"FD_CanStore", 1},
                         {"FD_StoreLimitDaysOfOpened", 3}}})
        && t.db.insert(QStringLiteral("Ok_Room"), {{{"R_No", "V01"}, {"R_LimitToVod", 0}}})
        && t.db.insert(QStringLiteral("Clerk"), {{{"C_No", "3001"}, {"C_Name", "陈静"}, {"C_CardNo", "0003001001"}}})
        && t.db.insert(QStringLiteral("WX_MsgTemplate"), {{{"WMT_ID", "T1"}, {"WMT_TemplateType", "cunjiu"}}})
        && t.db.insert(QStringLiteral("Sys_SysInfo"), {{{"SI_CS_ID", "CS9"}, {"SI_CS_Name", "星河"}}});
}

template <typename T> T *child(QWidget &w, const char *name)
{
    // The name must be the widget's object name and T its type or a base of it; otherwise
    // findChild returns null.
    return w.findChild<T *>(QLatin1String(name));
}

// One line typed into the editor and saved to the list.
void typeLine(TfrmSaveStoreWine &screen, const QString &no, const QString &drink, bool opened, int bottles,
              double remainder)
{
    if (!no.isEmpty()) // drawn automatically otherwise
        child<QLineEdit>(screen, "edtStoreWineNo")->setText(no);
    auto *food = child<QComboBox>(screen, "lcbFoodName");
    food->setEditText(drink); // a drink's number, typed
    // Setting the text from code does not emit editingFinished, so the signal is sent by hand to
    // make the screen look the drink up as it would after typing.
    emit food->lineEdit()->editingFinished();
    // The flag goes before the amounts, because it decides which of the two amount boxes is open.
    child<QComboBox>(screen, "cbOpenedFlag")->setCurrentIndex(opened ? 1 : 0);
    child<QSpinBox>(screen, "nedtQuantity")->setValue(bottles);
    child<QDoubleSpinBox>(screen, "nedtSpareQuantity")->setValue(remainder);
    // This button only moves the line into the screen's list; btnOk does the saving.
    QTest::mouseClick(child<QPushButton>(screen, "btnBaoCunMingxi"), Qt::LeftButton);
}

} // namespace

class TestDepositEntry : public QObject
{
    Q_OBJECT

private slots:
    void twoLinesOneSave_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void twoLinesOneSave();
    void cancelWritesNothing();
    void enterWalksTheEntry_data();
    void enterWalksTheEntry();
    void opensWhereTheBarTypes_data();
    void opensWhereTheBarTypes();
    void staffCardSwiped_data();
    void staffCardSwiped();
};

// Follows one deposit from the staff card to the slip. Wrong entries come in between, and each has
// to be refused without losing what was entered before, so the two good lines are still there for
// the single save at the end.
void TestDepositEntry::twoLinesOneSave()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    // Mode 0 has the worker type the line numbers; in mode 1 the box shows a placeholder and the
    // numbers are drawn.
    t.sys.params.wineNoAutoMode = 0;
    t.sys.params.depositSmsEnabled = true;
    t.sys.params.depositSmsTemplate = QStringLiteral("[G]:[CJ]");
    TestModalRunner runner;
    NoWeChatService http;
    TfrmSaveStoreWine screen(t.sys, t.services.pickers, t.services.deposit, t.services.lookups, runner, http,
                             TfrmSaveStoreWine::Mode::NewLines);
    screen.setCard(QStringLiteral("0000001"));

    // A staff card: unknown first, then the staff member's.
    QVERIFY(screen.acceptCard(QStringLiteral("9999")));
    // acceptCard returned true for the unknown card as well: the result says that the swipe was
    // dealt with, not that a clerk was found.
    QCOMPARE(t.prompter.texts(), QStringList{QStringLiteral("你的卡未经授权!")});
    QVERIFY(screen.acceptCard(QStringLiteral("0003001001")));
    // The box shows the clerk's name, not the card number, and that name is what the save stores
    // in SW_StoreClerk.
    QCOMPARE(child<QLineEdit>(screen, "edtStoreClerk")->text(), QStringLiteral("陈静"));
    child<QComboBox>(screen, "cbRoomNo")->setCurrentText(QStringLiteral("V01"));
    // Drops the card message, so that the next comparison sees only what the line entry says.
    t.prompter.clear();

    typeLine(screen, QStringLiteral("0000101"), QStringLiteral("10001"), false, 0, 0);
    QCOMPARE(t.prompter.texts(), QStringList{QStringLiteral("存量不能为0!")});
    // 0000101 is free again here because the refused line with no bottles never entered the list.
    typeLine(screen, QStringLiteral("0000101"), QStringLiteral("10001"), false, 2, 0);
    // The same number again in the list is refused before the save could fail.
    typeLine(screen, QStringLiteral("0000101"), QStringLiteral("10002"), true, 0, 0.5);
    // Earlier messages are still recorded, so only the last one is compared.
    QCOMPARE(t.prompter.texts().last(), QStringLiteral("你输入的存酒单号重复!"));
    // A number another line already has is refused too.
    QVERIFY(t.db.insert(QStringLiteral("StoredWine"), {{{"SW_No", "0000777"}, {"SWM_No", "0000009"}}}));
    // 0000777 belongs to another card and is not in the list, so this refusal can come only from
    // the database.
    typeLine(screen, QStringLiteral("0000777"), QStringLiteral("10002"), true, 0, 0.5);
    QCOMPARE(t.prompter.texts().last(), QStringLiteral("你输入的存酒单号重复!"));
    // Removes the foreign line, so that the counts below start from 0.
    QVERIFY(t.db.db().exec(QStringLiteral("DELETE FROM StoredWine")));
    // The code is stored as LF: the lookup takes the typed lower case too.
    typeLine(screen, QStringLiteral("0000102"), QStringLiteral("lf"), true, 0, 0.5); // by input code
    QCOMPARE(t.db.count(QStringLiteral("StoredWine")), 0); // nothing before the final save
    QVERIFY(fitsTheBar(screen));
    saveScreenshot(screen, QStringLiteral("TfrmSaveStoreWine"));

    // A room the venue does not have is refused, not stored as no room.
    t.prompter.clear();
    // V08 is typed into the box but is no room of the venue, which has only V01.
    child<QComboBox>(screen, "cbRoomNo")->setCurrentText(QStringLiteral("V08"));
    QTest::mouseClick(child<QPushButton>(screen, "btnOk"), Qt::LeftButton);
    QCOMPARE(t.prompter.texts(), QStringList{QStringLiteral("没有房台V08,请从列表中选择房台!")});
    QCOMPARE(t.db.count(QStringLiteral("StoredWine")), 0);
    // The screen was not accepted, so the worker can mend the room; both lines are still listed
    // and the next click saves them.
    QVERIFY(screen.result() != QDialog::Accepted);
    child<QComboBox>(screen, "cbRoomNo")->setCurrentText(QStringLiteral("V01"));

    t.prompter.clear();
    QTest::mouseClick(child<QPushButton>(screen, "btnOk"), Qt::LeftButton);
    // A good save says nothing, so a message here names the reason for a failure.
    QVERIFY2(t.prompter.shown().isEmpty(), qPrintable(t.prompter.texts().join(u'|')));
    QCOMPARE(screen.result(), int(QDialog::Accepted));
    // One query checks card, group, clerk and room together. Only a row that has them right
    // counts, and both lines must.
    QCOMPARE(t.db.count(QStringLiteral("StoredWine"),
                        QStringLiteral("SWM_No='0000001' AND SW_InputGroupID > 0 AND SW_StoreClerk='陈静' "
                                       "AND SW_StoreRoomNo='V01'")),
             2);
    // An opened bottle of this drink keeps 3 days, from 2026-12-13 to 2026-12-16. Only the first
    // ten characters are compared, which leaves out a time of day if the engine returns one.
    QCOMPARE(
        t.db.db().scalar(QStringLiteral("SELECT SW_EndDate FROM StoredWine WHERE SW_No='0000102'")).toString().left(10),
        QStringLiteral("2026-12-16"));
    // Notices and SMS are written per line, so two lines give two of each.
    QCOMPARE(t.db.count(QStringLiteral("WX_Msg")), 2);
    QCOMPARE(t.db.count(QStringLiteral("MobileMsgs")), 2);
    // Reading the PDF needs tools on the host. The database checks stand before this point, so
    // they run even where the tools are absent.
    SW_SKIP_WITHOUT_HOST_TOOLS();
    QCOMPARE(t.slips->written().size(), 1); // one slip naming both lines
    const QString slip = pdfText(t.slips->written().first());
    QVERIFY2(slip.contains(QStringLiteral("0000101")) && slip.contains(QStringLiteral("0000102")), qPrintable(slip));
    QVERIFY(screen.lineId() > 0);
}

// Each walk lists the boxes that Enter reaches after the number box, which is where it starts. The
// rows differ only in the amount box: nedtQuantity for whole bottles, nedtSpareQuantity for an
// opened one.
void TestDepositEntry::enterWalksTheEntry_data()
{
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QStringList>("walk");
    QTest::newRow("whole bottles") << false
                                   << QStringList{"lcbFoodName", "cbOpenedFlag", "nedtQuantity", "cbRoomNo", "btnOk"};
    QTest::newRow("opened bottle") << true
                                   << QStringList{"lcbFoodName", "cbOpenedFlag", "nedtSpareQuantity", "cbRoomNo",
                                                  "btnOk"};
}

// Enter alone walks the entry in the bar's order, past the box the flag
// closes, and never opens the item picker ("..."); on "&S保存" it saves.
void TestDepositEntry::enterWalksTheEntry()
{
    QFETCH(bool, opened);
    QFETCH(QStringList, walk);
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t));
    // Numbers must be typed here, since the walk starts in the number box.
    t.sys.params.wineNoAutoMode = 0;
    TestModalRunner runner;
    NoWeChatService http;
    TfrmSaveStoreWine screen(t.sys, t.services.pickers, t.services.deposit, t.services.lookups, runner, http,
                             TfrmSaveStoreWine::Mode::NewLines);
    screen.setCard(QStringLiteral("0000001"));
    // The callback fills the box that has the focus before Enter leaves it. It also runs for the
    // starting box, which is why it handles edtStoreWineNo although the expected walk does not
    // name it.
    const QStringList seen
        = walkWithEnter(screen, child<QLineEdit>(screen, "edtStoreWineNo"), int(walk.size()), [&](QWidget *w) {
              // The branches go by object name. Down moves the flag from whole to opened, and the
              // prefix nedt covers both amount boxes, of which just one is open in each row.
              const QString name = w->objectName();
              if (name == QLatin1String("edtStoreWineNo"))
                  QTest::keyClicks(w, QStringLiteral("0000201"));
              else if (name == QLatin1String("lcbFoodName"))
                  QTest::keyClicks(w, QStringLiteral("10001"));
              else if (name == QLatin1String("cbOpenedFlag") && opened)
                  QTest::keyClick(w, Qt::Key_Down);
              else if (name.startsWith(QLatin1String("nedt")))
                  QTest::keyClicks(w, QStringLiteral("2"));
          });
    QCOMPARE(seen, walk);
    QVERIFY(runner.opened().isEmpty()); // no picker
    // The line in the boxes is the one stored: no "请先添加存酒!".
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // btnBaoCunMingxi was never pressed in this walk, so the save itself has to take up the line
    // that is still in the boxes.
    QVERIFY2(t.prompter.texts().isEmpty(), qPrintable(t.prompter.texts().join(u'|')));
    QCOMPARE(screen.result(), int(QDialog::Accepted));
    QCOMPARE(t.db.count(QStringLiteral("StoredWine"), QStringLiteral("SW_No='0000201'")), 1);
}

// The expected first box depends on whether the number can be typed: with drawn numbers, or when a
// stored line is edited, entry starts at the drink.
void TestDepositEntry::opensWhereTheBarTypes_data()
{
    QTest::addColumn<int>("autoNumbers");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("first");
    QTest::newRow("numbers typed") << 0 << false << "edtStoreWineNo";
    QTest::newRow("numbers drawn") << 1 << false << "lcbFoodName";
    QTest::newRow("a line edited") << 0 << true << "lcbFoodName";
}

// Typing starts in the first open box even before the window is activated:
// the focus is the entry's own, not left to the desktop.
void TestDepositEntry::opensWhereTheBarTypes()
{
    QFETCH(int, autoNumbers);
    QFETCH(bool, edit);
    QFETCH(QString, first);
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t));
    // Set before the screen is built, because its constructor already chooses the first box.
    t.sys.params.wineNoAutoMode = autoNumbers;
    TestModalRunner runner;
    NoWeChatService http;
    TfrmSaveStoreWine screen(t.sys, t.services.pickers, t.services.deposit, t.services.lookups, runner, http,
                             edit ? TfrmSaveStoreWine::Mode::Edit : TfrmSaveStoreWine::Mode::NewLines);
    // The window's own focusWidget is asked, not the application's. It names the child that will
    // get the focus even though the screen was never shown.
    QVERIFY(screen.focusWidget());
    QCOMPARE(screen.focusWidget()->objectName(), first);
}

// Two lines are listed, the worker is asked about giving them up, and the screen is then left
// without saving. Neither lines nor notices may be in the database afterwards.
void TestDepositEntry::cancelWritesNothing()
{
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t));
    t.sys.params.wineNoAutoMode = 1;
    TestModalRunner runner;
    NoWeChatService http;
    {
        // The inner block destroys the screen before the tables are counted, so a write made while
        // closing would be noticed as well.
        TfrmSaveStoreWine screen(t.sys, t.services.pickers, t.services.deposit, t.services.lookups, runner, http,
                                 TfrmSaveStoreWine::Mode::NewLines);
        screen.setCard(QStringLiteral("0000001"));
        QCOMPARE(child<QLineEdit>(screen, "edtStoreWineNo")->text(), QStringLiteral("<自动获取>"));
        // An empty number leaves the placeholder in the box. Two lines can follow each other this
        // way without being refused as duplicates.
        typeLine(screen, {}, QStringLiteral("10001"), false, 1, 0);
        typeLine(screen, {}, QStringLiteral("10001"), false, 3, 0);
        QVERIFY(t.prompter.shown().isEmpty());
        // Esc asks before the listed lines are given up; No keeps them.
        screen.show();
        // Queued before Esc is pressed, because the question is asked and answered within that key
        // press.
        t.prompter.answer(AnswerNo);
        QTest::keyClick(&screen, Qt::Key_Escape);
        QCOMPARE(t.prompter.texts(), QStringList{QStringLiteral("是否放弃未保存的存酒?")});
        QVERIFY(screen.isVisible());
        // Leaves by the return button this time, with no answer queued.
        QTest::mouseClick(child<QPushButton>(screen, "btnReturn"), Qt::LeftButton);
    }
    QCOMPARE(t.db.count(QStringLiteral("StoredWine")), 0);
    QCOMPARE(t.db.count(QStringLiteral("WX_Msg")), 0);
}

// An empty said means that the screen stays silent. Otherwise it is only the beginning of the
// message, so the rest of a database error may differ.
void TestDepositEntry::staffCardSwiped_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<bool>("staffReadable");
    QTest::addColumn<QString>("clerk"); // shown in the box
    QTest::addColumn<QString>("said"); // how what is said begins
    QTest::newRow("a clerk's card") << "0003001001" << true << QStringLiteral("陈静") << QString();
    QTest::newRow("a card of no clerk") << "9999" << true << QString() << QStringLiteral("你的卡未经授权!");
    // The clerk's ten digits twice over, as two swipes run together would give. It must match no
    // clerk, although it begins with a valid card.
    QTest::newRow("longer than any card")
        << "00030010010003001001" << true << QString() << QStringLiteral("你的卡未经授权!");
    // Not the clerk's fault: said as the read it is.
    QTest::newRow("the staff cannot be read")
        << "0003001001" << false << QString() << QStringLiteral("员工资料读取失败!\nno such table: Clerk");
}

void TestDepositEntry::staffCardSwiped()
{
    QFETCH(QString, card);
    QFETCH(bool, staffReadable);
    QFETCH(QString, clerk);
    QFETCH(QString, said);
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t));
    TestModalRunner runner;
    NoWeChatService http;
    TfrmSaveStoreWine screen(t.sys, t.services.pickers, t.services.deposit, t.services.lookups, runner, http,
                             TfrmSaveStoreWine::Mode::NewLines);
    screen.setCard(QStringLiteral("0000001"));
    // The table goes away only after the screen is built and the card is set, so the read that
    // fails is the one made by the swipe.
    if (!staffReadable)
        QVERIFY(execOwn(t.db.db(), QStringLiteral("ALTER TABLE Clerk RENAME TO Clerk_Away")));
    QVERIFY(screen.acceptCard(card));
    // Empty after a refused card or a failed read, so no clerk is put down for the deposit.
    QCOMPARE(child<QLineEdit>(screen, "edtStoreClerk")->text(), clerk);
    // Exactly one message or none: a failed read must not also be reported as an unauthorised
    // card.
    QCOMPARE(t.prompter.texts().size(), said.isEmpty() ? 0 : 1);
    if (!said.isEmpty())
        QVERIFY2(t.prompter.texts().constFirst().startsWith(said), qPrintable(t.prompter.texts().constFirst()));
}

QTEST_MAIN(TestDepositEntry)
#include "tst_depositentry.moc"
