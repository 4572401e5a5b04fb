/*
 * Tests deposits on cards with a printed face, from the rules for a single line up to the two
 * screens that use them. VisibleCardDeposit decides end dates and whether a line or a card may be
 * saved. TfrmSmallStoreWineIn writes a new card, prints it and stores its serial, while
 * TfrmSmallStoreWineXuCun only gathers the data of a continued card. Simulated printers stand in
 * for the device, and the prompter answers the questions queued in advance. Tests on stored data
 * run per engine; the keyboard walks use Sqlite alone.
 */
#include "deposit/SmallStoreWineInfrm.h"
#include "devices/SimulatedCardPrinter.h"
#include "retrieval/SmallStoreWineXuCunfrm.h"
#include "storedwine/VisibleCardDeposit.h"

#include "support/CountingCardPrinter.h"
#include "support/EnterKeys.h"
#include "support/Screenshot.h"
#include "support/TestModalRunner.h"
#include "support/TestSysset.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

using namespace sw;
using namespace sw::test;

namespace {

// The fixed day the rules are given. The dates expected from the screens count from the same day.
const QDate kToday(2026, 12, 13);
// 90 days whole and 30 opened: whole bottles end on 2027-03-13.
const StorableDrink kWhisky{QStringLiteral("10001"), QStringLiteral("芝华士12年"), QString(), 90, 30};
// 60 days whole and 7 opened: an opened bottle ends on 2026-12-20, a whole one on 2027-02-11.
const StorableDrink kWine{QStringLiteral("20002"), QStringLiteral("拉菲传奇"), QString(), 60, 7};

// The simulated printer, with a bar worker who puts the card back in after
// each print, as the bar does when the print was wrong.
using BarPrinter = CountingCardPrinter;

// A printer whose first track holds only blanks.
class BlankCardPrinter : public SimulatedCardPrinter
{
public:
    using SimulatedCardPrinter::SimulatedCardPrinter;
    // Reports success although the track has nothing but three blanks, so the screen meets an
    // empty serial and not a failed read.
    qint32 FirstTrackRead(qint32, char *buffer, qint32, qint32) override
    {
        qstrcpy(buffer, "   ");
        return kDone;
    }
};

bool venue(TestDb &db)
{
    return db.insert(QStringLiteral("StoreWineType"), {{{"SWT_Name", "普通存酒"}}})
        && db.insert(QStringLiteral("Food"),
                     {{{"FD_No", "10001"},
                       {"FD_Name", "芝华士12年"},
                       {"FD_InputCode", "ZHS"},
                       {"FD_CanStore", 1},
                       {"FD_StoreLimitDays", 90}},
                      {{"FD_No", "20002"}, {"FD_Name", "拉菲传奇"}, {"FD_InputCode", "LFCQ"}, {"FD_CanStore", 1}}})
        && db.insert(QStringLiteral("StoredWineMain"),
                     {{{"SWM_No", "0000500"},
                       {"SWM_GuestName", "周女士"},
                       {"SWM_TelNo", "13900000002"},
                       {"SWM_StoreType", 1},
                       {"SWM_StoreCardID", "C0FFEE01"}}})
        && db.insert(QStringLiteral("StoredWine"), {{{"SW_No", "0000777"}, {"SWM_No", "0000500"}, {"FD_No", "10001"}}});
}

} // namespace

class TestVisibleDeposit : public QObject
{
    Q_OBJECT

private slots:
    void enterWalksTheContinuedCard();
    void lineRules_data();
    void lineRules();
    void saveProblems_data();
    void saveProblems();
    void depositOnACard_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void depositOnACard();
    void blankSerial_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void blankSerial();
    void enterWalksTheEntry();
    void drinkByTypedCode_data();
    void drinkByTypedCode();
    void continuedStorage_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void continuedStorage();
    void cancelledContinuation_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void cancelledContinuation();
};

// Each row gives the end date proposed for a line and then moves it by daysLater to test the
// bound. With 2 months a whole kWhisky goes from 2027-03-13 to 2027-05-13; without them it stays
// at 2027-03-13.
void TestVisibleDeposit::lineRules_data()
{
    QTest::addColumn<bool>("opened");
    QTest::addColumn<int>("months");
    QTest::addColumn<bool>("membership"); // a drink just chosen, not a changed flag
    QTest::addColumn<QDate>("proposed");
    QTest::addColumn<int>("daysLater"); // the end date typed, after the proposed one
    QTest::addColumn<QString>("problem");
    // Months of -1 mean no expiry, shown as the far date 2999-12-31.
    QTest::newRow("member never expires") << false << -1 << true << QDate(2999, 12, 31) << 0 << QString();
    QTest::newRow("member's months") << false << 2 << true << QDate(2027, 5, 13) << 0 << QString();
    QTest::newRow("flag back to whole: no months") << false << 2 << false << QDate(2027, 3, 13) << 0 << QString();
    // The months do not count for an opened bottle: 7 days from 2026-12-13 is 2026-12-20, and the
    // 21st is already refused.
    QTest::newRow("opened, one day late")
        << true << 2 << true << QDate(2026, 12, 20) << 1 << QStringLiteral("到期日期不能大于:2026-12-20日!");
    QTest::newRow("whole, past the months")
        << false << 2 << true << QDate(2027, 5, 13) << 1 << QStringLiteral("到期日期不能大于:2027-05-13日!");
}

// The proposed expiry and the upper bound a line is checked against.
void TestVisibleDeposit::lineRules()
{
    QFETCH(bool, opened);
    QFETCH(int, months);
    QFETCH(bool, membership);
    QFETCH(QDate, proposed);
    QFETCH(int, daysLater);
    QFETCH(QString, problem);
    // Opened rows use kWine and whole rows kWhisky, so the expected dates rest on 7 and on 90
    // days.
    const StorableDrink drink = opened ? kWine : kWhisky;
    QCOMPARE(VisibleCardDeposit::proposedEnd(opened, drink, months, kToday, membership), proposed);
    // The amount fits the flag, 2 bottles or a remainder of 0.5, so the date is the only thing
    // left that can be wrong.
    QCOMPARE(VisibleCardDeposit::lineProblem(drink.name, opened, opened ? 0 : 2, opened ? 0.5 : 0,
                                             proposed.addDays(daysLater), drink, months, kToday),
             problem);
    // With both amounts 0 the flag decides which one is missed: the remainder of an opened bottle,
    // the count of whole ones.
    QCOMPARE(VisibleCardDeposit::lineProblem(drink.name, opened, 0, 0, proposed, drink, months, kToday),
             opened ? QStringLiteral("余量不能为0!") : QStringLiteral("存量不能为0!"));
    // Both amounts are 1 and the date is the proposed one, so only the missing drink can be the
    // cause.
    QCOMPARE(VisibleCardDeposit::lineProblem(QString(), opened, 1, 1, proposed, drink, months, kToday),
             QStringLiteral("请选择存酒项目!"));
    // A remainder typed as the register's unit (20 CM) would print "2000%"
    // on the card; a whole bottle left is 1.
    QCOMPARE(VisibleCardDeposit::lineProblem(drink.name, opened, opened ? 0 : 2, opened ? 20 : 0, proposed, drink,
                                             months, kToday),
             opened ? QStringLiteral("余量是开封瓶中剩下的部分,应在0.01到1之间(0.5为半瓶)!") : QString());
    // 1 is still allowed: the upper end of the range belongs to it.
    QCOMPARE(VisibleCardDeposit::lineProblem(drink.name, opened, opened ? 0 : 2, opened ? 1 : 0, proposed, drink,
                                             months, kToday),
             QString());
}

// Each case is added once per engine. The engine column comes first, so each row has to begin with
// the engine, and the engine's name in the row title keeps the titles apart.
void TestVisibleDeposit::saveProblems_data()
{
    addEngineColumn();
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("category");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("problem");
    for (Engine e : testEngines()) {
        // Kept in a variable because the rows below use its constData, which is valid only as long
        // as the array lives.
        const QByteArray n = engineName(e).toLatin1();
        QTest::addRow("%s fresh number", n.constData()) << e << "0000901" << qint64(1) << 1 << QString();
        // Card numbers and wine numbers are checked against each other: 0000777 is only a wine
        // line's number, yet no new card may take it.
        QTest::addRow("%s a wine number", n.constData()) << e << "0000777" << qint64(1) << 1 << "你输入的存酒卡号重复!";
        QTest::addRow("%s a card number", n.constData()) << e << "0000500" << qint64(1) << 1 << "你输入的存酒卡号重复!";
        QTest::addRow("%s blank number", n.constData()) << e << "  " << qint64(1) << 1 << "请输入酒卡号!";
        // The -1 is a category that was not chosen.
        QTest::addRow("%s no category", n.constData()) << e << "0000901" << qint64(-1) << 1 << "请选择存酒类别!";
        QTest::addRow("%s no line", n.constData()) << e << "0000901" << qint64(1) << 0 << "请先输入存酒明细!";
        // The wine lines cannot be read: the number is not taken for free.
        QTest::addRow("%s lines unread", n.constData()) << e << "0000901" << qint64(1) << 1 << "存酒卡号读取失败";
    }
}

// A typed number an existing card already has is refused too: the card
// would collide with it.
void TestVisibleDeposit::saveProblems()
{
    SW_ENGINE_SYS(t);
    QFETCH(QString, typed);
    QFETCH(qint64, category);
    QFETCH(int, lines);
    QFETCH(QString, problem);
    QVERIFY(venue(t.db));
    VisibleCardDeposit deposit(t.sys.acZuVor(), t.sys.clock());
    VisibleCard card;
    card.no = typed;
    card.storeType = category;
    // The text after this beginning comes from the database and differs between engines, so this
    // case compares only the start.
    const bool unread = problem.startsWith(QStringLiteral("存酒卡号读取失败"));
    // Renamed after venue, which needs the table for its own line, and before the check that has
    // to read it.
    if (unread)
        QVERIFY(execOwn(t.sys.acZuVor(), QStringLiteral("ALTER TABLE StoredWine RENAME TO StoredWineAway")));
    // The answer is the message itself; empty text means that the card may be saved. Only the
    // question is asked here, nothing is stored.
    const QString said = deposit.saveProblem(card, true, false, false, lines);
    if (unread)
        QVERIFY2(said.startsWith(problem), qPrintable(said));
    else
        QCOMPARE(said, problem);
}

// Two lines on a new card, the card face printed, "否" twice prints three
// times, "是" sends one SMS listing both lines; the card carries the serial.
void TestVisibleDeposit::depositOnACard()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t.db));
    // Both settings are made before the screen is built: cards go through the printer, and the
    // card number is drawn instead of typed.
    t.sys.visibleCardPrinter = 1;
    t.sys.params.cardNoAutoMode = 1;
    t.sys.params.depositSmsEnabled = true;
    t.sys.params.depositSmsTemplate = QStringLiteral("[G]:[CJ]");
    // The process ID in the name keeps test programs that run at the same time from sharing one
    // simulated printer.
    BarPrinter printer(QStringLiteral("storewine-test-visible-%1").arg(QCoreApplication::applicationPid()));
    printer.serial = QStringLiteral("C0FFEE02");
    // A card has to be in the printer before the save, and its serial is the one expected in the
    // database later.
    QVERIFY(printer.insertCard(printer.serial));
    t.sys.setCardPrinter(&printer);
    TestModalRunner runner;
    TfrmSmallStoreWineIn screen(t.sys, t.services.pickers, t.services.visibleDeposit, t.services.lookups,
                                t.services.types, runner);
    screen.findChild<QLineEdit *>(QStringLiteral("edtGuestName"))->setText(QStringLiteral("孙先生"));
    screen.findChild<QLineEdit *>(QStringLiteral("edtTelNo"))->setText(QStringLiteral("13900000001"));
    screen.findChild<QComboBox *>(QStringLiteral("cbStoreType"))->setCurrentIndex(0);
    // Hands the drink over directly, limits included, so neither the picker nor the Food table
    // decides the end date.
    screen.chooseDrink(kWhisky);
    screen.findChild<QSpinBox *>(QStringLiteral("nedtQuantity"))->setValue(3);
    // Puts the line into the screen's list; nothing reaches the database before saveCard.
    screen.saveLine();
    auto *flag = screen.findChild<QComboBox *>(QStringLiteral("cbOpenedFlag"));
    // Set before the drink is chosen, so that the end date comes from the 7 days of an opened
    // bottle and not from the 60 of a whole one.
    flag->setCurrentIndex(1);
    screen.chooseDrink(kWine);
    screen.findChild<QDoubleSpinBox *>(QStringLiteral("nedtSpareQuantity"))->setValue(0.5);
    screen.saveLine();
    // Neither line was refused; if one was, the messages appear in the test output.
    QVERIFY2(t.prompter.texts().isEmpty(), qPrintable(t.prompter.texts().join(u'|')));
    QVERIFY(fitsTheBar(screen));
    saveScreenshot(screen, QStringLiteral("TfrmSmallStoreWineIn"));
    // A room the venue does not have is refused before anything is written.
    auto *room = screen.findChild<QComboBox *>(QStringLiteral("cbRoomNo"));
    room->setCurrentText(QStringLiteral("V08"));
    screen.saveCard();
    QCOMPARE(t.prompter.texts(), QStringList{QStringLiteral("没有房台V08,请从列表中选择房台!")});
    // No card was printed and only the card from venue exists, so the room is checked before both
    // the print and the write.
    QCOMPARE(printer.prints, 0);
    QCOMPARE(t.db.count(QStringLiteral("StoredWineMain")), 1);
    room->setCurrentIndex(0);
    t.prompter.clear();
    // One answer for each print: No after the first and the second asks for another, Yes after the
    // third ends it. That makes the 3 prints counted below.
    t.prompter.answer(AnswerNo);
    t.prompter.answer(AnswerNo);
    t.prompter.answer(AnswerYes);
    screen.saveCard();
    QCOMPARE(screen.result(), int(QDialog::Accepted));
    QCOMPARE(printer.prints, 3);
    // The number was drawn during the save, so the screen is the place to learn it.
    const QString no = screen.cardNo();
    QVERIFY(!no.isEmpty());
    // The serial read from the card links the plastic card to its row.
    QCOMPARE(t.db.db()
                 .scalar(QStringLiteral("SELECT SWM_StoreCardID FROM StoredWineMain WHERE SWM_No=:n"),
                         {{QStringLiteral("n"), no}})
                 .toString(),
             printer.serial);
    // Both lines hang on the new card and not on the older 0000500.
    QCOMPARE(t.db.count(QStringLiteral("StoredWine"), QStringLiteral("SWM_No=:n"), {{QStringLiteral("n"), no}}), 2);
    // No room session is known at the bar: empty text, as other programs expect.
    QCOMPARE(t.db.count(QStringLiteral("StoredWine"), QStringLiteral("SWM_No=:n And SW_StoreMasterID=''"),
                        {{QStringLiteral("n"), no}}),
             2);
    QCOMPARE(t.db.db()
                 .scalar(QStringLiteral("SELECT SWM_TiaoxingMa FROM StoredWineMain WHERE SWM_No=:n"),
                         {{QStringLiteral("n"), no}})
                 .toString()
                 .size(),
             8);
    // The remainder of 0.5 appears on the card's face as a percentage.
    QVERIFY(printer.face(printer.serial).contains(QStringLiteral("存量:50%")));
    // The picture of the card is written only if the environment variable names a folder; an
    // ordinary run leaves no file.
    if (const QString dir = qEnvironmentVariable("STOREWINE_SCREENSHOT_DIR"); !dir.isEmpty())
        printer.faceImage(printer.serial).save(dir + QStringLiteral("/card-face.png"));
    // One SMS for the whole card, unlike DepositService::saveNew, which writes one per line.
    QCOMPARE(t.db.count(QStringLiteral("MobileMsgs")), 1);
    const QString sms = t.db.db().scalar(QStringLiteral("SELECT MM_Msg FROM MobileMsgs")).toString();
    // The lines are joined by a semicolon in the order they were entered. The whole bottles name
    // only their count, while the opened one adds its remainder, and the dates are 90 and 7 days
    // on.
    QCOMPARE(
        sms,
        QStringLiteral("孙先生:芝华士12年/存量:3/到期日期:2027-03-13;拉菲传奇/存量:0/余量:0.5/到期日期:2026-12-20"));
}

// A card whose serial reads blank: the message, the screen stays open, card
// and lines are written but no card ID.
void TestVisibleDeposit::blankSerial()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t.db));
    t.sys.visibleCardPrinter = 1;
    t.sys.params.cardNoAutoMode = 1;
    // Used in place of BarPrinter because its serial reads as blanks.
    BlankCardPrinter printer(QStringLiteral("storewine-test-blank-%1").arg(QCoreApplication::applicationPid()));
    t.sys.setCardPrinter(&printer);
    TestModalRunner runner;
    TfrmSmallStoreWineIn screen(t.sys, t.services.pickers, t.services.visibleDeposit, t.services.lookups,
                                t.services.types, runner);
    screen.findChild<QComboBox *>(QStringLiteral("cbStoreType"))->setCurrentIndex(0);
    screen.chooseDrink(kWhisky);
    screen.findChild<QSpinBox *>(QStringLiteral("nedtQuantity"))->setValue(1);
    screen.saveLine();
    screen.saveCard();
    // The card message is the only one: the question about the print is not among the texts.
    QCOMPARE(t.prompter.texts(), QStringList{QStringLiteral("卡号为空,请换张卡!")});
    QVERIFY(screen.result() != QDialog::Accepted);
    // cardNo is filled although the screen was not accepted, because the card has been written by
    // then.
    QCOMPARE(
        t.db.count(QStringLiteral("StoredWine"), QStringLiteral("SWM_No=:n"), {{QStringLiteral("n"), screen.cardNo()}}),
        1);
    // NULL and not blank text, so the card is not stored with an ID made of blanks.
    QVERIFY(t.db.db()
                .scalar(QStringLiteral("SELECT SWM_StoreCardID FROM StoredWineMain WHERE SWM_No=:n"),
                        {{QStringLiteral("n"), screen.cardNo()}})
                .isNull());
}

namespace {

QList<VisibleLine> continued()
{
    // Two whole-bottle lines as a retrieval would hand them on: 1 bottle ending after 90 days and
    // 2 ending after 60. Their numbers are not in the venue's tables.
    return {{QStringLiteral("0000901"), kWhisky, false, 1, 0, QDate(2027, 3, 13)},
            {QStringLiteral("0000902"), kWine, false, 2, 0, QDate(2027, 2, 11)}};
}

} // namespace

// The continued storage screen only gathers the new card: the retrieval
// writes it and hands it out. A typed number already in use is refused and
// keeps the focus; nothing is written either way.
void TestVisibleDeposit::continuedStorage()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t.db));
    t.sys.params.cardNoAutoMode = 1;
    // The screen gets only the deposit service: it has no printer question and no pickers to
    // handle.
    TfrmSmallStoreWineXuCun screen(t.sys, t.services.visibleDeposit);
    // Load must report Found before the rest makes sense, since it fetches the old card 0000500
    // that the new one continues.
    QCOMPARE(screen.Load(QStringLiteral("0000500"), QStringLiteral("张伟"), QStringLiteral("V01"), QStringLiteral("77"),
                         continued()),
             Lookup::Found);
    QVERIFY(fitsTheBar(screen));
    saveScreenshot(screen, QStringLiteral("TfrmSmallStoreWineXuCun"));
    // Ticked here to see that the choice arrives in card().hint3 below.
    screen.findChild<QCheckBox *>(QStringLiteral("cbReceiveHintMsgBeforeDays3"))->setChecked(true);
    screen.save();
    QVERIFY2(screen.result() == QDialog::Accepted, qPrintable(t.prompter.texts().join(u'|')));
    QVERIFY(screen.card().no.isEmpty()); // drawn by the retrieval
    // The old number travels with the new card, so that whoever writes it knows which card it
    // continues.
    QCOMPARE(screen.card().oldNo, QStringLiteral("0000500"));
    QCOMPARE(screen.card().masterId, QStringLiteral("77"));
    QVERIFY(screen.card().continued);
    QVERIFY(screen.card().hint3);
    QCOMPARE(screen.lines().size(), 2);
    // One card and one line, both from venue: accepting the screen stored nothing.
    QCOMPARE(t.db.count(QStringLiteral("StoredWineMain")), 1);
    QCOMPARE(t.db.count(QStringLiteral("StoredWine")), 1);
}

// The same screen with a typed number. The first save is refused and leaves the screen open; the
// second, with a free number, is accepted without a write to the card table.
void TestVisibleDeposit::cancelledContinuation()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t.db));
    // With drawn numbers there would be nothing to type, and so nothing to refuse.
    t.sys.params.cardNoAutoMode = 0;
    TfrmSmallStoreWineXuCun screen(t.sys, t.services.visibleDeposit);
    QCOMPARE(screen.Load(QStringLiteral("0000500"), QStringLiteral("张伟"), QString(), QString(), continued()),
             Lookup::Found);
    screen.show();
    auto *number = screen.findChild<QLineEdit *>(QStringLiteral("edtStoreWineMainNo"));
    number->setText(QStringLiteral("0000777")); // a wine number already
    screen.save();
    QCOMPARE(t.prompter.texts(), QStringList{QStringLiteral("你输入的存酒卡号重复!")});
    QVERIFY(screen.result() != QDialog::Accepted);
    // Letters and a dash are accepted, so a card number need not be all digits. Code that handles
    // it must treat it as text.
    number->setText(QStringLiteral("A-88"));
    screen.save();
    QCOMPARE(screen.result(), int(QDialog::Accepted));
    QCOMPARE(screen.card().no, QStringLiteral("A-88"));
    // Still only the card from venue, after the refusal and after the accepted save alike.
    QCOMPARE(t.db.count(QStringLiteral("StoredWineMain")), 1);
}

// Enter alone walks the card and its line in the bar's order, past the
// remainder a whole bottle has not; the member card leads back to the name.
void TestVisibleDeposit::enterWalksTheEntry()
{
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t.db));
    // Numbers are typed in this mode, and the walk starts in the number box.
    t.sys.params.cardNoAutoMode = 0;
    TestModalRunner runner;
    TfrmSmallStoreWineIn screen(t.sys, t.services.pickers, t.services.visibleDeposit, t.services.lookups,
                                t.services.types, runner);
    // The boxes in the order Enter should reach them, without the starting one. The flag is left
    // at whole, so nedtQuantity follows it and nedtSpareQuantity is absent.
    const QStringList walk{"edtGuestName",
                           "edtTelNo",
                           "cbStoreType",
                           "edtStoreClerk",
                           "cbRoomNo",
                           "edtYWTelNo",
                           "cbReceiveHintMsgBeforeDays7",
                           "cbReceiveHintMsgBeforeDays3",
                           "nedtReceiveHintBeginTime",
                           "nedtReceiveHintEndTime",
                           "edtNote",
                           "edtFoodName",
                           "cbOpenedFlag",
                           "nedtQuantity",
                           "btnBaoCunMingxi"};
    // The length of the list sets the number of Enter presses, so a box added to the walk needs no
    // other change here.
    QCOMPARE(
        walkWithEnter(screen, screen.findChild<QLineEdit *>(QStringLiteral("edtStoreWineMainNo")), int(walk.size())),
        walk);
    QVERIFY(runner.opened().isEmpty()); // no picker
    // A walk of a single step: one Enter in the member card box must land on the guest's name.
    QCOMPARE(walkWithEnter(screen, screen.findChild<QLineEdit *>(QStringLiteral("edtVipCardNo")), 1),
             QStringList{QStringLiteral("edtGuestName")});
}

// Each row gives the keys typed, the drink then shown, the box that has the focus and the message.
// A code that finds a drink moves on to the flag; one that finds none keeps the focus in the drink
// box.
void TestVisibleDeposit::drinkByTypedCode_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("drink");
    QTest::addColumn<QString>("focusAfter");
    QTest::addColumn<QString>("said");
    QTest::newRow("input code") << "zhs"
                                << "芝华士12年"
                                << "cbOpenedFlag"
                                << "";
    QTest::newRow("number") << "20002"
                            << "拉菲传奇"
                            << "cbOpenedFlag"
                            << "";
    // LFCX, Backspace and Q leave LFCQ, the code of the second drink. The key must remove one
    // character of the code, not the whole of it.
    QTest::newRow("a typing slip mended") << "LFCX|Q"
                                          << "拉菲传奇"
                                          << "cbOpenedFlag"
                                          << "";
    // The box is left empty after this, so the wrong code does not stay behind as if it were a
    // drink.
    QTest::newRow("no such code") << "ZZ"
                                  << ""
                                  << "edtFoodName"
                                  << "没有输入码为ZZ的存酒项目!";
}

// The drink box takes a drink's input code typed at the keyboard, as the
// register's drink list does; it stays a choice from the menu, never a name
// typed freely.
void TestVisibleDeposit::drinkByTypedCode()
{
    QFETCH(QString, typed);
    QFETCH(QString, drink);
    QFETCH(QString, focusAfter);
    QFETCH(QString, said);
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t.db));
    TestModalRunner runner;
    TfrmSmallStoreWineIn screen(t.sys, t.services.pickers, t.services.visibleDeposit, t.services.lookups,
                                t.services.types, runner);
    screen.show();
    // The check at the end asks the application for its focus widget, and there is none until the
    // window is active.
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    auto *box = screen.findChild<QLineEdit *>(QStringLiteral("edtFoodName"));
    box->setFocus();
    // "|" stands for a Backspace.
    const QStringList parts = typed.split(QLatin1Char('|'));
    // A Backspace goes before each part but the first: LFCX|Q splits into LFCX and Q, with one
    // Backspace between them.
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0)
            QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, parts[i]);
    }
    // Drops what may have been said before Return, so the comparison below sees only the answer to
    // the code.
    t.prompter.clear();
    QTest::keyClick(box, Qt::Key_Return);
    // Lets events that are still queued run, so a focus change made that way is finished before it
    // is checked.
    QCoreApplication::processEvents();
    QCOMPARE(box->text(), drink);
    // Still read-only after the code was taken: the keys go to the lookup and never become free
    // text in the box.
    QVERIFY(box->isReadOnly());
    QCOMPARE(QApplication::focusWidget()->objectName(), focusAfter);
    QCOMPARE(t.prompter.texts(), said.isEmpty() ? QStringList() : QStringList{said});
    // The code alone must settle the drink, without the picker opening for help.
    QVERIFY(runner.opened().isEmpty());
}

// The continued card's reminder boxes and note, with Enter alone.
void TestVisibleDeposit::enterWalksTheContinuedCard()
{
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t.db));
    // The number is drawn, so the walk concerns only the boxes after it.
    t.sys.params.cardNoAutoMode = 1;
    TfrmSmallStoreWineXuCun screen(t.sys, t.services.visibleDeposit);
    QCOMPARE(screen.Load(QStringLiteral("0000500"), QStringLiteral("张伟"), QStringLiteral("V01"), QStringLiteral("77"),
                         continued()),
             Lookup::Found);
    // Four presses of Enter lead from the first reminder box through the second and the two times
    // to the note, the same order these boxes have on the entry screen.
    QCOMPARE(
        walkWithEnter(screen, screen.findChild<QWidget *>(QStringLiteral("cbReceiveHintMsgBeforeDays7")), 4),
        (QStringList{"cbReceiveHintMsgBeforeDays3", "nedtReceiveHintBeginTime", "nedtReceiveHintEndTime", "edtNote"}));
}

QTEST_MAIN(TestVisibleDeposit)
#include "tst_visibledeposit.moc"
