/*
 * Checks the database schema by reading the text of its statements and by running queries and
 * inserts on the test engines. The text checks compare the engines' table definitions with one
 * another, with the size constants and with the SQL Server documents in docs/, and open no
 * database. The other checks get one data row for an engine, or for an engine and a case, and open
 * that engine's database through SW_ENGINE_DB. The last of them load and move the demo data, to
 * prove that it fits the tables and keeps its relation to the calendar.
 */
#include "db/Schema.h"
#include "db/SqlServerUpgrade.h"
#include "db/Upgrade.h"

#include "db/ColumnSizes.h"

#include "base/Codecs.h"
#include "db/DemoData.h"
#include "support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace sw;
using namespace sw::test;

namespace {

// Table → column names, read from a schema's CREATE TABLE statements.
QMap<QString, QStringList> tablesOf(Engine engine)
{
    // A QMap sorts by key, so two results compare equal whatever the order of the CREATE TABLE
    // statements. The columns are a list, so their order within a table does count.
    QMap<QString, QStringList> tables;
    // The dot has to match line breaks because the column list spans several lines. The greedy
    // group runs to the last closing bracket, so the one in VARCHAR(12) does not end it early. The
    // anchor requires the statement to begin with exactly CREATE TABLE and the name.
    static const QRegularExpression create(QStringLiteral("^CREATE TABLE (\\w+) \\((.*)\\)$"),
                                           QRegularExpression::DotMatchesEverythingOption);
    for (const QString &statement : schemaStatements(engine)) {
        const auto m = create.match(statement);
        // Indexes and other statements are passed over, so they never show up in the map.
        if (!m.hasMatch())
            continue;
        QStringList columns;
        // This relies on one column per line: a second column on the same line would go unnoticed.
        for (const QString &line : m.captured(2).split(QLatin1Char('\n'))) {
            const QString l = line.trimmed();
            // The first word of a line is the column: "SW_No VARCHAR(12) NOT NULL," gives "sw_no".
            // PRIMARY KEY is the only table constraint recognised; a line starting with another
            // one would be taken for a column named after its first word.
            if (!l.isEmpty() && !l.startsWith(QLatin1String("PRIMARY KEY")))
                columns << l.section(QLatin1Char(' '), 0, 0).toLower();
        }
        tables.insert(m.captured(1).toLower(), columns);
    }
    return tables;
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot whose name ends in _data is called
// before the test of the same name and fills the table of rows that test is run with.
class TestSchema : public QObject
{
    Q_OBJECT

private slots:
    void sqlServerScriptInTheDocsIsCurrent();
    void sqlServerGuideDropsEveryRetiredIndex();
    void textBoxLimitsMatchTheColumns_data();
    void textBoxLimitsMatchTheColumns();
    void enginesDefineTheSameTables();
    void columnsTheClientUses_data();
    void columnsTheClientUses();
    void flagsAndQuantitiesDefaultToZero_data();
    void flagsAndQuantitiesDefaultToZero();
    void keysAreUnique_data();
    void keysAreUnique();
    void demoVenueLoads_data()
    {
        // The column has to exist before rows are added, as Qt Test fills each row against the
        // columns already declared.
        addEngineColumn();
        addEngineRows();
    }
    void demoVenueLoads();
    void demoFollowsTheCalendar_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void demoFollowsTheCalendar();
};

// SQL Server cannot run here; at least its tables must match the others'.
void TestSchema::enginesDefineTheSameTables()
{
    const auto sqlite = tablesOf(Engine::Sqlite);
    // The fixed count catches what the comparisons below cannot: a table lost from every engine,
    // or a pattern in tablesOf that matches nothing and leaves three equal, empty maps. It changes
    // with each table added or removed.
    QCOMPARE(sqlite.size(), 41);
    // Equal maps mean the same tables with the same columns in the same order, whatever the case
    // of the names. Types are not compared, as tablesOf drops them.
    QCOMPARE(tablesOf(Engine::Postgres), sqlite);
    QCOMPARE(tablesOf(Engine::SqlServer), sqlite);
    // Counts the statements tablesOf skips as well, so an index present for one engine and absent
    // for the other shows up as a difference.
    QCOMPARE(schemaStatements(Engine::SqlServer).size(), schemaStatements(Engine::Sqlite).size());
}

void TestSchema::columnsTheClientUses_data()
{
    addEngineColumn();
    addEngineRows();
}

void TestSchema::columnsTheClientUses()
{
    SW_ENGINE_DB(t);
    // A select naming every column proves the table and its columns exist.
    const auto tables = tablesOf(t.settings().engine);
    // The condition is false for every row, so nothing is fetched, yet the engine must still
    // resolve each name in the list.
    for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
        QSqlError e;
        QVERIFY2(t.db().exec(
                     QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0").arg(it.value().join(QLatin1Char(',')), it.key()),
                     {}, &e),
                 qPrintable(it.key() + QLatin1String(": ") + e.text()));
    }
    // Spot checks of names the screens rely on, spelling included.
    QSqlError e;
    // The loop above takes its names from the schema itself and would follow a renamed column
    // without complaint. These names are written out, so a corrected spelling fails here.
    QVERIFY2(t.db().exec(QStringLiteral("SELECT SW_ConfrmOperater, SW_ConfirmBillNo FROM StoredWine_Tmp WHERE 1 = 0"),
                         {}, &e),
             qPrintable(e.text()));
    QVERIFY2(t.db().exec(
                 QStringLiteral("SELECT SWCFR_ExecutFlag, SWCFR_ExecutedTime FROM StoredWineCallFromRoom WHERE 1 = 0"),
                 {}, &e),
             qPrintable(e.text()));
    QVERIFY2(
        t.db().exec(QStringLiteral("SELECT C_HasRights_ResumeWineNoPass, C_HasRights_JieJiu FROM Clerk WHERE 1 = 0"),
                    {}, &e),
        qPrintable(e.text()));
}

void TestSchema::flagsAndQuantitiesDefaultToZero_data()
{
    QTest::addColumn<sw::Engine>("engine");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QVariantMap>("row");
    QTest::addColumn<QStringList>("zeroes");
    // Each case holds a table, the few values to insert and the columns left out of that insert. A
    // column belongs in the third part only while the second does not set it, otherwise its
    // default is not what gets read.
    const QList<std::tuple<const char *, QVariantMap, QStringList>> cases = {
        {"StoredWine",
         {{"SW_No", "0000001"}, {"SWM_No", "0000001"}},
         {"SW_Resumed", "SW_CanceledFlag", "SW_TurnedStore", "SW_OpenedFlag", "SW_Quantity", "SW_SpareQuantity",
          "SW_ResumeQuantity", "SW_ResumeContinueQuantity", "SW_ResumeExchangeQuantity", "SW_InputGroupID",
          "SW_StoreContinueFlag", "SW_ResumeFlag", "SW_ResumeApplyFlag", "SW_ReceiveHintMsgBeforeDays3",
          "SW_ReceiveHintMsgBeforeDays7"}},
        {"StoredWineMain",
         {{"SWM_No", "0000001"}},
         {"SWM_IfWriteOff", "SWM_Resumed", "SWM_ReceiveHintMsgBeforeDays3", "SWM_ReceiveHintMsgBeforeDays7"}},
        {"StoredWine_Tmp",
         {{"SW_No", "0000001"}},
         {"SW_ConfirmFlag", "SW_Quantity", "SW_SpareQuantity", "SW_OpenedFlag"}},
        {"StoredWineCallFromRoom", {{"SWM_No", "12"}}, {"SWCFR_ExecutFlag", "SWCFR_IfPrinted"}},
        {"StoreWineJieJiuDetail",
         {{"SWJJD_DangAnID", "3001"}, {"SWJJD_Flag", 1}},
         {"SWJJD_Quantity_Jie", "SWJJD_Quantity_Huan", "SWJJD_OverQuantity", "SWJJD_MonthOverQuantity"}},
        {"MobileMsgs", {{"MM_MobileNo", "13900000001"}}, {"MM_IfSended", "MM_IfSuccess"}},
    };
    // Every engine gets every case, so two engines and the six tables make twelve rows, tagged
    // table/engine.
    for (Engine e : testEngines())
        for (const auto &[table, row, zeroes] : cases)
            QTest::addRow("%s/%s", table, qPrintable(engineName(e)))
                << e << QString::fromLatin1(table) << row << zeroes;
}

void TestSchema::flagsAndQuantitiesDefaultToZero()
{
    QFETCH(QString, table);
    QFETCH(QVariantMap, row);
    QFETCH(QStringList, zeroes);
    SW_ENGINE_DB(t);
    QVERIFY(t.insert(table, {row}));
    QSqlQuery q;
    // The columns are selected in the order of the list, so value i in the result belongs to
    // zeroes[i] below.
    QVERIFY(t.db().openQuery(q, QStringLiteral("SELECT %1 FROM %2").arg(zeroes.join(QLatin1Char(',')), table)));
    QVERIFY(q.next());
    for (int i = 0; i < zeroes.size(); ++i) {
        QVERIFY2(!q.value(i).isNull(), qPrintable(zeroes[i]));
        // Reading as a double lets one comparison serve flags and quantities, whichever numeric
        // type the driver returns.
        QCOMPARE(q.value(i).toDouble(), 0.0);
    }
}

void TestSchema::keysAreUnique_data()
{
    QTest::addColumn<sw::Engine>("engine");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QVariantMap>("row");
    // Each row is a complete record that keysAreUnique inserts twice unchanged, so the values
    // matter only in that they repeat.
    for (Engine e : testEngines()) {
        const QByteArray n = engineName(e).toLatin1();
        QTest::addRow("card number/%s", n.constData()) << e << "StoredWineMain" << QVariantMap{{"SWM_No", "0000001"}};
        QTest::addRow("wine number/%s", n.constData()) << e << "StoredWine" << QVariantMap{{"SW_No", "0000001"}};
        QTest::addRow("counter/%s", n.constData())
            << e << "AutoSerialNo" << QVariantMap{{"ASN_TYPE", "SWM_NO"}, {"ASN_NO", 1}};
        QTest::addRow("daily counter/%s", n.constData())
            << e << "AutoSerialNo_BillNo"
            << QVariantMap{{"ASN_TYPE", "X"}, {"ASN_SysDate", "2026-01-06"}, {"ASN_NO", 1}};
    }
}

void TestSchema::keysAreUnique()
{
    QFETCH(QString, table);
    QFETCH(QVariantMap, row);
    SW_ENGINE_DB(t);
    QVERIFY(t.db().insertRow(table, row));
    QSqlError e;
    // The same row again must be refused by the database. The count afterwards shows that the
    // first row is still there and no second one was stored beside it.
    QVERIFY(!t.db().insertRow(table, row, &e));
    QCOMPARE(t.count(table), 1);
}

void TestSchema::demoVenueLoads()
{
    SW_ENGINE_DB(t);
    DemoResult result;
    QString error;
    QVERIFY2(loadDemoData(t.db(), {}, QDate(2026, 12, 13), QStringLiteral("BAR-PC1"), &result, &error),
             qPrintable(error));
    // Without this an empty list would skip the loop and leave the passwords unchecked.
    QVERIFY(!result.operators.isEmpty());
    // The stored password is read back by operator number and decoded, and must give the plain one
    // reported in the result, so the logins shown to the user are the ones that work.
    for (const DemoLogin &login : result.operators) {
        const QString cipher
            = t.db()
                  .scalar(QStringLiteral("SELECT SWO_PassWord FROM StoreWineOperater WHERE SWO_No = :no"),
                          {{"no", login.operatorNo}})
                  .toString();
        QCOMPARE(DecodePassword(cipher), login.password);
    }
    // The computer name handed to loadDemoData must come back as the one tied to print set 01.
    QCOMPARE(t.db()
                 .scalar(QStringLiteral("SELECT PFS_No FROM PrintFoodSet WHERE PFS_StoreWinePcName = :pc"),
                         {{"pc", "BAR-PC1"}})
                 .toString(),
             QStringLiteral("01"));
    QCOMPARE(t.count(QStringLiteral("OK_SysPara"), QStringLiteral("SP_Name = :n AND SP_Value = :v"),
                     {{"n", "收银系统版本号"}, {"v", "620"}}),
             1);
    // Lower limits, so the demo may gain foods, types and rights without a change here.
    QVERIFY(t.count(QStringLiteral("Food"), QStringLiteral("FD_CanStore = 1")) >= 5);
    QVERIFY(t.count(QStringLiteral("StoreWineType")) >= 1);
    QVERIFY(t.count(QStringLiteral("StoreWineJieJiuRights")) >= 1);
    // Exactly five rows for the load date; demoFollowsTheCalendar expects the same five on the new
    // day after a refresh.
    QCOMPARE(t.count(QStringLiteral("Master"), QStringLiteral("MT_Date = :d"), {{"d", "2026-12-13"}}), 5);
}

// Administrators run the copy in docs/; it must be what the desk would make.
void TestSchema::sqlServerScriptInTheDocsIsCurrent()
{
    // The path hangs on STOREWINE_SOURCE_DIR. With it unset the directory is empty, which QDir
    // takes as the current one.
    QFile copy(
        QDir(qEnvironmentVariable("STOREWINE_SOURCE_DIR")).filePath(QStringLiteral("docs/sqlserver-add-missing.sql")));
    // Text mode turns CR LF into LF while reading, so a checkout with Windows line endings still
    // equals the generated script.
    QVERIFY2(copy.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(copy.fileName()));
    QVERIFY2(QString::fromUtf8(copy.readAll()) == sqlServerUpgradeScript(),
             "docs/sqlserver-add-missing.sql is out of date: storewinectl sqlserver-script > "
             "docs/sqlserver-add-missing.sql");
    // Every column of every table can be added on its own.
    const QString script = sqlServerUpgradeScript();
    // sqlcmd stops at the first batch that fails, before the version is
    // written: the directive comes before every batch, the version last.
    const qsizetype stop = script.indexOf(QLatin1String("\n:on error exit\n"));
    // indexOf gives -1 for text not found, so this also fails when either the directive or the
    // first GO is absent.
    QVERIFY(stop > 0 && stop < script.indexOf(QLatin1String("\nGO\n")));
    // A negative start counts pieces from the end, and a script ending in GO has an empty last
    // piece. For batches a, b and c, each closed by GO, the pieces kept are b, c and the empty
    // one.
    const QString lastBatches = script.section(QStringLiteral("\nGO\n"), -3);
    QVERIFY2(lastBatches.contains(QLatin1String("INSERT INTO StoreWineSchemaVersion"))
                 && lastBatches.contains(QLatin1String("UPDATE StoreWineSchemaVersion")),
             qPrintable(lastBatches));
    // The table name followed by its column list occurs only in an INSERT, so one hit means the
    // version is inserted in a single place.
    QCOMPARE(script.count(QLatin1String("StoreWineSchemaVersion (SV_Version)")), 1);
    // Run with plain sqlcmd -i, whose session has QUOTED_IDENTIFIER off, the
    // filtered indexes need the settings set before the first of them.
    const qsizetype firstFiltered = script.indexOf(QLatin1String("ix_StoredWine_Stored_SW_EndDate"));
    QVERIFY(firstFiltered > 0);
    for (const char *setting :
         {"SET QUOTED_IDENTIFIER ON;", "SET ANSI_NULLS ON;", "SET ANSI_PADDING ON;", "SET ANSI_WARNINGS ON;",
          "SET CONCAT_NULL_YIELDS_NULL ON;", "SET ARITHABORT ON;", "SET NUMERIC_ROUNDABORT OFF;"}) {
        // Each setting must stand before the first CREATE TABLE. SQL Server refuses to create a
        // filtered index in a session where one of these has the wrong value.
        const qsizetype at = script.indexOf(QLatin1String(setting));
        QVERIFY2(at > 0 && at < script.indexOf(QLatin1String("CREATE TABLE")), setting);
    }
    // A unique index is made only where no rows break it; otherwise the script says so.
    QVERIFY(script.contains(QStringLiteral(
        "    IF EXISTS (SELECT 1 FROM StoredWine GROUP BY SW_No HAVING COUNT(*) > 1)\n"
        "        PRINT N'ux_StoredWine_SW_No not created: StoredWine holds rows with the same (SW_No); remove the "
        "duplicates and run this script again.';\n"
        "    ELSE\n"
        "        CREATE UNIQUE INDEX ux_StoredWine_SW_No ON StoredWine (SW_No);")));
    // Column lines are known by their indent of four spaces. For "    SW_No VARCHAR(12)," the
    // script must contain "N'SW_No') IS NULL", the test that decides whether the column still has
    // to be added.
    for (const QString &statement : schemaStatements(Engine::SqlServer))
        if (statement.contains(QLatin1String("CREATE TABLE")))
            for (const QString &line : statement.split(QLatin1Char('\n')))
                if (line.startsWith(QLatin1String("    ")) && !line.trimmed().startsWith(QLatin1String("PRIMARY KEY")))
                    QVERIFY2(script.contains(QStringLiteral("N'%1') IS NULL").arg(line.trimmed().section(u' ', 0, 0))),
                             qPrintable(line));
}

// The index an earlier version made and this one replaced is dropped on
// SQL Server by the administrator: the guide has a line for every one.
void TestSchema::sqlServerGuideDropsEveryRetiredIndex()
{
    QFile guide(QDir(qEnvironmentVariable("STOREWINE_SOURCE_DIR")).filePath(QStringLiteral("docs/sqlserver.md")));
    QVERIFY(guide.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(guide.readAll());
    const QStringList retired = retiredIndexes();
    // One known name is pinned, since an empty list would let the loop below pass without looking
    // at the guide.
    QVERIFY(retired.contains(QStringLiteral("ix_StoredWine_Held_SW_EndDate")));
    // The guide must hold this text to the letter, with the index name filled in at both places.
    // Adding a name to retiredIndexes() therefore means adding its line to docs/sqlserver.md, and
    // the line expects the index to be on StoredWine.
    for (const QString &name : retired)
        QVERIFY2(text.contains(QStringLiteral("IF EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'%1' AND object_id = "
                                              "OBJECT_ID(N'StoredWine')) DROP INDEX %1 ON StoredWine;")
                                   .arg(name)),
                 qPrintable(name));
}

void TestSchema::textBoxLimitsMatchTheColumns_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
// One word serves as row tag, column name and constant, so a constant in the column namespace has
// to be spelled like the database column it limits.
#define SIZE_ROW(c) QTest::newRow(#c) << QStringLiteral(#c) << column::c
    SIZE_ROW(VCM_ID);
    SIZE_ROW(VCM_CardNo);
    SIZE_ROW(VCM_CardID);
    SIZE_ROW(VCM_GuestName);
    SIZE_ROW(VCM_MobileNo);
    SIZE_ROW(C_No);
    SIZE_ROW(C_CardNo);
    SIZE_ROW(DA_CardID);
    SIZE_ROW(DA_XingMingPinYin);
    SIZE_ROW(DA_YiMingPinYin);
    SIZE_ROW(SWM_No);
    SIZE_ROW(SW_No);
    SIZE_ROW(RD_No);
#undef SIZE_ROW
}

void TestSchema::textBoxLimitsMatchTheColumns()
{
    QFETCH(QString, name);
    QFETCH(int, size);
    // Finds both "SW_No VARCHAR(12)" and "SW_No NVARCHAR(12)" and captures the 12. The word
    // boundary and the required space keep longer names that contain this one from matching.
    const QRegularExpression declared(QStringLiteral("\\b%1\\s+N?VARCHAR\\((\\d+)\\)").arg(name),
                                      QRegularExpression::CaseInsensitiveOption);
    // Only statement text is needed, so SQL Server is covered here along with the two others.
    for (Engine engine : {Engine::Sqlite, Engine::Postgres, Engine::SqlServer}) {
        const QString schema = schemaStatements(engine).join(QLatin1Char('\n'));
        // The match stops at the first declaration, so for a column found in several tables the
        // size compared is that of the first one.
        const auto m = declared.match(schema);
        QVERIFY2(m.hasMatch(), qPrintable(engineName(engine)));
        QCOMPARE(m.captured(1).toInt(), size);
    }
}

// A demo made on 1 December and opened on the 13th shows the 13th's work.
void TestSchema::demoFollowsTheCalendar()
{
    SW_ENGINE_DB(t);
    DemoResult result;
    QString error;
    QVERIFY2(loadDemoData(t.db(), {}, QDate(2026, 12, 1), QStringLiteral("BAR-PC1"), &result, &error),
             qPrintable(error));
    // Taken before the refresh, as the number of rows that must turn up on the new day.
    const int calls = t.count(QStringLiteral("StoredWineCallFromRoom"), QStringLiteral("SWCFR_SysDate = :d"),
                              {{"d", "2026-12-01"}});
    const int tmps
        = t.count(QStringLiteral("StoredWine_Tmp"), QStringLiteral("SW_StoreDate = :d"), {{"d", "2026-12-01"}});
    // Two zeros would compare equal further down and prove nothing, so the demo must have rows on
    // its first day.
    QVERIFY(calls > 0 && tmps > 0);
    // The first ten characters are the date, yyyy-MM-dd, whether or not a time follows.
    const QString lastEnd = t.db().scalar(QStringLiteral("SELECT MAX(SW_EndDate) FROM StoredWine")).toString().left(10);
    int days = 0;
    QVERIFY2(refreshDemoData(t.db(), QDate(2026, 12, 13), &days, &error), qPrintable(error));
    // From the 1st to the 13th is 12 days, and every date checked below must have moved by that
    // much.
    QCOMPARE(days, 12);
    QCOMPARE(
        t.count(QStringLiteral("StoredWineCallFromRoom"), QStringLiteral("SWCFR_SysDate = :d"), {{"d", "2026-12-13"}}),
        calls);
    QCOMPARE(t.count(QStringLiteral("StoredWine_Tmp"), QStringLiteral("SW_StoreDate = :d"), {{"d", "2026-12-13"}}),
             tmps);
    QCOMPARE(t.count(QStringLiteral("Master"), QStringLiteral("MT_Date = :d"), {{"d", "2026-12-13"}}), 5);
    // The latest end date moves by the same step as the rest: 2027-03-01 would become 2027-03-13.
    // Time left on a wine is thus the same as on the day of loading.
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT MAX(SW_EndDate) FROM StoredWine")).toString().left(10),
             QDate::fromString(lastEnd, Qt::ISODate).addDays(12).toString(Qt::ISODate));
    // Date-times move whole and still read back as date-times.
    QSqlQuery q = t.db().newQuery();
    // No order is given, so whichever call comes first is checked: every call in the demo is
    // expected at the same time of day.
    QVERIFY(q.exec(QStringLiteral("SELECT SWCFR_CallTime FROM StoredWineCallFromRoom")));
    QVERIFY(q.next());
    QDateTime call = q.value(0).toDateTime();
    // A driver may hand the value over as text that QVariant does not convert; it is then parsed
    // as an ISO date-time, with or without milliseconds.
    if (!call.isValid())
        call = QDateTime::fromString(q.value(0).toString(), Qt::ISODateWithMs);
    QCOMPARE(call, QDateTime(QDate(2026, 12, 13), QTime(21, 30)));
    // A second refresh on the same day has nothing to move and must overwrite the 12 left in days
    // with 0.
    QVERIFY(refreshDemoData(t.db(), QDate(2026, 12, 13), &days, &error));
    QCOMPARE(days, 0);
}

// Builds a main() with QCoreApplication, so no display is needed. The moc file is included after
// it because a class with Q_OBJECT declared in a .cpp needs its generated code in the same unit.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
