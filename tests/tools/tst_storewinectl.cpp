/*
 * Runs the built storewinectl program as a child process and judges it by its exit code, its two
 * output streams and the files and SQLite tables it leaves. Most calls go through two small
 * helpers that start the program with a configuration file and hand back a trimmed result. One
 * temporary folder lives as long as the test object, and Qt Test runs the slots in the order they
 * are declared. Later tests build on earlier ones: the venue in demo.db is made once, then
 * upgraded, its design 00001 is changed, and the import and render tests work on that changed
 * state. Tests that need a damaged or separate venue write a configuration of their own.
 */
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "support/XlsReadBack.h"

using namespace sw::test;

// The order of the slots is part of the test. initDbCreatesADemoVenue leaves sysconf.ini pointing
// at demo.db, designCommands stores a design with a new title there, and importRefusals looks for
// that title. A slot moved above the one it depends on fails, and so does a dependent slot run by
// itself from the command line.
class TestStorewinectl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void codecCommands_data();
    void codecCommands();
    void passwordRoundTrip();
    void designFiles();
    void failedInitDbLeavesNothing();
    // Has to stay after failedInitDbLeavesNothing, which writes the same sysconf.ini for another
    // database file, and before the design, room, import and render tests, which use the venue
    // made here.
    void initDbCreatesADemoVenue();
    void designCommands();
    void submittedRoomIsTheVenues();
    void importRefusals_data();
    void importRefusals();
    void renderRefusals_data();
    void renderRefusals();
    void renderToAWorkbook();
    void historyIsReproducible();
    void checkSaysWhatFailed_data();
    void checkSaysWhatFailed();
    void secretsStayWithTheOwner();
    void helpListsWhatRuns();
    void saysNothingInEnglishWithoutARuntimeDir();
    void upgradeSaysWhatIsWrong_data();
    void upgradeSaysWhatIsWrong();

private:
    // What one run of the program left behind. Both streams are decoded as UTF-8 and trimmed at
    // their two ends, so a final line break does not count in comparisons, while the indent of
    // inner lines is kept.
    struct Run
    {
        // The exit code, or -1 when the process crashed, a value the tests do not expect anywhere,
        // so a crash cannot pass for a refusal with code 1.
        int code;
        QString out;
        QString err;
    };
    // Uses sysconf.ini in the shared folder, whatever the last test wrote there. The input is what
    // the program reads on its standard input.
    Run ctl(const QStringList &args, const QByteArray &input = {});
    // For a test that brings its own configuration file; the program gets an empty standard input.
    Run ctlWith(const QString &config, const QStringList &args);

    QString m_program;
    // Shared by the tests and removed with the object. A file name used by two tests is the same
    // file, which is why sysconf.ini carries over and why the other tests pick names of their own.
    QTemporaryDir m_dir;
};

// Runs before the other tests; when it fails, Qt Test skips them, so a wrong build folder gives
// one clear failure with the path in it.
void TestStorewinectl::initTestCase()
{
    // STOREWINE_BIN_DIR has to name the build's binary folder. The path is made absolute because
    // the children run with another working directory, where a relative one would point elsewhere.
    m_program = QDir(qEnvironmentVariable("STOREWINE_BIN_DIR")).absoluteFilePath(QStringLiteral("tools/storewinectl"));
    QVERIFY2(QFile::exists(m_program), qPrintable(m_program));
}

// The working directory is the shared folder even when the configuration lies in another one.
// upgradeSaysWhatIsWrong relies on that difference: it expects a relative File= to be found beside
// its configuration, not in the working directory.
TestStorewinectl::Run TestStorewinectl::ctlWith(const QString &config, const QStringList &args)
{
    QProcess p;
    p.setWorkingDirectory(m_dir.path());
    p.start(m_program, QStringList{QStringLiteral("--config"), config} + args);
    // With the channel closed, a command that reads its standard input meets the end of it at once
    // instead of waiting out the time limit.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
            QString::fromUtf8(p.readAllStandardError()).trimmed()};
}

// Works like ctlWith with the shared sysconf.ini, and also feeds the child. The file need not
// exist for commands that use no configuration: the codec tests run before any test has written
// it.
TestStorewinectl::Run TestStorewinectl::ctl(const QStringList &args, const QByteArray &input)
{
    QProcess p;
    p.setWorkingDirectory(m_dir.path());
    p.start(m_program, QStringList{QStringLiteral("--config"), m_dir.filePath(QStringLiteral("sysconf.ini"))} + args);
    p.write(input);
    // Closing takes effect after the input above has been written out, and gives the child the end
    // of file it needs to finish reading.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
            QString::fromUtf8(p.readAllStandardError()).trimmed()};
}

// The codes follow one scheme: 0 for a result, 1 for an argument that was understood but cannot be
// converted or read, 2 for a command line that is itself wrong, such as an unknown command or a
// missing argument. The failing rows expect an empty output, so a script never takes half a result
// for a whole one.
void TestStorewinectl::codecCommands_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    // Ten digits become ten bytes, written as twenty hex digits. This row and the next are each
    // other's inverse, so a change to one direction alone shows up.
    QTest::newRow("scramble") << QStringList{"scramble-card", "0001234567"} << 0 << "5A5A5A5B58595E5F5C5D";
    QTest::newRow("unscramble") << QStringList{"unscramble-card", "5A5A5A5B58595E5F5C5D"} << 0 << "0001234567";
    // Five hex digits make two and a half bytes; the odd length has to be refused, not rounded
    // down to two.
    QTest::newRow("unscramble odd") << QStringList{"unscramble-card", "5A5A5"} << 1 << "";
    QTest::newRow("unscramble not hex") << QStringList{"unscramble-card", "ZZ"} << 1 << "";
    QTest::newRow("decrypt") << QStringList{"decrypt-db-password", "06402F58AE8E7CFF345F3D491C8EA58A9193ADE92C8C824F"}
                             << 0 << "secret";
    // The expected text is fixed, so the same password has to give the same cipher on every run; a
    // random part in the cipher would break this row even if decryption still worked.
    QTest::newRow("encrypt") << QStringList{"encrypt-db-password", "secret"} << 0
                             << "06402F58AE8E7CFF345F3D491C8EA58A9193ADE92C8C824F";
    QTest::newRow("decrypt wrong length") << QStringList{"decrypt-db-password", "0600000000000000A6"} << 1 << "";
    QTest::newRow("decrypt too short") << QStringList{"decrypt-db-password", "06"} << 1 << "";
    QTest::newRow("decode garbage") << QStringList{"decode-password", "12345678901234567890"} << 1 << "";
    // 300 characters are more than the encoding takes. The command has to fail and print nothing,
    // since a shortened password would be accepted here and fail later at the login.
    QTest::newRow("encode too long") << QStringList{"encode-password", QString(300, QLatin1Char('x'))} << 1 << "";
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2 << "";
    QTest::newRow("missing argument") << QStringList{"scramble-card"} << 2 << "";
    QTest::newRow("crc of a missing file") << QStringList{"crc16", "no-such-file"} << 1 << "";
}

void TestStorewinectl::codecCommands()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, out);
    const Run r = ctl(args);
    QCOMPARE(r.code, code);
    QCOMPARE(r.out, out);
    // Standard output is empty on failure, so the reason has to be on standard error; the wording
    // is left open here.
    if (code != 0)
        QVERIFY(!r.err.isEmpty());
}

// Encodes a password that mixes Chinese characters and digits and feeds the output back, so the
// text has to survive the argument list, the encoding and the UTF-8 output unchanged. The encoded
// form itself is checked for its length alone.
void TestStorewinectl::passwordRoundTrip()
{
    const Run enc = ctl({QStringLiteral("encode-password"), QStringLiteral("吧台888")});
    QCOMPARE(enc.code, 0);
    QVERIFY(enc.out.size() > 39);
    const Run dec = ctl({QStringLiteral("decode-password"), enc.out});
    QCOMPARE(dec.code, 0);
    QCOMPARE(dec.out, QStringLiteral("吧台888"));
    // A file name of "-" means standard input, which is where ctl's second argument goes.
    // "123456789" is the customary input for comparing CRC routines, and BB3D is the known result
    // of the CRC-16 variant also called ARC.
    const Run crc = ctl({QStringLiteral("crc16"), QStringLiteral("-")}, "123456789");
    QCOMPARE(crc.out, QStringLiteral("0xBB3D"));
}

// Two ends of unpack-design: bytes that need no unpacking come out as they went in, and a file
// whose start makes no sense is refused with code 1 and a reason.
void TestStorewinectl::designFiles()
{
    QFile plain(m_dir.filePath(QStringLiteral("plain.rmf")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    // The length is given because the first byte is zero: taken as a C string the text would end
    // there and nothing would be written. Two bytes and the 26 characters after them make 28.
    plain.write("\x00\x01ReportMachine-style design", 28);
    plain.close();
    const QString out = m_dir.filePath(QStringLiteral("out.rmf"));
    QCOMPARE(ctl({QStringLiteral("unpack-design"), plain.fileName(), QStringLiteral("--out"), out}).code, 0);
    QFile back(out);
    QVERIFY(back.open(QIODevice::ReadOnly));
    QCOMPARE(back.readAll(), QByteArray("\x00\x01ReportMachine-style design", 28));

    QFile broken(m_dir.filePath(QStringLiteral("broken.rmf")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // No zero byte inside, so the C string overload writes the whole text. The space after \x7f
    // also ends the escape; a hex digit there would be read as part of it.
    broken.write("\x01\xff\xff\xff\x7f garbage that is long enough");
    broken.close();
    const Run r = ctl({QStringLiteral("unpack-design"), broken.fileName()});
    QCOMPARE(r.code, 1);
    QVERIFY(!r.err.isEmpty());
}

// A table in the way makes the run fail late, after most tables were made:
// none of them may stay, and once the obstacle is gone a second run works.
void TestStorewinectl::failedInitDbLeavesNothing()
{
    // Opening for writing truncates the file, so a later test can replace this configuration by
    // writing its own. The database name belongs to this test alone.
    QFile ini(m_dir.filePath(QStringLiteral("sysconf.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Database]\nEngine=sqlite\nFile=failed.db\n");
    ini.close();
    // Lists the tables, then drops the obstacle as a side effect, so the first call both proves
    // the clean-up and prepares the second run. QVERIFY cannot be used in here because it returns
    // without a value and the lambda returns a list; if the database does not open, the list comes
    // back empty and the comparison fails.
    auto tables = [this] {
        QStringList names;
        {
            // The inner block ends the lives of the connection and the query before
            // removeDatabase. Qt warns about a connection that is removed while still in use, and
            // its handle could keep the file locked for the next child process.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("failed"));
            db.setDatabaseName(m_dir.filePath(QStringLiteral("failed.db")));
            db.open();
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"));
            while (q.next())
                names << q.value(0).toString();
            // IF EXISTS lets the lambda run in any state. The second call also drops this table
            // from the finished venue, which does no harm because failed.db is not used after this
            // test.
            q.exec(QStringLiteral("DROP TABLE IF EXISTS Sys_ModuleReports"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("failed"));
        return names;
    };
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
        db.setDatabaseName(m_dir.filePath(QStringLiteral("failed.db")));
        QVERIFY(db.open());
        // The name is one init-db wants for itself, with a column that does not fit. init-db
        // --demo has to stop at it instead of building on a foreign table.
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE Sys_ModuleReports (x INTEGER)")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));

    const Run failed = ctl({QStringLiteral("init-db"), QStringLiteral("--demo")});
    QCOMPARE(failed.code, 1);
    // The obstacle is the one table left: it was there before the run, so the clean-up must not
    // take it along with the tables the run had made.
    QCOMPARE(tables(), QStringList{QStringLiteral("Sys_ModuleReports")}); // and drops it

    const Run again = ctl({QStringLiteral("init-db"), QStringLiteral("--demo")});
    QVERIFY2(again.code == 0, qPrintable(again.err));
    QVERIFY(tables().contains(QStringLiteral("StoredWine")));
}

// Walks one venue through its life: made, refused a second time, set back to look like an earlier
// version, upgraded, checked, damaged in its derived tables and repaired, and at last given new
// slip designs. Each part starts from the state the one before left, so the steps cannot be
// reordered freely.
void TestStorewinectl::initDbCreatesADemoVenue()
{
    QFile ini(m_dir.filePath(QStringLiteral("sysconf.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Database]\nEngine=sqlite\nFile=demo.db\n");
    ini.close();
    const Run r = ctl({QStringLiteral("init-db"), QStringLiteral("--demo")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(r.out.contains(QStringLiteral("001")));
    QVERIFY(r.out.contains(QStringLiteral("管理员")));

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(m_dir.filePath(QStringLiteral("demo.db")));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM StoreWineOperater")));
        QVERIFY(q.next());
        // The demo venue comes with three operators; this also shows that the rows were committed
        // and can be read over another connection.
        QCOMPARE(q.value(0).toInt(), 3);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));

    // A second run must not touch a venue that exists.
    const Run again = ctl({QStringLiteral("init-db"), QStringLiteral("--demo")});
    QCOMPARE(again.code, 1);
    QVERIFY(again.err.contains(QStringLiteral("已有场所的数据表")));

    // A new venue is at this version: upgrade-db finds nothing to add. A
    // venue that lost a table and an index (an earlier version's) gets them
    // back and keeps its rows.
    Run upgrade = ctl({QStringLiteral("upgrade-db")});
    QVERIFY2(upgrade.code == 0, qPrintable(upgrade.err));
    QVERIFY2(upgrade.out.contains(QStringLiteral("没有需要补齐")), qPrintable(upgrade.out));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
        db.setDatabaseName(m_dir.filePath(QStringLiteral("demo.db")));
        QVERIFY(db.open());
        QSqlQuery q(db);
        // Without this table the venue counts as version 0, which is what the upgrade message is
        // compared with further down.
        QVERIFY(q.exec(QStringLiteral("DROP TABLE StoreWineSchemaVersion")));
        QVERIFY(q.exec(QStringLiteral("DROP TABLE StoredWineReminder")));
        QVERIFY(q.exec(QStringLiteral("DROP INDEX ix_StoredWine_Stored_SW_EndDate")));
        QVERIFY(q.exec(QStringLiteral("DROP TABLE StoredWineStockMonths")));
        QVERIFY(q.exec(QStringLiteral("DROP TABLE StoredWineStockDays")));
        // That version's held lines by card kept no grams.
        QVERIFY(q.exec(QStringLiteral("DROP TABLE StoredWineHeldGrams")));
        QVERIFY(q.exec(QStringLiteral("DROP TRIGGER tr_StoredWine_HeldInsert")));
        // The old trigger fills StoredWineHeld alone. If the upgrade left it in place because a
        // trigger of that name exists, new lines would get no grams; the GRAM1 line further down
        // would then make check fail.
        QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER tr_StoredWine_HeldInsert AFTER INSERT ON StoredWine BEGIN INSERT "
                                      "OR REPLACE INTO StoredWineHeld(SW_ID,SWM_No,SW_EndDate) SELECT new.SW_ID,"
                                      "new.SWM_No,new.SW_EndDate WHERE new.SW_Resumed=0; END")));
        // An index that version had and this one replaced goes.
        QVERIFY(q.exec(QStringLiteral("CREATE INDEX ix_StoredWine_Held_SW_EndDate ON StoredWine (SW_EndDate, SWM_No) "
                                      "WHERE SW_Resumed=0 AND SW_TurnedStore=0")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("older"));
    // check does not measure an outdated venue. It stops with code 1 and names the command to run,
    // so the operator is not left with figures from missing tables.
    const Run refused = ctl({QStringLiteral("check")});
    QCOMPARE(refused.code, 1);
    QVERIFY2(refused.err.contains(QStringLiteral("storewinectl upgrade-db")), qPrintable(refused.err));
    upgrade = ctl({QStringLiteral("upgrade-db")});
    QVERIFY2(upgrade.code == 0, qPrintable(upgrade.err));
    QVERIFY2(upgrade.out.contains(QStringLiteral("从版本0升级到版本")), qPrintable(upgrade.out));
    // Each text joins a kind and a name as the upgrade prints them: table, index, or the removal
    // of a replaced index. The report has to name the work, not just succeed.
    for (const char *added :
         {"表 StoredWineReminder", "索引 ix_StoredWine_Stored_SW_EndDate", "表 StoredWineStockMonths",
          "表 StoredWineHeldGrams", "表 StoreWineSchemaVersion", "去掉已被取代的索引 ix_StoredWine_Held_SW_EndDate"})
        QVERIFY2(upgrade.out.contains(QString::fromUtf8(added)), qPrintable(upgrade.out));
    // Each step on a line of its own with its time, as it runs: a large
    // venue's indexes take minutes.
    static const QRegularExpression timed(
        QStringLiteral("^  \\+ 索引 ix_StoredWine_Stored_SW_EndDate … \\d+\\.\\d 秒$"),
        QRegularExpression::MultilineOption);
    // The multiline option lets ^ and $ match at each line, so the step has to fill a whole line,
    // for instance two blanks, "+ 索引 ix_StoredWine_Stored_SW_EndDate … 0.3 秒". Trimming touches
    // the ends of the output alone, so the two blanks are still there.
    QVERIFY2(upgrade.out.contains(timed), qPrintable(upgrade.out));
    // The closing line carries the version reached and the total time. The version is matched as
    // digits, so the test need not change with the next schema version.
    QVERIFY2(upgrade.out.contains(QRegularExpression(QStringLiteral("升级到版本\\d+ \\(共\\d+\\.\\d秒\\)"))),
             qPrintable(upgrade.out));
    const Run checked = ctl({QStringLiteral("check")});
    QVERIFY2(checked.code == 0, qPrintable(checked.err));
    QVERIFY(checked.out.contains(QStringLiteral("存酒数据表版本")));
    // The totals' ledger made again from the demo's lines is what the lines
    // make of it; a row changed behind the triggers' back is found.
    QVERIFY2(checked.out.contains(QStringLiteral("与存酒行不符的汇总台账行: 0")), qPrintable(checked.out));
    // Either ledger: the days are made from the lines, the months from the
    // days.
    for (const char *key : {"SM_Month", "SM_Day"}) {
        // Picks the ledger that goes with the key column. The first pass damages the months and
        // the second the days, so a check that compared one of them alone would fail here.
        const QString table = QLatin1String(key) == QLatin1String("SM_Month") ? QStringLiteral("StoredWineStockMonths")
                                                                              : QStringLiteral("StoredWineStockDays");
        // Adds to SM_Whole in the rows of the earliest month or day whose SM_Bar is empty. The
        // first arg call fills %1 and %2 together with the table and the key column, the second
        // fills %3; with -1 the SQL reads SM_Whole+-1, which SQLite accepts. Writing straight to
        // the ledger is the point: the lines stay as they are, so the two no longer agree.
        auto shift = [&](int by) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("ledger"));
            db.setDatabaseName(m_dir.filePath(QStringLiteral("demo.db")));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("UPDATE %1 SET SM_Whole=SM_Whole+%3 WHERE SM_Bar='' AND %2=(SELECT MIN(%2) "
                                          "FROM %1)")
                               .arg(table, QLatin1String(key))
                               .arg(by)));
            // An UPDATE that matches no row still succeeds. Without this test the ledger could
            // stay untouched and the next check would be judged for damage that was not done.
            QVERIFY(q.numRowsAffected() > 0);
            db.close();
        };
        shift(1);
        // Stands outside the lambda because the connection object inside it has to be gone first.
        // The name is then free for the next call.
        QSqlDatabase::removeDatabase(QStringLiteral("ledger"));
        const Run wrong = ctl({QStringLiteral("check")});
        QVERIFY2(wrong.code == 1, key);
        QVERIFY2(!wrong.out.contains(QStringLiteral("与存酒行不符的汇总台账行: 0")), qPrintable(wrong.out));
        // Takes the one back, so the ledger agrees with the lines again, and the clean check after
        // it proves that the difference came from the shift and from nothing else.
        shift(-1);
        QSqlDatabase::removeDatabase(QStringLiteral("ledger"));
        QCOMPARE(ctl({QStringLiteral("check")}).code, 0);
    }
    // A gram of no held line, and the held lines' grams the triggers of the
    // upgraded venue keep.
    {
        // Runs one statement on a fresh connection. Each run of check has the connection removed
        // before it; the delete and the insert between two checks share the name, and addDatabase
        // replaces the older one.
        auto write = [&](const QString &sql) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("grams"));
            db.setDatabaseName(m_dir.filePath(QStringLiteral("demo.db")));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
            db.close();
        };
        // The id 999999 belongs to no stored line, so this index row stands for nothing. check has
        // to count exactly one such row and return 1.
        write(QStringLiteral("INSERT INTO StoredWineHeldGrams VALUES ('zz','0000001',999999,'2027-01-01')"));
        QSqlDatabase::removeDatabase(QStringLiteral("grams"));
        const Run wrong = ctl({QStringLiteral("check")});
        QCOMPARE(wrong.code, 1);
        QVERIFY2(wrong.out.contains(QStringLiteral("与存酒行不符的未取存酒索引行: 1")), qPrintable(wrong.out));
        write(QStringLiteral("DELETE FROM StoredWineHeldGrams WHERE HG_Gram='zz'"));
        // A held line written with plain SQL, not by the program, so the index rows for it can
        // come from the triggers alone. MIN borrows a card and an FD_No that exist. The next check
        // has to find no difference.
        write(QStringLiteral("INSERT INTO StoredWine (SW_No,SWM_No,FD_No,SW_StorePrintSetNo,SW_Quantity,SW_StoreDate,"
                             "SW_EndDate) SELECT 'GRAM1',MIN(SWM_No),MIN(FD_No),'01',1,date('now'),date('now','+30 "
                             "days') FROM StoredWine"));
        QSqlDatabase::removeDatabase(QStringLiteral("grams"));
        const Run kept = ctl({QStringLiteral("check")});
        QVERIFY2(kept.code == 0 && kept.out.contains(QStringLiteral("与存酒行不符的未取存酒索引行: 0")),
                 qPrintable(kept.out));
        // Takes the extra line out again, so the later tests see the demo's own rows.
        write(QStringLiteral("DELETE FROM StoredWine WHERE SW_No='GRAM1'"));
        QSqlDatabase::removeDatabase(QStringLiteral("grams"));
    }

    // A slip design an earlier version shipped and nobody edited becomes
    // this version's; an edited one stays the venue's own.
    const QString earlier = qEnvironmentVariable("STOREWINE_SOURCE_DIR")
        + QStringLiteral("/src/reports/designs/earlier/00001-2a319a4.xml");
    // STOREWINE_SOURCE_DIR has to name the source tree: the earlier designs and the current one
    // are read from there, not from copies in the test.
    QFile old(qEnvironmentVariable("STOREWINE_SOURCE_DIR")
              + QStringLiteral("/src/reports/designs/earlier/00005-e31e633.xml"));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QFile edited(m_dir.filePath(QStringLiteral("edited.xml")));
    QVERIFY(edited.open(QIODevice::WriteOnly));
    // Puts an XML comment before each closing tag. The design stays valid and can be imported, but
    // its text is no longer one that was shipped, which is how an edited design looks to the
    // upgrade.
    edited.write(old.readAll().replace("</", "<!-- ours --></"));
    edited.close();
    QCOMPARE(ctl({QStringLiteral("design"), QStringLiteral("import"), QStringLiteral("00001"), earlier}).code, 0);
    QCOMPARE(ctl({QStringLiteral("design"), QStringLiteral("import"), QStringLiteral("00005"), edited.fileName()}).code,
             0);
    // The tables are up to date by now, so this run has the designs alone to deal with: it has to
    // name 00001 and keep silent about 00005.
    upgrade = ctl({QStringLiteral("upgrade-db")});
    QVERIFY2(upgrade.code == 0, qPrintable(upgrade.err));
    QVERIFY2(upgrade.out.contains(QStringLiteral("报表设计 00001")), qPrintable(upgrade.out));
    QVERIFY(!upgrade.out.contains(QStringLiteral("报表设计 00005")));
    QFile current(qEnvironmentVariable("STOREWINE_SOURCE_DIR") + QStringLiteral("/src/reports/designs/00001.xml"));
    QVERIFY(current.open(QIODevice::ReadOnly));
    const Run exported = ctl({QStringLiteral("design"), QStringLiteral("export"), QStringLiteral("00001")});
    // ctl trims what the program printed, so the file is trimmed too; otherwise a line break at
    // its end would make equal designs differ.
    QCOMPARE(exported.out.toUtf8(), current.readAll().trimmed());
}

// Runs after the demo venue exists: export, change, import, render.
void TestStorewinectl::designCommands()
{
    const Run list = ctl({QStringLiteral("design"), QStringLiteral("list")});
    QCOMPARE(list.code, 0);
    // The numbers are looked for as text in the list, so more designs may be added without a
    // change here; one that disappears is named in the failure.
    for (const char *number : {"00000", "00001", "00005", "00020", "00023", "00030", "00031", "10001", "10002"})
        QVERIFY2(list.out.contains(QLatin1String(number)), number);

    const QString xmlPath = m_dir.filePath(QStringLiteral("00001.xml"));
    QCOMPARE(ctl({QStringLiteral("design"), QStringLiteral("export"), QStringLiteral("00001"), QStringLiteral("--out"),
                  xmlPath})
                 .code,
             0);
    QFile xml(xmlPath);
    QVERIFY(xml.open(QIODevice::ReadWrite));
    QByteArray text = xml.readAll();
    // Makes sure the title is there to be replaced. If the shipped design changed its wording,
    // replace would do nothing and the import would prove nothing.
    QVERIFY(text.contains("存 酒 单"));
    // The new title is also the mark importRefusals looks for later, so both places have to change
    // together.
    text.replace("存 酒 单", "寄 存 单");
    // Cuts the file to nothing and moves the position, which stood at the end after reading, back
    // to the start. The write below then replaces the whole text.
    xml.resize(0);
    xml.write(text);
    xml.close();
    QCOMPARE(ctl({QStringLiteral("design"), QStringLiteral("import"), QStringLiteral("00001"), xmlPath}).code, 0);

    const QString pdf = m_dir.filePath(QStringLiteral("slip.pdf"));
    // Each --var passes one name=value pair. rmSaveOf is given with an empty value on purpose: an
    // empty variable is present, a left-out one is refused, as renderRefusals shows.
    const Run render
        = ctl({QStringLiteral("design"), QStringLiteral("render"), QStringLiteral("00001"), QStringLiteral("--var"),
               QStringLiteral("rmSWM_No=0000001"), QStringLiteral("--var"), QStringLiteral("rmSW_No=0000001"),
               QStringLiteral("--var"), QStringLiteral("rmSaveOf="), QStringLiteral("--out"), pdf});
    QVERIFY2(render.code == 0, qPrintable(render.err));
    QProcess text2;
    // Reads the text back out of the PDF with the pdftotext tool, which has to be installed on the
    // test machine; "-" sends it to standard output. A guest and a wine of the demo data have to
    // be on the slip, so the queries ran and the fonts kept the Chinese text readable.
    text2.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(text2.waitForFinished(30000));
    const QString slip = QString::fromUtf8(text2.readAllStandardOutput());
    QVERIFY2(slip.contains(QStringLiteral("芝华士12年")) && slip.contains(QStringLiteral("孙先生")), qPrintable(slip));

    // A design with a mistake is refused with its line, and nothing is stored.
    QFile bad(m_dir.filePath(QStringLiteral("bad.xml")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("<report>\n<band type=\"title\">\n<circle/>\n</band>\n</report>\n");
    bad.close();
    const Run refused
        = ctl({QStringLiteral("design"), QStringLiteral("import"), QStringLiteral("00001"), bad.fileName()});
    QCOMPARE(refused.code, 1);
    QVERIFY(refused.err.contains(QStringLiteral("第3行")));
    // A report number is written in full: "1" is not taken as short for 00001.
    QCOMPARE(
        ctl({QStringLiteral("design"), QStringLiteral("render"), QStringLiteral("1"), QStringLiteral("--out"), pdf})
            .code,
        1);
    QCOMPARE(ctl({QStringLiteral("design"), QStringLiteral("export"), QStringLiteral("99999")}).code, 1);
}

// A room terminal's deposit names a room the venue has; the bar's lists
// know no other.
void TestStorewinectl::submittedRoomIsTheVenues()
{
    // The two calls differ in the room alone, so the refusal of V08 and the acceptance of V05 come
    // from the room and not from the card or the other number. The refusal quotes the room as it
    // was typed.
    const Run refused = ctl({QStringLiteral("submit-deposit"), QStringLiteral("0000001"), QStringLiteral("10001"),
                             QStringLiteral("--room"), QStringLiteral("V08")});
    QCOMPARE(refused.code, 1);
    QVERIFY2(refused.err.contains(QStringLiteral("没有房台\"V08\"")), qPrintable(refused.err));
    const Run taken = ctl({QStringLiteral("submit-deposit"), QStringLiteral("0000001"), QStringLiteral("10001"),
                           QStringLiteral("--room"), QStringLiteral("V05")});
    QVERIFY2(taken.code == 0, qPrintable(taken.err));
}

void TestStorewinectl::importRefusals_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");
    // Builds a small design around one query named q and one summary band, so a row differs from
    // the good one in the single part it tests. An empty item is enough where the query itself has
    // to be refused.
    auto design = [](const char *query, const char *item) {
        return QByteArray("<report name=\"T\" width=\"80\" height=\"0\">\n<query name=\"q\">") + query
            + "</query>\n<band type=\"summary\" height=\"6\">" + item + "</band>\n</report>\n";
    };
    const QByteArray good
        = design("SELECT SW_No FROM StoredWine", "<text x=\"0\" y=\"0\" w=\"40\" h=\"5\">[q.SW_No]</text>");
    // Starts with the little-endian byte order mark and then copies the two bytes of each
    // character as they lie in memory, which is the same order on a little-endian machine: "<"
    // becomes 3C 00. The content is the good design, so the encoding is the one thing to refuse.
    QByteArray utf16("\xFF\xFE");
    for (QChar ch : QString::fromUtf8(good))
        utf16 += QByteArray(reinterpret_cast<const char *>(&ch), 2);
    QTest::newRow("UTF-16") << utf16 << "UTF-16";
    QTest::newRow("a query that does not run") << design("SELECT Nope FROM Nowhere", "") << "查询\"q\"出错";
    QTest::newRow("a field the query lacks")
        << design("SELECT SW_No FROM StoredWine", "<text x=\"0\" y=\"0\" w=\"40\" h=\"5\">[q.SW_Colour]</text>")
        << "没有字段\"SW_Colour\"";
    // A design is run against the venue's database, so an import with a query that changes data
    // has to be turned away before it can be stored.
    QTest::newRow("a query that writes") << design("DELETE FROM StoredWine_Tmp", "") << "报表查询只能读取数据";
    QByteArray big = good;
    // A comment of 1100 × 1024 = 1126400 characters goes in after the first line; the limit of 1
    // MiB is 1048576 bytes. The design would be valid without it, so the size alone decides.
    big.insert(big.indexOf('\n') + 1, "<!-- " + QByteArray(1100 * 1024, 'x') + " -->\n");
    QTest::newRow("over 1 MiB") << big << "超过1 MiB";
}

// Runs after designCommands: what cannot print is refused and the stored
// design stays as it was.
void TestStorewinectl::importRefusals()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    QFile f(m_dir.filePath(QStringLiteral("refused.xml")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(file);
    f.close();
    const Run r = ctl({QStringLiteral("design"), QStringLiteral("import"), QStringLiteral("00001"), f.fileName()});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    const Run kept = ctl({QStringLiteral("design"), QStringLiteral("export"), QStringLiteral("00001")});
    // The title set in designCommands is still there, so the refused file did not replace the
    // stored design, not even in part.
    QVERIFY(kept.out.contains(QStringLiteral("寄 存 单")));
}

void TestStorewinectl::renderRefusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    const QString pdf = QStringLiteral("slip.pdf");
    // rmSWM_No is given and rmSW_No is not. The message has to name the missing one, so the user
    // knows what to add.
    QTest::newRow("variable missing") << QStringList{"design",           "render", "00001", "--var",
                                                     "rmSWM_No=0000001", "--out",  pdf}
                                      << "报表设计00001需要变量rmSW_No";
    // In many pattern languages $ also matches before a final line break, so a loosely anchored
    // check would let this number through.
    QTest::newRow("number with a line break")
        << QStringList{"design", "render", "00001\n", "--out", pdf} << "不是报表编号";
    QTest::newRow("neither pdf nor xls") << QStringList{"design", "render", "00001", "--out", "slip.doc"}
                                         << "--out 文件.pdf 或 --out 文件.xls";
    // The needed variables are there, so the run gets as far as writing the file, and the failure
    // is about the path and nothing before it.
    QTest::newRow("unwritable output") << QStringList{"design",
                                                      "render",
                                                      "00001",
                                                      "--var",
                                                      "rmSWM_No=1",
                                                      "--var",
                                                      "rmSW_No=1",
                                                      "--var",
                                                      "rmSaveOf=",
                                                      "--out",
                                                      "/no-such-folder/slip.pdf"}
                                       << "无法写入/no-such-folder/slip.pdf";
}

// Runs after the demo venue exists.
void TestStorewinectl::renderRefusals()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const Run r = ctl(args);
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // The relative names land in the shared folder, the working directory of the run. A refused
    // format must not leave an empty file behind.
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("slip.doc"))));
}

// The ending of the --out name chooses the format, here a workbook. The file is read back as JSON,
// which proves that it can be opened and has content; the figures in it are not compared.
void TestStorewinectl::renderToAWorkbook()
{
    const QString xls = m_dir.filePath(QStringLiteral("day.xls"));
    QStringList args{QStringLiteral("design"), QStringLiteral("render"), QStringLiteral("10001"),
                     QStringLiteral("--out"), xls};
    // The variables the daily report wants. The date is today's, so the query is asked about the
    // current day as at a real end of shift.
    for (const QString &v :
         {QStringLiteral("rmSysDate=") + QDate::currentDate().toString(Qt::ISODate), QStringLiteral("rmUserName=星河"),
          QStringLiteral("rmReportName=当日存酒汇总"), QStringLiteral("rmCurClerkName=管理员"),
          QStringLiteral("rmCurClerkNo=001"), QStringLiteral("rmCurBanCi=1")})
        args << QStringLiteral("--var") << v;
    const Run r = ctl(args);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QString error;
    const QJsonArray sheet = readBack(xls, &error);
    QVERIFY2(!sheet.isEmpty(), qPrintable(error));
    QVERIFY(!sheet[0].toArray().isEmpty());
}

// The same seed gives the same history, every state of a line is in it, and
// the queues hold the asked number of today's rows.
void TestStorewinectl::historyIsReproducible()
{
    // Makes a venue of its own from a file name and a seed and boils it down to 18 values. It
    // checks nothing itself, since QVERIFY cannot return a list: if a step fails the values come
    // back empty, and the comparisons below catch that. The file name is also the connection name,
    // so the runs do not share anything.
    auto digest = [this](const QString &file, quint32 seed) {
        QFile ini(m_dir.filePath(file + QStringLiteral(".ini")));
        ini.open(QIODevice::WriteOnly);
        ini.write(QStringLiteral("[Database]\nEngine=sqlite\nFile=%1.db\n").arg(file).toUtf8());
        ini.close();
        const QStringList config{QStringLiteral("--config"), ini.fileName()};
        QProcess p;
        // No --demo here: the venue starts without demo data, and the history comes from gen-data
        // alone.
        p.start(m_program, config + QStringList{QStringLiteral("init-db")});
        p.waitForFinished(60000);
        p.start(m_program,
                config
                    + QStringList{QStringLiteral("gen-data"), QStringLiteral("--lines"), QStringLiteral("3000"),
                                  QStringLiteral("--queue"), QStringLiteral("40"), QStringLiteral("--seed"),
                                  QString::number(seed)});
        p.waitForFinished(120000);
        QStringList rows;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), file);
            db.setDatabaseName(m_dir.filePath(file + QStringLiteral(".db")));
            db.open();
            QSqlQuery q(db);
            // The order of the columns is the index used below: 0 is the number of lines, 1 to 5
            // their states, 6 to 8 the quantity and the dates, 9 and 10 the two queues, 11 the
            // details, 12 twenty guest names, 13 to 15 the distinct names, phones and pairs, 16
            // and 17 the cards with a VIP number and all cards. A new column belongs at the end,
            // with the loop and the size of 18 raised.
            q.exec(
                QStringLiteral("SELECT COUNT(*), SUM(SW_Resumed), SUM(SW_CanceledFlag), SUM(SW_TurnedStore), "
                               "SUM(CASE WHEN SW_ResumeContinueQuantity > 0 THEN 1 ELSE 0 END), "
                               "SUM(CASE WHEN SW_ResumeExchangeQuantity > 0 THEN 1 ELSE 0 END), "
                               "SUM(SW_Quantity), MIN(SW_StoreDate), MAX(SW_EndDate), "
                               "(SELECT COUNT(*) FROM StoredWineCallFromRoom), (SELECT COUNT(*) FROM StoredWine_Tmp), "
                               "(SELECT COUNT(*) FROM StoreWineJieJiuDetail), (SELECT GROUP_CONCAT(SWM_GuestName) "
                               "FROM (SELECT SWM_GuestName FROM StoredWineMain ORDER BY SWM_No LIMIT 20)), "
                               "(SELECT COUNT(DISTINCT SWM_GuestName) FROM StoredWineMain), "
                               "(SELECT COUNT(DISTINCT SWM_TelNo) FROM StoredWineMain), "
                               "(SELECT COUNT(DISTINCT SWM_GuestName || SWM_TelNo) FROM StoredWineMain), "
                               "(SELECT COUNT(*) FROM StoredWineMain WHERE SWM_VIPCardNo <> ''), "
                               "(SELECT COUNT(*) FROM StoredWineMain) "
                               "FROM StoredWine"));
            q.next();
            for (int i = 0; i < 18; ++i)
                rows << q.value(i).toString();
        }
        QSqlDatabase::removeDatabase(file);
        return rows;
    };
    const QStringList a = digest(QStringLiteral("hist-a"), 5);
    QCOMPARE(a.size(), 18);
    // Guests who come back: each name with one phone of its own, some of
    // them members, fewer guests than cards.
    QVERIFY2(a[13].toInt() > 150 && a[13] == a[14] && a[14] == a[15], qPrintable(a.join(u' ')));
    QVERIFY2(a[16].toInt() > 0 && a[16].toInt() < a[17].toInt() && a[13].toInt() < a[17].toInt(),
             qPrintable(a.join(u' ')));
    QCOMPARE(a[0], QStringLiteral("3000"));
    for (int i = 1; i <= 5; ++i)
        QVERIFY2(a[i].toInt() > 0, qPrintable(a.join(u' '))); // retrieved, cancelled, confiscated, continued, exchanged
    QCOMPARE(a[9], QStringLiteral("40"));
    QCOMPARE(a[10], QStringLiteral("40"));
    // Another database file and the same seed give the same 18 values; the next line uses seed 6,
    // so the seed really has an effect and the data is not simply fixed.
    QCOMPARE(digest(QStringLiteral("hist-b"), 5), a);
    QVERIFY(digest(QStringLiteral("hist-c"), 6) != a);
}

// Each row is a configuration that keeps check from measuring, and a piece of the message that
// names the cause. The file names differ, so a row cannot pick up the configuration of another.
void TestStorewinectl::checkSaysWhatFailed_data()
{
    QTest::addColumn<QString>("config"); // a file name in the test folder, written with the text below
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("an empty venue file") << "empty.ini" << QByteArray("[Database]\nEngine=sqlite\nFile=empty.db\n")
                                         << "是空的";
    QTest::newRow("a folder as the configuration") << "folder.ini" << QByteArray() << "是一个文件夹";
    // The length is given because the text holds zero bytes, at which a C string would end.
    QTest::newRow("a UTF-16 configuration")
        << "utf16.ini" << QByteArray("\xFF\xFE[\0D\0a\0t\0a\0b\0a\0s\0e\0]\0", 20) << "UTF-16";
    QTest::newRow("garbage: no venue file")
        << "garbage.ini" << QByteArray("%%%% not a configuration %%%%\n") << "不存在";
    // The three ports fail in different ways: below the range, above the highest TCP port 65535,
    // and not a number. The message has to name the key.
    QTest::newRow("Port=-1") << "port1.ini" << QByteArray("[Database]\nEngine=postgres\nPort=-1\n") << "Port";
    QTest::newRow("Port=70000") << "port2.ini" << QByteArray("[Database]\nEngine=postgres\nPort=70000\n") << "Port";
    QTest::newRow("Port=abc") << "port3.ini" << QByteArray("[Database]\nEngine=postgres\nPort=abc\n") << "Port";
    QTest::newRow("a database without the venue's tables")
        << "other.ini" << QByteArray("[Database]\nEngine=sqlite\nFile=other.db\n") << "未能检查";
}

// A check that could not measure says so and prints no count it did not make.
void TestStorewinectl::checkSaysWhatFailed()
{
    QFETCH(QString, config);
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    const QString path = m_dir.filePath(config);
    if (config == QLatin1String("folder.ini")) {
        // The one row whose configuration is a folder; its text column is not used.
        QVERIFY(QDir().mkpath(path));
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Leaves a file of no bytes. It is made anew for each row, though one row alone points at it.
    QFile(m_dir.filePath(QStringLiteral("empty.db"))).open(QIODevice::WriteOnly);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        db.setDatabaseName(m_dir.filePath(QStringLiteral("other.db")));
        QVERIFY(db.open());
        // IF NOT EXISTS because this body runs once for each row and other.db stays in the shared
        // folder between them.
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE IF NOT EXISTS Unrelated (x INTEGER)"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    const Run r = ctlWith(path, {QStringLiteral("check")});
    QCOMPARE(r.code, 1);
    // The cause may be on either stream, so both are searched.
    QVERIFY2((r.err + r.out).contains(message), qPrintable(r.err + u'|' + r.out));
    // A count of zero reads as "nothing wrong". When nothing was counted, such a line would be a
    // false assurance.
    QVERIFY2(!r.out.contains(QStringLiteral(": 0")), qPrintable(r.out));
    // Opening a missing or empty SQLite file for writing can fill or create it. check has to leave
    // the empty file at no bytes, and no storewine.db may turn up in the folder.
    QCOMPARE(QFileInfo(m_dir.filePath(QStringLiteral("empty.db"))).size(), 0);
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("storewine.db"))));
}

// The venue file holds the operators' password ciphers: made for its owner
// alone, and check warns when it or a configuration with a cipher is not.
void TestStorewinectl::secretsStayWithTheOwner()
{
    const QString config = m_dir.filePath(QStringLiteral("owner.ini"));
    QFile ini(config);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Database]\nEngine=sqlite\nFile=owner.db\n[GuestPage]\nSecretCipher=0011\n");
    ini.close();
    // Read and write for the owner alone, so the first check has nothing to warn about and a
    // warning later can come from the changed permissions only.
    QVERIFY(ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const Run made = ctlWith(config, {QStringLiteral("init-db"), QStringLiteral("--demo")});
    QVERIFY2(made.code == 0, qPrintable(made.err));
    const QString venue = m_dir.filePath(QStringLiteral("owner.db"));
    // The endings -wal and -shm are those of SQLite's write-ahead log. These files can hold the
    // same rows as the database but exist only at times, hence the test for existence.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        if (QFile::exists(venue + suffix))
            QVERIFY2(!(QFile::permissions(venue + suffix)
                       & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                          | QFileDevice::WriteOther)),
                     qPrintable(venue + suffix));
    // Run before the permissions are loosened: a check that warned each time would otherwise pass
    // the last test here.
    const Run quiet = ctlWith(config, {QStringLiteral("check")});
    QCOMPARE(quiet.code, 0);
    QVERIFY2(!quiet.err.contains(QStringLiteral("警告")), qPrintable(quiet.err));
    // Adds reading for the group and others, 0644 in Unix terms. The configuration counts as well
    // because it carries a SecretCipher.
    const auto shared = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
        | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QVERIFY(QFile::setPermissions(venue, shared));
    QVERIFY(QFile::setPermissions(config, shared));
    const Run warned = ctlWith(config, {QStringLiteral("check")});
    // One run has to name both files, so the warning for the first does not hide the second.
    QVERIFY2(warned.err.contains(QStringLiteral("配置文件")) && warned.err.contains(QStringLiteral("数据库文件")),
             qPrintable(warned.err));
}

// The help is made from the table the commands run from, so the commands
// the scripts run beside the desk are in it.
void TestStorewinectl::helpListsWhatRuns()
{
    const Run help = ctl({QStringLiteral("--help")});
    QCOMPARE(help.code, 0);
    QStringList listed;
    // Takes the first word of each line that is indented by two blanks: "  init-db ..." gives
    // init-db. The layout of the help is part of what is tested, so another indent would leave the
    // list empty.
    static const QRegularExpression name(QStringLiteral("^  ([a-z0-9-]+)"), QRegularExpression::MultilineOption);
    for (auto it = name.globalMatch(help.out); it.hasNext();)
        listed << it.next().captured(1);
    // A command with several forms may have a line for each.
    listed.removeDuplicates();
    for (const char *needed : {"init-db", "upgrade-db", "worker", "check", "remind", "design", "card"})
        QVERIFY2(listed.contains(QLatin1String(needed)), needed);
    QVERIFY(ctl({QStringLiteral("no-such-command")}).err.contains(QStringLiteral("未知的命令")));
    // "help" is asked as often as --help.
    const Run asked = ctl({QStringLiteral("help")});
    QCOMPARE(asked.code, 0);
    QCOMPARE(asked.out, help.out);
}

// A command line without a session's runtime folder (ssh, cron, a script)
// gets the tool's own words only, not Qt's English warning.
void TestStorewinectl::saysNothingInEnglishWithoutARuntimeDir()
{
    // Does not use ctl, which passes the environment on unchanged. The configuration named here
    // does not exist, and encrypting needs none.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    p.setProcessEnvironment(env);
    p.start(m_program,
            {QStringLiteral("--config"), m_dir.filePath(QStringLiteral("none.ini")),
             QStringLiteral("encrypt-db-password"), QStringLiteral("x")});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(!err.contains(QStringLiteral("XDG_RUNTIME_DIR")), qPrintable(err));
}

// The first column names the damage the test body does to the file, the second is what the message
// has to contain. A new kind of damage needs a branch there as well: a word without one falls
// through to the zeroed pages.
void TestStorewinectl::upgradeSaysWhatIsWrong_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("said");
    const QString damaged = QStringLiteral("已损坏,没有做任何改动");
    QTest::newRow("cut in half") << QStringLiteral("half") << damaged;
    QTest::newRow("a garbage header") << QStringLiteral("header") << QStringLiteral("file is not a database");
    QTest::newRow("zeroed pages") << QStringLiteral("zeroed") << damaged;
    QTest::newRow("a version of -5") << QStringLiteral("version") << QStringLiteral("“-5”,不是本程序认识的版本");
}

// A venue file that upgrade-db cannot take is said for what it is, with the
// way back, and left as it was; before, a damaged file was "empty" or had
// "no venue tables", and a version of -5 got nothing after the colon.
void TestStorewinectl::upgradeSaysWhatIsWrong()
{
    QFETCH(QString, damage);
    QFETCH(QString, said);
    // A folder for each row, because the venue in it is ruined. The shared demo.db stays
    // untouched.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("sysconf.ini"));
    QFile ini(config);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Database]\nEngine=sqlite\nFile=venue.db\n");
    ini.close();
    QCOMPARE(ctlWith(config, {QStringLiteral("init-db"), QStringLiteral("--demo")}).code, 0);
    const QString file = dir.filePath(QStringLiteral("venue.db"));
    if (damage == QLatin1String("version")) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("version"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            // The file itself stays sound and only the recorded version is impossible, so this row
            // is left out of the test for the way back further down.
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("UPDATE StoreWineSchemaVersion SET SV_Version=-5")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("version"));
    } else {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        if (damage == QLatin1String("half")) {
            // The header survives and still tells of the full size, but half of the pages are
            // gone.
            QVERIFY(f.resize(f.size() / 2));
        } else if (damage == QLatin1String("header")) {
            // Overwrites the first 100 bytes, the length of SQLite's file header, which begins
            // with the mark that makes the file a database. SQLite then gives the message this row
            // expects.
            f.write(QByteArray(100, '\x5a'));
        } else {
            // Skips the first 4096 bytes, SQLite's default page size, so the header stays good and
            // the file still looks like a database. The 20 × 4096 = 81920 zero bytes after it wipe
            // pages 2 to 21, which shows up only when the content is read.
            f.seek(4096);
            f.write(QByteArray(20 * 4096, '\0'));
        }
    }
    QFile before(file);
    QVERIFY(before.open(QIODevice::ReadOnly));
    // Taken after the damage and after the block has closed the damaged file, so these are the
    // bytes the upgrade finds.
    const QByteArray bytes = before.readAll();
    before.close();
    const Run r = ctlWith(config, {QStringLiteral("upgrade-db")});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(said), qPrintable(r.err));
    if (damage != QLatin1String("version"))
        QVERIFY2(r.err.contains(QStringLiteral("docs/install.md")), qPrintable(r.err));
    QFile after(file);
    QVERIFY(after.open(QIODevice::ReadOnly));
    // The upgrade changed nothing, so whatever can still be recovered from the file is there for
    // the way back that the message points to.
    QVERIFY(after.readAll() == bytes);
}

// Starts the tests with a QCoreApplication, so no display is needed. The include below it brings
// in the meta-object code for the class, which is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestStorewinectl)
#include "tst_storewinectl.moc"
