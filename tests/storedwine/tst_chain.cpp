/*
 * Tests a head office database that reads members' stored wine out of branch databases through
 * PostgreSQL foreign servers. A test creates a centre and one or more branches, registers the
 * branches with ChainBranches::add(), then reads through the StoreWineChainHeld view or heldFor().
 * Foreign servers and roles do not live in a schema, so they can outlast a test's tables; for that
 * reason branch numbers come from runBranchNo() and tests that add branches remove them at the
 * end. The remaining cases cover refused settings, a password hidden from other roles and a branch
 * that stops answering.
 */
#include "storedwine/ChainBranches.h"

#include "base/Codecs.h"
#include "db/Db.h"
#include "db/Schema.h"

#include "support/ChainFixture.h"
#include "support/TestDb.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace sw;
using namespace sw::test;

namespace {

// A member (VIP "V1") with two bottles held and one taken at a branch.
bool memberWine(TestDb &branch, const QString &prefix)
{
    // The prefix keeps the keys of different branches apart, such as A01 and AW1 against B01 and
    // BW1. Of the four lines, W1 and W2 are held by V1, W3 is his but taken (SW_Resumed 1), and W4
    // is held by V2. A branch thus adds three held lines, two of them V1's.
    return branch.insert(QStringLiteral("StoredWineMain"),
                         {{{"SWM_No", prefix + "01"}, {"SWM_GuestName", "孙先生"}, {"SWM_VIPID", "V1"}},
                          {{"SWM_No", prefix + "02"}, {"SWM_GuestName", "周女士"}, {"SWM_VIPID", "V2"}}})
        && branch.insert(QStringLiteral("StoredWine"),
                         {{{"SW_No", prefix + "W1"},
                           {"SWM_No", prefix + "01"},
                           {"FD_No", "10001"},
                           {"SW_FoodName", "芝华士12年"},
                           {"SW_Quantity", 2},
                           {"SW_EndDate", "2027-03-01"}},
                          {{"SW_No", prefix + "W2"},
                           {"SWM_No", prefix + "01"},
                           {"FD_No", "20001"},
                           {"SW_FoodName", "拉菲传奇"},
                           {"SW_OpenedFlag", 1},
                           {"SW_SpareQuantity", 0.5},
                           {"SW_EndDate", "2027-01-20"}},
                          {{"SW_No", prefix + "W3"},
                           {"SWM_No", prefix + "01"},
                           {"FD_No", "10001"},
                           {"SW_FoodName", "芝华士12年"},
                           {"SW_Quantity", 1},
                           {"SW_Resumed", 1},
                           {"SW_EndDate", "2027-03-01"}},
                          {{"SW_No", prefix + "W4"},
                           {"SWM_No", prefix + "02"},
                           {"FD_No", "10001"},
                           {"SW_FoodName", "芝华士12年"},
                           {"SW_Quantity", 1},
                           {"SW_EndDate", "2027-03-01"}}});
}

// Returns the first column of the first row, or -1 if the query fails or gives no row. A broken
// query therefore cannot pass as the count 0 that several checks expect.
int rows(Db &db, const QString &sql)
{
    QSqlQuery q(db.handle());
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

} // namespace

// initTestCase() runs before the others, and a skip or failure there keeps all of them from
// running.
class TestChain : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void theCentreSeesEveryBranch();
    void settingsThatCannotBeBranches_data();
    void settingsThatCannotBeBranches();
    void theMappingKeepsItsPasswordToItself();
    void aBranchThatDoesNotAnswerIsNamed();
};

void TestChain::initTestCase()
{
    if (!testEngines().contains(Engine::Postgres)) {
        // Under CI a missing PostgreSQL is a failure, so the chain tests cannot drop out
        // unnoticed; elsewhere they are merely skipped.
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("no PostgreSQL for the chain (scripts/test starts one)");
        QSKIP("a chain needs PostgreSQL (STOREWINE_TEST_PG)");
    }
}

// The centre reads each branch where it is: a member's held bottles with
// the branch's number and name, in the view and through the lookup; taken
// lines and other members' stay out; a branch removed leaves nothing.
void TestChain::theCentreSeesEveryBranch()
{
    TestDb centre(Engine::Postgres, false);
    TestDb a(Engine::Postgres);
    TestDb b(Engine::Postgres);
    QVERIFY2(centre.isValid() && a.isValid() && b.isValid(), qPrintable(centre.error() + a.error() + b.error()));
    QVERIFY(memberWine(a, QStringLiteral("A")));
    QVERIFY(memberWine(b, QStringLiteral("B")));
    ChainBranches chain(centre.db(), CodecKeys());
    Failure failure;
    const QString aNo = runBranchNo("A"), bNo = runBranchNo("B");
    QVERIFY2(chain.add(branchOf(a, aNo, QStringLiteral("滨江店")), &failure), qPrintable(failure.text()));
    // The apostrophe in the name is deliberate: the name has to survive being written into SQL and
    // come back unchanged from the list, the view and the lookup.
    QVERIFY2(chain.add(branchOf(b, bNo, QStringLiteral("西湖'店")), &failure), qPrintable(failure.text()));
    // Uniqueness goes by the number, so another name does not help. The count of 2 below shows
    // that the refused call added nothing.
    QVERIFY(!chain.add(branchOf(b, bNo, QStringLiteral("again")), &failure));
    QCOMPARE(failure.text(), QStringLiteral("分店%1已经加入").arg(bNo));

    QList<ChainBranches::Branch> listed;
    QVERIFY(chain.list(&listed, &failure));
    QCOMPARE(listed.size(), 2);
    QCOMPARE(listed[1].name, QStringLiteral("西湖'店"));
    // Two held lines of V1 in each of two branches make 4; the taken line W3 is not counted.
    QCOMPARE(rows(centre.db(), QStringLiteral("SELECT COUNT(*) FROM StoreWineChainHeld WHERE SWM_VIPID='V1'")), 4);
    // W1, W2 and W4 of branch B make 3, since the view is not limited to one member. The doubled
    // quote is SQL's spelling of the single one in the name.
    QCOMPARE(rows(centre.db(), QStringLiteral("SELECT COUNT(*) FROM StoreWineChainHeld WHERE SCB_Name='西湖''店'")), 3);

    // The second argument leaves out that branch, as a branch asking for a member already has its
    // own lines. In what remains, W2 ends on 2027-01-20 and so precedes W1, which ends on
    // 2027-03-01.
    const ChainBranches::Held held = chain.heldFor(QStringLiteral("V1"), aNo);
    QVERIFY2(held.unreachable.isEmpty(), qPrintable(held.unreachable.join(u'|')));
    QCOMPARE(held.lines.size(), 2); // branch B only, soonest first
    QCOMPARE(held.lines[0].drink, QStringLiteral("拉菲传奇"));
    QVERIFY(held.lines[0].opened);
    QCOMPARE(held.lines[0].remainder, 0.5);
    QCOMPARE(held.lines[1].bottles, 2);
    QCOMPARE(held.lines[1].branchName, QStringLiteral("西湖'店"));
    QCOMPARE(held.lines[1].endDate, QDate(2027, 3, 1));

    QVERIFY2(chain.remove(aNo, &failure), qPrintable(failure.text()));
    QVERIFY2(chain.remove(bNo, &failure), qPrintable(failure.text()));
    // Removing a branch twice is reported as NotFound rather than passed over as success.
    QVERIFY(!chain.remove(bNo, &failure));
    QCOMPARE(failure.kind, Failure::Kind::NotFound);
    // arg() replaces the %1 and leaves the percent sign before it as the LIKE wildcard. mid(1)
    // drops the leading letter: for a number A12 the pattern ends in %12, which would match B12 as
    // well.
    QCOMPARE(rows(centre.db(),
                  QStringLiteral("SELECT COUNT(*) FROM pg_foreign_server WHERE srvname LIKE "
                                 "'storewine_branch_%%1'")
                      .arg(aNo.mid(1))),
             0);
    // With the last branch gone the view itself must be gone too. Comparing in lower case makes
    // the check independent of how the name was folded, and the schema filter ignores views of
    // other test databases.
    QCOMPARE(rows(centre.db(),
                  QStringLiteral("SELECT COUNT(*) FROM information_schema.views WHERE "
                                 "lower(table_name)='storewinechainheld' AND table_schema='%1'")
                      .arg(centre.settings().schema)),
             0);
}

// field picks the one setting to spoil, value is what goes into it, and said is how the refusal
// must begin.
void TestChain::settingsThatCannotBeBranches_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("said");
    QTest::newRow("a number with a quote") << "no"
                                           << "A'1"
                                           << "分店编号只能是1到10个字母或数字";
    // Eleven letters, one more than the limit of ten.
    QTest::newRow("a number too long") << "no"
                                       << "ABCDEFGHIJK"
                                       << "分店编号只能是1到10个字母或数字";
    // A lone space counts as no name.
    QTest::newRow("no name") << "name"
                             << " "
                             << "请输入分店名称(最多50个字)";
    // The quote would close the host option and let the rest of the value supply a password option
    // of its own.
    QTest::newRow("options in the host") << "host"
                                         << "h', password 'x"
                                         << "分店数据库的主机名无效";
    QTest::newRow("a catalog with a space") << "catalog"
                                            << "venue db"
                                            << "分店数据库名无效";
    QTest::newRow("a schema with a quote") << "schema"
                                           << "public\"; DROP"
                                           << "分店数据库的模式名或用户名无效";
    QTest::newRow("a password in the clear") << "cipher"
                                             << "secret"
                                             << "分店数据库密码不是密文";
}

// Names and options of DDL cannot be bound: what could change the
// statement is refused before any is sent, and nothing is made.
void TestChain::settingsThatCannotBeBranches()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, said);
    TestDb centre(Engine::Postgres, false);
    TestDb a(Engine::Postgres);
    QVERIFY(centre.isValid() && a.isValid());
    // Starts from settings that are otherwise usable, so the refusal can only be due to the one
    // field replaced below.
    ChainBranches::Branch b = branchOf(a, runBranchNo("C"), QStringLiteral("城东店"));
    if (field == QLatin1String("no"))
        b.no = value;
    else if (field == QLatin1String("name"))
        b.name = value;
    else if (field == QLatin1String("host"))
        b.host = value;
    else if (field == QLatin1String("catalog"))
        b.catalog = value;
    else if (field == QLatin1String("schema"))
        b.schema = value;
    else
        b.passwordCipher = value;
    ChainBranches chain(centre.db(), CodecKeys());
    Failure failure;
    QVERIFY(!chain.add(b, &failure));
    // Rule marks a refusal by the settings check; an error raised by the database would be a
    // different kind and fail the test.
    QCOMPARE(failure.kind, Failure::Kind::Rule);
    QVERIFY2(failure.text().startsWith(said), qPrintable(failure.text()));
    // Relies on runBranchNo() giving the same number for the same letter throughout a run.
    QCOMPARE(rows(centre.db(),
                  QStringLiteral("SELECT COUNT(*) FROM pg_foreign_server WHERE srvname='%1'")
                      .arg(ChainBranches::serverName(runBranchNo("C")))),
             0);
}

// The branch's password is kept as a cipher beside the branch and given to
// PostgreSQL's mapping only, whose options another role cannot read.
void TestChain::theMappingKeepsItsPasswordToItself()
{
    TestDb centre(Engine::Postgres, false);
    TestDb a(Engine::Postgres);
    QVERIFY(centre.isValid() && a.isValid());
    ChainBranches::Branch b = branchOf(a, runBranchNo("D"), QStringLiteral("城西店"));
    // Encrypted with the key from the same CodecKeys that ChainBranches is given below, since the
    // cipher must be readable there to set up the mapping.
    b.passwordCipher = EncryptStoredPassword("branch-secret", CodecKeys().dbPasswordKey, 0);
    ChainBranches chain(centre.db(), CodecKeys());
    Failure failure;
    QVERIFY2(chain.add(b, &failure), qPrintable(failure.text()));
    Db &db = centre.db();
    QCOMPARE(rows(db,
                  QStringLiteral("SELECT COUNT(*) FROM StoreWineChainBranch WHERE SCB_PasswordCipher LIKE "
                                 "'%branch-secret%'")),
             0);
    QSqlQuery q(db.handle());
    // Roles belong to the whole PostgreSQL cluster, so one left by an interrupted run would make
    // CREATE ROLE fail.
    QVERIFY(q.exec(QStringLiteral("DROP ROLE IF EXISTS storewine_chain_reader")));
    QVERIFY(q.exec(QStringLiteral("CREATE ROLE storewine_chain_reader")));
    // Changes the role of the centre's own connection, which chain uses as well. It must be reset
    // before the branch is removed.
    QVERIFY(q.exec(QStringLiteral("SET ROLE storewine_chain_reader")));
    // PostgreSQL shows umoptions as null to a role without rights to the mapping. The LIKE is then
    // null rather than true, so the row is not counted.
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM pg_user_mappings WHERE srvname='%1' AND "
                                  "array_to_string(umoptions, ',') LIKE '%branch-secret%'")
                       .arg(ChainBranches::serverName(b.no))));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);
    // Has to come before the drop, because PostgreSQL refuses to drop the current role.
    QVERIFY(q.exec(QStringLiteral("RESET ROLE")));
    QVERIFY(q.exec(QStringLiteral("DROP ROLE storewine_chain_reader")));
    QVERIFY2(chain.remove(b.no, &failure), qPrintable(failure.text()));
}

// A branch whose server is down is named; the others are still read, and
// the branch answers again once it is back and its retry has come.
void TestChain::aBranchThatDoesNotAnswerIsNamed()
{
#ifdef Q_OS_WIN
    QSKIP("the branch's own cluster is started by scripts/pg-cluster, on the Linux side");
#endif
    // The branch gets a server to itself, so that pausing it leaves the centre and the near branch
    // running.
    OwnCluster far;
    QVERIFY2(far.start(), "could not start a cluster of the branch's own");
    const DbSettings s = far.settings();
    Db branch(s);
    QVERIFY(branch.open());
    QString error;
    QVERIFY2(applySchema(branch, &error), qPrintable(error));
    QVERIFY(branch.exec(QStringLiteral("INSERT INTO StoredWineMain (SWM_No,SWM_GuestName,SWM_VIPID) VALUES "
                                       "('F01','孙先生','V1')")));
    QVERIFY(branch.exec(QStringLiteral("INSERT INTO StoredWine (SW_No,SWM_No,FD_No,SW_FoodName,SW_Quantity,"
                                       "SW_EndDate) VALUES ('FW1','F01','10001','芝华士12年',1,'2027-02-01')")));
    branch.close();

    TestDb centre(Engine::Postgres, false);
    TestDb near(Engine::Postgres);
    QVERIFY(centre.isValid() && near.isValid() && memberWine(near, QStringLiteral("N")));
    ChainBranches chain(centre.db(), CodecKeys());
    Failure failure;
    ChainBranches::Branch farBranch;
    farBranch.no = runBranchNo("F");
    farBranch.name = QStringLiteral("远郊店");
    farBranch.host = s.host;
    farBranch.port = s.port;
    farBranch.catalog = s.catalog;
    QVERIFY2(chain.add(farBranch, &failure), qPrintable(failure.text()));
    QVERIFY2(chain.add(branchOf(near, runBranchNo("N"), QStringLiteral("近郊店")), &failure),
             qPrintable(failure.text()));
    // One line from the far branch and two from the near one. No branch is left out, as no second
    // argument is given.
    QCOMPARE(chain.heldFor(QStringLiteral("V1")).lines.size(), 3);

    QVERIFY(far.run(QStringLiteral("pause")));
    // The delay must outlast the second lookup right after the resume, yet end well within the 30
    // seconds allowed for the recovery below.
    chain.setRetryAfter(10000);
    const ChainBranches::Held held = chain.heldFor(QStringLiteral("V1"));
    QCOMPARE(held.unreachable, QStringList{QStringLiteral("分店%1暂时无法连接").arg(farBranch.no)});
    // The near branch's two lines still arrive, so one dead server does not spoil the whole
    // lookup.
    QCOMPARE(held.lines.size(), 2);
    QVERIFY(far.run(QStringLiteral("resume")));
    // Named without being asked until its retry comes: the next card swiped
    // does not wait out the connect time-out again.
    const ChainBranches::Held soon = chain.heldFor(QStringLiteral("V1"));
    // The server is running again by now, so the same message can only come from the remembered
    // failure.
    QCOMPARE(soon.unreachable, held.unreachable);
    QCOMPARE(soon.lines.size(), 2);
    // The macro evaluates the expression again and again, so heldFor() is called anew until the
    // retry falls due and the far line makes 3 again.
    QTRY_COMPARE_WITH_TIMEOUT(chain.heldFor(QStringLiteral("V1")).lines.size(), 3, 30000);
    QVERIFY(chain.heldFor(QStringLiteral("V1")).unreachable.isEmpty());

    // Done while the far server is back up, so that neither foreign server is left in the centre's
    // database for later runs.
    QVERIFY2(chain.remove(farBranch.no, &failure), qPrintable(failure.text()));
    QVERIFY2(chain.remove(runBranchNo("N"), &failure), qPrintable(failure.text()));
}

// Nothing is drawn here, so a core application is enough and the tests run without a display.
QTEST_GUILESS_MAIN(TestChain)
#include "tst_chain.moc"
