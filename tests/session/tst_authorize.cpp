/*
 * Checks whether a manager may authorize an operation and what is logged, how the authorizing
 * dialog takes a swiped card or a chosen manager, and how the staff picker filters its list. Each
 * test builds its own TestSysset and calls venue() first, because Authorize() and the dialogs work
 * from the staff, rights and departments it inserts. The table in kinds_data() feeds kinds() on
 * the engines from testEngines(), while the other tests use SQLite alone. When one dialog opens
 * another, the TestModalRunner handler plays the user and supplies the exit code. No state is kept
 * in the class between tests.
 */
#include "session/Authorization.h"
#include "session/SelectAuthorizeClerkfrm.h"
#include "session/SelectClerkfrm.h"
#include "session/StaffDirectory.h"

#include "support/EnterKeys.h"
#include "support/Screenshot.h"
#include "support/TestModalRunner.h"
#include "support/TestSysset.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QTest>
#include <QTreeView>

using namespace sw;
using namespace sw::test;

namespace {

// Departments six levels deep; managers 1001 (every right but the exchange
// of stored wine, rounding limit 50) and 1002 (only the exchange); waiters in
// other departments, one on leave (status 1) and one gone (status 2).
bool venue(TestSysset &t)
{
    // Returns false at the first insert that fails, leaving the rows already written, so callers
    // wrap it in QVERIFY and stop there.
    QList<Params> depts;
    // Two digits are added per level, so a department's code begins with the codes of the
    // departments above it. The filter test counts on this: 010101010101 lies below 0101.
    const QStringList codes = {"01", "0101", "010101", "01010101", "0101010101", "010101010101"};
    for (int i = 0; i < codes.size(); ++i)
        depts << Params{{"BM_No", codes[i]}, {"BM_Name", QStringLiteral("第%1级").arg(i + 1)}, {"BM_DengJi", i + 1}};
    depts << Params{{"BM_No", "02"}, {"BM_Name", "管理部"}, {"BM_DengJi", 1}};
    if (!t.db.insert(QStringLiteral("RS_BuMen"), depts))
        return false;
    // Fields by position: number, name, initials, alias initials, department, card, status, staff
    // class. The three people with initials ZS differ in alias, department and status, which lets
    // the filter test tell the criteria apart; changing one of them shifts its row counts.
    const QList<QStringList> people = {{"1001", "王建国", "WJG", "", "02", "0003101001", "0", "0"},
                                       {"1002", "李秀英", "LXY", "", "02", "0003101002", "0", "0"},
                                       {"2001", "张顺", "ZS", "XS", "0101", "0003102001", "0", "3"},
                                       {"2002", "周上", "ZS", "AS", "010101010101", "0003102002", "1", "1"},
                                       {"2003", "赵四", "ZS", "", "0101", "0003102003", "2", "0"},
                                       {"2004", "刘洋", "LY", "ZSS", "01", "0003102004", "0", "4"}};
    for (const QStringList &p : people) {
        // C_No and C_CardNo repeat DA_ID and DA_CardID of the same person, so both tables lead to
        // one clerk. The space added to C_Name imitates a padded column; kinds() expects the
        // authorizer's name without it.
        Params clerk{{"C_No", p[0]},
                     {"C_Name", p[1] + QStringLiteral(" ")},
                     {"C_CardNo", p[5]},
                     {"C_TruncMaxMoney", p[0] == QLatin1String("1001") ? 50 : 0}};
        if (p[0] == QLatin1String("1001")) {
            // Grants the right column of each kind below kAuthorizationKinds, so a kind added
            // later is granted to 1001 without a change here.
            for (int k = 0; k < kAuthorizationKinds; ++k)
                clerk.insert(QLatin1String(authorizationKind(k).rightColumn), 1);
            // Has to follow the loop, which sets this column to 1 as well. In the other order 1001
            // would hold the exchange right, and the refusals expected for kind 18 would turn into
            // grants.
            clerk.insert(QStringLiteral("C_HasRights_ExchangeStoreWine"), 0);
        } else if (p[0] == QLatin1String("1002")) {
            // The waiters reach neither branch: their rows name no right column at all and rely on
            // the table's defaults, which must amount to no right.
            clerk.insert(QStringLiteral("C_HasRights_ExchangeStoreWine"), 1);
        }
        if (!t.db.insert(QStringLiteral("RS_DangAn"),
                         {{{"DA_ID", p[0]},
                           {"DA_XingMing", p[1]},
                           {"DA_XingMingPinYin", p[2]},
                           {"DA_YiMingPinYin", p[3]},
                           {"DA_BuMenBianHao", p[4]},
                           {"DA_CardID", p[5]},
                           {"DA_RenShiZhuangTai", p[6].toInt()},
                           {"DA_YuanGongFenLei", p[7].toInt()}}})
            || !t.db.insert(QStringLiteral("Clerk"), {clerk}))
            return false;
    }
    return true;
}

// Counts the levels below parent by recursion: a model without rows gives 0, a single row without
// children gives 1. Called without a parent it starts at the invisible root, so the visible top
// row counts as the first level.
int depth(const QAbstractItemModel *model, const QModelIndex &parent = {})
{
    int deepest = 0;
    for (int r = 0; r < model->rowCount(parent); ++r)
        deepest = qMax(deepest, 1 + depth(model, model->index(r, 0, parent)));
    return deepest;
}

} // namespace

// Qt Test runs the private slots in the order they are declared and pairs kinds() with
// kinds_data() by name, so renaming one means renaming the other. A slot that is declared here but
// not private would not be run.
class TestAuthorize : public QObject
{
    Q_OBJECT

private slots:
    void pickerEnterWalk();
    void kinds_data();
    void kinds();
    void chosenManagerWinsOverTheCard();
    void dialogTakesASwipedCard();
    void pickerTreeAndFilters();
    void pickerLettersKeepTheFocus();
};

void TestAuthorize::kinds_data()
{
    QTest::addColumn<sw::Engine>("engine");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("card");
    QTest::addColumn<double>("amount");
    // For a refusal the exact text is compared, so a changed wording in the program has to be
    // changed here too.
    QTest::addColumn<QString>("message"); // empty: granted
    QTest::addColumn<QString>("operateType"); // empty: no log row
    QTest::addColumn<QString>("description");
    for (Engine e : testEngines()) {
        // The engine's name becomes part of each row's name, which keeps the names distinct when
        // the same cases are added for the next engine.
        const QByteArray n = engineName(e).toLatin1();
        // 1001 holds the other rights, so this refusal shows that kind 18 looks at its own column
        // and not at a general manager's right.
        QTest::addRow("exchange needs its own right/%s", n.constData())
            << e << 18 << "0003101001" << 0.0 << "你刷的卡未经授权!"
            << ""
            << "";
        // The description is the operation's text followed by the request's " V01"; the single
        // space between them comes from the request.
        QTest::addRow("exchange granted/%s", n.constData()) << e << 18 << "0003101002" << 0.0 << ""
                                                            << "存酒兑换"
                                                            << "存酒兑换 V01";
        QTest::addRow("over the limit/%s", n.constData()) << e << 25 << "0003101001" << 0.0 << ""
                                                          << "借酒超限"
                                                          << "借酒超限: V01";
        QTest::addRow("cancel a borrow, same right/%s", n.constData()) << e << 26 << "0003101001" << 0.0 << ""
                                                                       << "取消借(还)酒"
                                                                       << "取消借(还)酒: V01";
        // Granted although nothing is logged: an empty message together with an empty operateType.
        // The empty type makes kinds() expect no row and stop before reading one.
        QTest::addRow("free bill leaves no row/%s", n.constData()) << e << 3 << "0003101001" << 0.0 << ""
                                                                   << ""
                                                                   << "";
        // The limit is inclusive: 50.0 against a C_TruncMaxMoney of 50 passes. Of the two spaces
        // in the description, one comes from the request's " V01" and the other belongs to this
        // kind's own text.
        QTest::addRow("rounding at the limit/%s", n.constData()) << e << 8 << "0003101001" << 50.0 << ""
                                                                 << "舍零"
                                                                 << "舍零  V01";
        // One above the limit is refused even though 1001 holds the right itself. The message
        // quotes the limit, 50, and not the 51 asked for.
        QTest::addRow("rounding above the limit/%s", n.constData())
            << e << 8 << "0003101001" << 51.0 << "超过舍零允许金额:50!"
            << ""
            << "";
        // The card belongs to a known clerk without rights, and the answer is the same text as for
        // a manager who lacks the one right needed.
        QTest::addRow("a waiter's card/%s", n.constData()) << e << 15 << "0003102001" << 0.0 << "你刷的卡未经授权!"
                                                           << ""
                                                           << "";
    }
}

// Runs one row of the table: fills the venue, calls Authorize() with a card and no chosen manager,
// then compares the answer and the log. The row count is checked for every case, so a refusal that
// still wrote to AuthorizeLog would fail.
void TestAuthorize::kinds()
{
    QFETCH(int, kind);
    QFETCH(QString, card);
    QFETCH(double, amount);
    QFETCH(QString, message);
    QFETCH(QString, operateType);
    QFETCH(QString, description);
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    AuthorizeRequest request{kind, QStringLiteral(" V01"), QStringLiteral("20261213V01"), QStringLiteral("V01"),
                             amount};
    // std::nullopt says that no manager was chosen, which leaves the decision to the card. The
    // spaces put around the card number must be ignored, or no clerk would be found and the
    // granted rows would fail.
    const AuthorizeResult r
        = Authorize(t.sys, request, std::nullopt, QStringLiteral(" %1 ").arg(card), QStringLiteral("BAR-PC1"));
    QCOMPARE(r.message, message);
    QCOMPARE(r.status, message.isEmpty() ? AuthorizeResult::Granted : AuthorizeResult::Refused);
    QCOMPARE(t.db.count(QStringLiteral("AuthorizeLog")), operateType.isEmpty() ? 0 : 1);
    // Refusals and the unlogged free bill end here; the checks below need a log row to read.
    if (operateType.isEmpty())
        return;
    // The expected name is looked up by card in RS_DangAn, where it was stored without the
    // trailing space that C_Name carries.
    QCOMPARE(r.authorizerName,
             t.db.db()
                 .scalar(QStringLiteral("SELECT DA_XingMing FROM RS_DangAn WHERE DA_CardID=:c"), {{"c", card}})
                 .toString()); // trimmed
    QSqlQuery q;
    QVERIFY(t.db.db().openQuery(q, QStringLiteral("SELECT * FROM AuthorizeLog")));
    // The count above has already shown that there is exactly one row, so the first record is the
    // one just written and no ordering is needed.
    QVERIFY(q.next());
    const QSqlRecord row = q.record();
    QCOMPARE(row.value(QStringLiteral("AL_OperateType")).toString(), operateType);
    QCOMPARE(row.value(QStringLiteral("AL_Description")).toString(), description);
    QCOMPARE(row.value(QStringLiteral("AL_SysDate")).toString(), QStringLiteral("2026-12-13"));
    // Clerk 001 is not in the request or the other arguments, so the operator must come from
    // t.sys. The authorizer below is the card's owner, and the log and the result have to agree on
    // the number.
    QCOMPARE(row.value(QStringLiteral("AL_OperaterClerkNo")).toString(), QStringLiteral("001"));
    QCOMPARE(row.value(QStringLiteral("AL_AuthorizeClerkNo")).toString(), r.authorizerNo);
    QCOMPARE(row.value(QStringLiteral("AL_MasterID")).toString(), QStringLiteral("20261213V01"));
    QCOMPARE(row.value(QStringLiteral("AL_RoomNo")).toString(), QStringLiteral("V01"));
    QCOMPARE(row.value(QStringLiteral("AL_PcName")).toString(), QStringLiteral("BAR-PC1"));
    QVERIFY(row.value(QStringLiteral("AL_DateTime")).isValid());
}

// Covers the precedence between the two ways to identify a manager, with kind 18 because 1001 and
// 1002 differ in exactly that right.
void TestAuthorize::chosenManagerWinsOverTheCard()
{
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t));
    const AuthorizeRequest request{18, {}, {}, {}, 0};
    // The card is the right one, but the manager chosen lacks the right.
    AuthorizeResult r = Authorize(t.sys, request, QStringLiteral("1001"), QStringLiteral("0003101002"), {});
    QCOMPARE(r.status, AuthorizeResult::Refused);
    // An empty QString is not the same as std::nullopt: the manager box is in use but blank, so
    // the valid card of 1002 is not consulted and nothing is granted.
    r = Authorize(t.sys, request, QString(), QStringLiteral("0003101002"), {});
    QCOMPARE(r.status, AuthorizeResult::NothingToCheck);
    // Here the card does decide, but only spaces remain of it, and these count as no card. The
    // status is NothingToCheck, not Refused, so a caller can tell a missing entry from a missing
    // right.
    r = Authorize(t.sys, request, std::nullopt, QStringLiteral("   "), {});
    QCOMPARE(r.status, AuthorizeResult::NothingToCheck);
    // Authorize() reports through its result alone; showing a message is left to the caller.
    QVERIFY(t.prompter.shown().isEmpty());
}

void TestAuthorize::dialogTakesASwipedCard()
{
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t));
    TestModalRunner runner;
    TfrmSelectAuthorizeClerk dialog(t.sys, t.services.pickers, runner,
                                    {25, QStringLiteral(" 房台:V01"), {}, QStringLiteral("V01"), 0},
                                    QStringLiteral("BAR-PC1"));
    QVERIFY(fitsTheBar(dialog));
    auto *card = dialog.findChild<QLineEdit *>(QStringLiteral("edtPassWord"));
    auto *manager = dialog.findChild<QLineEdit *>(QStringLiteral("edtAuthorizeClerk"));
    // The swipe has to come before the checks below: accepting the card fills both boxes and locks
    // the card box, which the repeated swipe and the keypad click then rely on.
    QVERIFY(dialog.acceptCard(QStringLiteral("0003101001")));
    QVERIFY(card->isReadOnly());
    QCOMPARE(card->text(), QStringLiteral("0003101001"));
    QCOMPARE(manager->text(), QStringLiteral("王建国"));
    QVERIFY(!dialog.acceptCard(QStringLiteral("0003101001"))); // the same card again: no beep
    // The keypad writes nothing into a read-only box.
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btn7")), Qt::LeftButton);
    QCOMPARE(card->text(), QStringLiteral("0003101001"));
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
    // The dialog is never executed here; result() still works because QDialog stores the code when
    // it is accepted.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.authorizerName(), QStringLiteral("王建国"));

    // Choosing a manager from the staff list.
    TfrmSelectAuthorizeClerk second(t.sys, t.services.pickers, runner, {18, {}, {}, {}, 0}, QStringLiteral("BAR-PC1"));
    // Stands in for the user while the picker is open. It returns Accepted only if typing "lx" led
    // to 1002, whose initials are LXY; any other row gives Rejected, and the name expected in the
    // manager box below would be missing.
    runner.setHandler([](QDialog &d) {
        // The cast is not checked at run time, so this handler fits only a button that opens
        // TfrmSelectClerk.
        auto &picker = static_cast<TfrmSelectClerk &>(d);
        auto *name = picker.findChild<QLineEdit *>(QStringLiteral("edtInputCode"));
        QTest::keyClicks(name, QStringLiteral("lx"));
        return picker.clerkNo() == QLatin1String("1002") ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    QTest::mouseClick(second.findChild<QPushButton *>(QStringLiteral("btnSelectClerk")), Qt::LeftButton);
    QCOMPARE(runner.opened(), QStringList{QStringLiteral("sw::TfrmSelectClerk")});
    QCOMPARE(second.findChild<QLineEdit *>(QStringLiteral("edtAuthorizeClerk"))->text(), QStringLiteral("李秀英"));
    // No card was swiped in this dialog, so the grant rests on the chosen 1002 alone.
    QTest::mouseClick(second.findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
    QCOMPARE(second.result(), int(QDialog::Accepted));
    QCOMPARE(second.authorizerNo(), QStringLiteral("1002"));
}

void TestAuthorize::pickerTreeAndFilters()
{
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t));
    TfrmSelectClerk picker(t.sys, t.services.pickers.staff);
    QVERIFY(fitsTheBar(picker));
    // The picker's list is filled by this call, not by the constructor; the other picker tests
    // make it first as well.
    picker.LoadStaffList();
    auto *tree = picker.findChild<QTreeView *>(QStringLiteral("tvBuMen"));
    // venue() creates six levels under 01, yet the tree stops at the fifth: the root and 01 to
    // 0101010101 make 6. A sixth level in the tree would give 7.
    QCOMPARE(depth(tree->model()), 6); // the root and five levels of departments
    auto *grid = picker.findChild<QAbstractItemView *>(QStringLiteral("grdReserveClerkList"));
    // Six people less 2003. 2002 is on leave with status 1 and stays in the list.
    QCOMPARE(grid->model()->rowCount(), 5); // status 2 is gone

    auto *name = picker.findChild<QLineEdit *>(QStringLiteral("edtInputCode"));
    auto *alias = picker.findChild<QLineEdit *>(QStringLiteral("edtYiMingPinYin"));
    QTest::keyClicks(name, QStringLiteral("zs"));
    // 2001 and 2002 match; 2003 has the initials ZS too but has left.
    QCOMPARE(grid->model()->rowCount(), 2); // across departments, any case
    QTest::keyClicks(alias, QStringLiteral("A"));
    // The two boxes narrow together: of the two ZS rows only 2002 has an alias starting with A.
    // clerkName() then gives the remaining row without a click in the list.
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(picker.clerkName(), QStringLiteral("周上"));

    // A department replaces the typed filter and reaches below itself.
    const QModelIndex root = tree->model()->index(0, 0);
    const QModelIndex first = tree->model()->index(0, 0, root);
    QCOMPARE(first.data(StaffDirectory::CodeRole).toString(), QStringLiteral("01"));
    // Emits the view's signal directly, so the row needs no position on screen. The index is the
    // first child of 01, which is 0101.
    tree->clicked(tree->model()->index(0, 0, first));
    QVERIFY(name->text().isEmpty() && alias->text().isEmpty());
    // 2001 sits in 0101 itself and 2002 in 010101010101, which has no node of its own in the tree
    // and is reached only through a department above it. 2004 in 01 is outside.
    QCOMPARE(grid->model()->rowCount(), 2); // 0101 and the sixth level below it

    TfrmSelectClerk deposit(t.sys, t.services.pickers.staff);
    // The argument keeps only these staff classes: 1001 and 1002 (0), 2001 (3) and 2004 (4)
    // remain. 2002 is class 1, and 2003 is class 0 but gone.
    deposit.LoadStaffList({0, 3, 4});
    QCOMPARE(deposit.findChild<QAbstractItemView *>(QStringLiteral("grdReserveClerkList"))->model()->rowCount(), 4);
}

void TestAuthorize::pickerLettersKeepTheFocus()
{
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t));
    TfrmSelectClerk picker(t.sys, t.services.pickers.staff);
    picker.LoadStaffList();
    picker.show();
    // hasFocus() is true only in an active window, so the picker has to be shown and activated
    // before the focus can be tested.
    QVERIFY(QTest::qWaitForWindowActive(&picker));
    auto *alias = picker.findChild<QLineEdit *>(QStringLiteral("edtYiMingPinYin"));
    alias->setFocus();
    QTRY_VERIFY(alias->hasFocus());
    // The letter buttons write into the box that has the focus. If a click took the focus away,
    // the next letter would have no box to go to.
    QTest::mouseClick(picker.findChild<QPushButton *>(QStringLiteral("btnLetterZ")), Qt::LeftButton);
    QTest::mouseClick(picker.findChild<QPushButton *>(QStringLiteral("btnLetterS")), Qt::LeftButton);
    QVERIFY(alias->hasFocus());
    QCOMPARE(alias->text(), QStringLiteral("ZS"));
    // The alias box searches the aliases only: ZS finds 2004 by its ZSS, while 2001 and 2002,
    // whose names have the initials ZS, do not match.
    QCOMPARE(picker.clerkName(), QStringLiteral("刘洋"));
    QTest::mouseClick(picker.findChild<QPushButton *>(QStringLiteral("btnDelete")), Qt::LeftButton);
    QCOMPARE(alias->text(), QStringLiteral("Z"));
    QVERIFY(!picker.findChild<QPushButton *>(QStringLiteral("btnLetterI")));
}

// The name box, the alias box, then the list, with Enter alone.
void TestAuthorize::pickerEnterWalk()
{
    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t));
    TfrmSelectClerk picker(t.sys, t.services.pickers.staff);
    picker.LoadStaffList();
    // Two steps give two names; the box where the walk starts is not in the returned list.
    QCOMPARE(walkWithEnter(picker, picker.findChild<QWidget *>(QStringLiteral("edtInputCode")), 2),
             (QStringList{"edtYiMingPinYin", "grdReserveClerkList"}));
}

// Supplies main() with a QApplication, which the widgets need. The .moc file is included after it
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestAuthorize)
#include "tst_authorize.moc"
