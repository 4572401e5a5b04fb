/*
 * Checks the SQL meant for SQL Server in two ways: a Node.js parser run as a child process judges
 * the syntax, and regular expressions look for text the parser accepts or cannot judge. The
 * statements come from the schema and dialect functions, from two guides under docs, and from JSON
 * lines that other test programs recorded. All of them end in parse(), which needs the checker
 * folder and the node path that initTestCase() finds first. The catalogue test applies the text
 * rules before it starts the parser. The data-driven tests feed the same rule functions short
 * statements whose verdict is known.
 */
#include "db/Dialect.h"
#include "db/Schema.h"
#include "db/SqlServerUpgrade.h"
#include "db/TextSearch.h"

#include <QDir>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace sw;

// No SQL Server runs here; its statements are at least parsed as T-SQL
// (node-sql-parser, installed by the test command into tests/tsql).
class TestTsql : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before the other slots; a slot named with _data supplies the rows for the
    // slot of the same name without it.
    void initTestCase();
    void schemaAndFragmentsParse();
    void everyStatementOfTheSuiteParses();
    void theChainGuideParses();
    void collationAndDateRules_data();
    void collationAndDateRules();
    void dateParameterRule_data();
    void dateParameterRule();
    void foreignTextIsFound_data();
    void foreignTextIsFound();

private:
    // Runs the checker on the statements; the checker's report, or why it
    // could not run.
    bool parse(const QStringList &statements, QString *report);

    // Folder of check.mjs and its node_modules, set in initTestCase() and used by parse().
    QDir m_checker;
    // Full path of the node program; empty when it is not on the PATH, and then no test of this
    // class runs.
    QString m_node;
};

namespace {

// Only the exact lower-case text "true" counts. In CI, conditions that would skip a test elsewhere
// make it fail.
bool ci()
{
    return qEnvironmentVariable("CI") == QLatin1String("true");
}

// What only SQLite or PostgreSQL understands. The parser would take some of
// these for T-SQL (|| as OR, :: as a scope), so they are refused by name.
const QList<QPair<QString, QRegularExpression>> &foreignText()
{
    // Built once, on the first call. The patterns run on text whose quoted values foreignIn() has
    // already emptied, so they may look for a quote but not for what stands inside it. Word
    // boundaries keep T-SQL names out: GETDATE( does not match the date( rule, because no boundary
    // lies between GET and DATE, and DATEADD( does not either, because no parenthesis follows
    // DATE.
    static const QList<QPair<QString, QRegularExpression>> list = {
        {QStringLiteral("LIMIT"), QRegularExpression(QStringLiteral("\\bLIMIT\\s+\\d"))},
        {QStringLiteral("|| concatenation"), QRegularExpression(QStringLiteral("\\|\\|"))},
        {QStringLiteral(":: cast"), QRegularExpression(QStringLiteral("::"))},
        {QStringLiteral("strftime/date()"),
         QRegularExpression(QStringLiteral("\\b(strftime|julianday)\\s*\\(|\\bdate\\s*\\("),
                            QRegularExpression::CaseInsensitiveOption)},
        {QStringLiteral("GLOB"),
         QRegularExpression(QStringLiteral("\\bGLOB\\b"), QRegularExpression::CaseInsensitiveOption)},
        {QStringLiteral("RETURNING"),
         QRegularExpression(QStringLiteral("\\bRETURNING\\b"), QRegularExpression::CaseInsensitiveOption)},
        {QStringLiteral("ON CONFLICT"),
         QRegularExpression(QStringLiteral("\\bON\\s+CONFLICT\\b"), QRegularExpression::CaseInsensitiveOption)},
        {QStringLiteral("FOR UPDATE"),
         QRegularExpression(QStringLiteral("\\bFOR\\s+UPDATE\\b"), QRegularExpression::CaseInsensitiveOption)},
        {QStringLiteral("INTERVAL"),
         QRegularExpression(QStringLiteral("\\bINTERVAL\\s+'"), QRegularExpression::CaseInsensitiveOption)},
        {QStringLiteral("ILIKE"),
         QRegularExpression(QStringLiteral("\\bILIKE\\b"), QRegularExpression::CaseInsensitiveOption)},
        {QStringLiteral("substr()"),
         QRegularExpression(QStringLiteral("\\bsubstr\\s*\\("), QRegularExpression::CaseInsensitiveOption)},
        {QStringLiteral("engine functions"),
         QRegularExpression(QStringLiteral("\\b(last_insert_rowid|lastval|now|ifnull|group_concat|string_agg)\\s*\\(|"
                                           "\\bLOCALTIMESTAMP\\b"),
                            QRegularExpression::CaseInsensitiveOption)},
        {QStringLiteral("PRAGMA / catalogues"),
         QRegularExpression(QStringLiteral("\\bPRAGMA\\b|\\bsqlite_\\w+|\\bpg_\\w+|\\binformation_schema\\b"),
                            QRegularExpression::CaseInsensitiveOption)},
        {QStringLiteral("@@IDENTITY"), QRegularExpression(QStringLiteral("@@IDENTITY"))},
    };
    return list;
}

// A literal SQL Server reads in the database's default collation: Chinese
// text turns into "??" unless it is written N'…'.
QString wideLiteralIn(const QString &tsql)
{
    // Group 1 is the N prefix or empty, group 2 the content, where a doubled quote counts as part
    // of the value. Matching whole literals from left to right keeps a closing quote from being
    // taken for an opening one.
    static const QRegularExpression literal(QStringLiteral("(N?)'((?:[^']|'')*)'"));
    for (auto it = literal.globalMatch(tsql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString text = m.captured(2);
        // Any character above 0x7F counts, not just Chinese ones. '已取' is returned with its
        // quotes; N'已取' has "N" in group 1 and passes, and so does a plain 'S'.
        if (m.captured(1).isEmpty()
            && std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > 0x7F; }))
            return m.captured();
    }
    // An empty string means that nothing was found; the other rule functions here answer the same
    // way.
    return {};
}

// A date written as 'yyyy-MM-dd' and compared with a DATETIME column: a
// login whose language orders day before month reads it otherwise.
QString ambiguousDateIn(const QString &tsql, const QStringList &dateColumns)
{
    // The pattern is built from the columns of the first call and kept, so every caller must pass
    // the same list. Both callers pass sqlServerDateColumns().
    static QRegularExpression rule;
    if (rule.pattern().isEmpty()) {
        const QString columns = dateColumns.join(u'|');
        // The dashes are what makes a literal ambiguous, and a time may follow the day:
        // '2026-12-13 08:00' matches, '20261213' does not.
        const QString date = QStringLiteral("N?'\\d{4}-\\d{2}-\\d{2}[^']*'");
        // Three forms are caught: column before literal, literal before column, and BETWEEN with
        // the literal as lower bound. Only the reversed form has to allow for an alias such as SW.
        // explicitly; in the others the word boundary after the dot is enough.
        rule = QRegularExpression(
            QStringLiteral("\\b(?:%1)\\s*(?:=|<>|<=|>=|<|>)\\s*%2|%2\\s*(?:=|<>|<=|>=|<|>)\\s*(?:\\w+\\.)?(?:%1)\\b|"
                           "\\b(?:%1)\\s+BETWEEN\\s+%2")
                .arg(columns, date),
            QRegularExpression::CaseInsensitiveOption);
    }
    const QRegularExpressionMatch m = rule.match(tsql);
    return m.hasMatch() ? m.captured() : QString();
}

// A value bound as 'yyyy-MM-dd' text that meets a DATETIME column without
// the dialect's typed form: compared with it, or written into it.
QString ambiguousDateParamIn(const QString &tsql, const QStringList &dateTexts, const QStringList &dateColumns)
{
    // Unlike the rule for literals, this pattern depends on the parameter names of each statement,
    // so it is built anew on every call.
    const QString columns = dateColumns.join(u'|');
    for (const QString &name : dateTexts) {
        // The word boundary ends the name, so that looking for :day does not find :days.
        const QString p = QStringLiteral(":%1\\b").arg(name);
        // The marker must stand directly beside the operator. In SW_StoreDate=CAST(:day AS date)
        // the text CAST( comes between them, so the typed form passes. The last alternative finds
        // the upper bound of a BETWEEN whose lower bound is one word without spaces, as in BETWEEN
        // :from AND :day.
        const QRegularExpression compared(
            QStringLiteral("\\b(?:%1)\\s*(?:=|<>|<=|>=|<|>)\\s*%2|%2\\s*(?:=|<>|<=|>=|<|>)\\s*(?:\\w+\\.)?(?:%1)\\b|"
                           "\\b(?:%1)\\s+BETWEEN\\s+%2|\\b(?:%1)\\s+BETWEEN\\s+\\S+\\s+AND\\s+%2")
                .arg(columns, p),
            QRegularExpression::CaseInsensitiveOption);
        if (const auto m = compared.match(tsql); m.hasMatch())
            return m.captured();
        // INSERT INTO t (a, b) VALUES (:a, :b): the value's column.
        static const QRegularExpression insert(QStringLiteral("INSERT INTO \\w+ \\(([^)]*)\\) VALUES \\(([^)]*)\\)"),
                                               QRegularExpression::CaseInsensitiveOption);
        // An INSERT has no operator between column and value, so the two are paired by their
        // position in the lists.
        if (const auto m = insert.match(tsql); m.hasMatch()) {
            const QStringList cols = m.captured(1).split(u',');
            const QStringList values = m.captured(2).split(u',');
            // For (SW_No,SW_StoreDate) VALUES (:SW_No,:SW_StoreDate) index 1 pairs the date column
            // with its marker, and the result reads "SW_StoreDate = :SW_StoreDate". The value has
            // to be the bare marker; one wrapped in a cast is not equal to it. Checking both sizes
            // keeps the index inside the shorter list.
            for (qsizetype i = 0; i < cols.size() && i < values.size(); ++i)
                if (values[i].trimmed() == u':' + name && dateColumns.contains(cols[i].trimmed(), Qt::CaseInsensitive))
                    return cols[i].trimmed() + QStringLiteral(" = :") + name;
        }
    }
    return {};
}

// The DATETIME columns of the SQL Server tables.
QStringList sqlServerDateColumns()
{
    // Read from the schema text, so a new DATETIME column comes under the date rules without a
    // change here. The pattern expects one column per indented line, and its word boundary leaves
    // a type such as DATETIME2 out.
    QStringList columns;
    static const QRegularExpression column(QStringLiteral("^\\s+(\\w+) DATETIME\\b"),
                                           QRegularExpression::MultilineOption);
    for (const QString &s : schemaStatements(Engine::SqlServer))
        for (auto it = column.globalMatch(s); it.hasNext();)
            columns << it.next().captured(1);
    // The rules compare column names without their tables, so a name used by several tables is
    // needed once.
    columns.removeDuplicates();
    return columns;
}

QString foreignIn(const QString &tsql)
{
    // Only the statement's own text: quoted values may hold anything.
    static const QRegularExpression quoted(QStringLiteral("'(?:[^']|'')*'"));
    // The quotes stay and only their content goes, because the INTERVAL rule needs the quote:
    // INTERVAL '1 day' becomes INTERVAL '' and is still found, while b='LIMIT 1 || x' becomes b=''
    // and passes.
    const QString code = QString(tsql).replace(quoted, QStringLiteral("''"));
    // Returns the name of the first rule that matches; a statement that breaks several is reported
    // under one of them.
    for (const auto &[name, re] : foreignText())
        if (re.match(code).hasMatch())
            return name;
    return {};
}

} // namespace

void TestTsql::initTestCase()
{
    // STOREWINE_SOURCE_DIR must name the root of the source tree; the guides under docs are found
    // through it too.
    m_checker = QDir(QDir(qEnvironmentVariable("STOREWINE_SOURCE_DIR")).filePath(QStringLiteral("tests/tsql")));
    m_node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (m_node.isEmpty() || !m_checker.exists(QStringLiteral("node_modules/node-sql-parser"))) {
        // A CI run that checks nothing must not pass.
        if (ci())
            QFAIL("node-sql-parser is not installed (npm ci --prefix tests/tsql)");
        // A skip in initTestCase() skips the whole class, including the rule tests that do not
        // need the parser.
        QSKIP("node-sql-parser is not installed (npm ci --prefix tests/tsql)");
    }
}

bool TestTsql::parse(const QStringList &statements, QString *report)
{
    // The pattern for named values turns :day into @day but leaves other colons alone. A colon
    // after a word character or another colon is not a marker, so neither 12:30 nor a::int is
    // changed.
    QString text;
    // Named values become T-SQL variables, as the ODBC driver's positional
    // markers stand for them.
    static const QRegularExpression named(QStringLiteral("(?<![:\\w]):(\\w+)"));
    // The loop takes copies because replace() changes the string in place. A line holding only GO
    // closes each statement.
    for (QString s : statements)
        text += s.replace(named, QStringLiteral("@\\1")) + QStringLiteral("\nGO\n");
    // The folder and the file in it are deleted when this function returns. The process object is
    // declared later and so destroyed earlier, which ends a checker still running before its input
    // goes away.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("statements.sql")));
    if (!file.open(QIODevice::WriteOnly)) {
        *report = file.errorString();
        return false;
    }
    file.write(text.toUtf8());
    // Closing writes out what is still buffered; the checker opens the file by its name and must
    // find all of it.
    file.close();
    QProcess p;
    // Error output joins the normal output, so a failure of node itself, such as a module it
    // cannot load, shows in the report.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(m_node, {m_checker.filePath(QStringLiteral("check.mjs")), file.fileName()});
    // Waits up to five minutes. The call also returns false when the process could not be started.
    if (!p.waitForFinished(300000)) {
        *report = QStringLiteral("the checker did not finish");
        return false;
    }
    *report = QString::fromUtf8(p.readAll());
    // The exit code alone is not enough: the summary must be there as well, so a checker that ends
    // early with code 0 does not pass. "120 checked, 0 failed" is accepted, "120 checked, 10
    // failed" is not, because the zero has to follow the comma and space.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0
        && report->contains(QStringLiteral(" checked, 0 failed"));
}

void TestTsql::schemaAndFragmentsParse()
{
    // The dialect only builds text here; no connection is opened.
    const auto d = Dialect::create(Engine::SqlServer);
    QStringList statements = schemaStatements(Engine::SqlServer) + sqlServerUpgradeStatements();
    // Fragments such as a lock hint or a date expression are no statements by themselves, so each
    // is set into a small query at the place where it belongs. The hints of rowLock() and noLock()
    // go between the table name and WHERE.
    statements << d->serverNowQuery() << d->nextSerialQuery() << d->nextDailyQuery()
               << d->insertWithKey(QStringLiteral("INSERT INTO StoreWineType (SWT_Name) VALUES (:n)"),
                                   QStringLiteral("SWT_ID"))
               << d->firstRows(QStringLiteral("SELECT SW_No FROM StoredWine ORDER BY SW_ID DESC"), 1)
               << QStringLiteral("SELECT SW_No FROM StoredWine") + d->rowLock() + QStringLiteral(" WHERE SW_ID=:id")
               << QStringLiteral("SELECT SWCFR_ID FROM StoredWineCallFromRoom") + d->noLock()
            + QStringLiteral(" WHERE SWCFR_SysDate=:day")
               << QStringLiteral("SELECT SW_No FROM StoredWine WHERE ")
            + d->addDays(QStringLiteral("SW_StoreDate"), QStringLiteral(":days")) + QStringLiteral(" = ")
            + d->dateParam(QStringLiteral(":d"))
               << QStringLiteral("SELECT ") + d->leftChars(QStringLiteral("BM_No"), 2)
            + QStringLiteral(" FROM RS_BuMen")
               << QStringLiteral("SELECT SW_ID FROM StoredWine WHERE ")
            + d->startsWith(QStringLiteral("SW_No"), QStringLiteral(":no"));
    // The guide's lines that drop the indexes an earlier version made.
    QFile guide(QDir(qEnvironmentVariable("STOREWINE_SOURCE_DIR")).filePath(QStringLiteral("docs/sqlserver.md")));
    // Text mode turns CRLF line ends into LF, so the lines compare the same on every platform.
    QVERIFY(guide.open(QIODevice::ReadOnly | QIODevice::Text));
    int drops = 0;
    for (const QString &line : QString::fromUtf8(guide.readAll()).split(QLatin1Char('\n')))
        if (line.trimmed().startsWith(QLatin1String("IF EXISTS (SELECT 1 FROM sys.indexes"))) {
            // The last character of the line is cut off, so the guide's lines must end in one
            // character that is not part of the statement.
            statements << line.trimmed().chopped(1);
            ++drops;
        }
    // If the guide's wording changes and no line is recognised, the test fails instead of passing
    // without having checked them.
    QVERIFY(drops > 0);
    QString report;
    QVERIFY2(parse(statements, &report), qPrintable(report));
}

// What docs/chain.md says a chain on SQL Server would run: its tsql blocks,
// statements apart at "GO".
void TestTsql::theChainGuideParses()
{
    QFile guide(QDir(qEnvironmentVariable("STOREWINE_SOURCE_DIR")).filePath(QStringLiteral("docs/chain.md")));
    QVERIFY(guide.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList statements;
    // True between an opening fence and its closing one. GO ends a statement but not the block:
    // the lines "SELECT 1", GO, "SELECT 2" and the closing fence give two statements.
    bool inBlock = false;
    QString current;
    for (const QString &line : QString::fromUtf8(guide.readAll()).split(QLatin1Char('\n'))) {
        // The opening fence is tested first, because it also begins with the three backticks that
        // close a block.
        if (line.startsWith(QLatin1String("```tsql"))) {
            inBlock = true;
        } else if (inBlock && (line == QLatin1String("GO") || line.startsWith(QLatin1String("```")))) {
            // A GO directly before the closing fence leaves nothing collected, and no empty
            // statement is added for it.
            if (!current.trimmed().isEmpty())
                statements << current.trimmed();
            current.clear();
            inBlock = line == QLatin1String("GO");
        } else if (inBlock) {
            current += line + QLatin1Char('\n');
        }
    }
    // A lower limit against blocks that are no longer recognised, for example after a fence was
    // renamed; further statements may be added freely.
    QVERIFY(statements.size() >= 14);
    QString report;
    QVERIFY2(parse(statements, &report), qPrintable(report));
}

// Every statement the test programs sent, on SQLite and on PostgreSQL, as SQL
// Server receives it. The programs record them when STOREWINE_SQL_CATALOGUE
// names a folder; the test command runs this program after all the others.
void TestTsql::everyStatementOfTheSuiteParses()
{
    // Without the variable the folder is empty, and a QDir of an empty path means the current
    // folder. The file list is therefore left empty in that case, so that stray files there are
    // not read.
    const QString folder = qEnvironmentVariable("STOREWINE_SQL_CATALOGUE");
    const QDir dir(folder);
    const QStringList files
        = folder.isEmpty() ? QStringList() : dir.entryList({QStringLiteral("*.jsonl")}, QDir::Files, QDir::Name);
    // Which programs use the database and must have sent statements.
    const QStringList expected
        = qEnvironmentVariable("STOREWINE_DB_TEST_PROGRAMS").split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Both sets are filled from every record, schema statements included, so a program counts as
    // present even if it sent nothing else.
    QSet<QString> programs, engines;
    QMap<QString, QStringList> byServerText; // T-SQL → programs that sent it
    QMap<QString, QStringList> dateTextsOf; // T-SQL → values bound as date text
    // Compared by exact text with what was sent, so these must be the very strings the schema
    // functions return.
    QSet<QString> schema;
    for (Engine e : {Engine::Sqlite, Engine::Postgres})
        for (const QString &s : schemaStatements(e) + textIndexStatements(e))
            schema.insert(s);
    int statements = 0;
    for (const QString &name : files) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        while (!f.atEnd()) {
            // Each line of a file is one JSON object with the keys app, engine, sql, tsql and
            // dates.
            const QJsonObject o = QJsonDocument::fromJson(f.readLine()).object();
            const QString app = o.value(QStringLiteral("app")).toString();
            programs.insert(app);
            engines.insert(o.value(QStringLiteral("engine")).toString());
            ++statements;
            // The tables themselves come from each engine's own schema,
            // whose SQL Server form is parsed by the test above.
            if (schema.contains(o.value(QStringLiteral("sql")).toString()))
                continue;
            const QString tsql = o.value(QStringLiteral("tsql")).toString();
            // The names bound as date text are gathered over all recordings of a statement. One
            // program that binds :day as text is enough for the rule to look at it.
            for (const QJsonValue &v : o.value(QStringLiteral("dates")).toArray())
                if (!dateTextsOf[tsql].contains(v.toString()))
                    dateTextsOf[tsql] << v.toString();
            // Keyed by the T-SQL text, so the same statement from both engines or from several
            // programs is checked once and reported with all its senders.
            QStringList &senders = byServerText[tsql];
            if (!senders.contains(app))
                senders << app;
        }
    }
    QStringList missing;
    for (const QString &p : expected)
        if (!programs.contains(p))
            missing << p;
    // Outside CI an incomplete catalogue, as after running this program alone, skips the test. In
    // CI the code goes on to the checks below, which fail and say what is lacking.
    const bool complete = missing.isEmpty() && engines.contains(QStringLiteral("postgres"));
    if (!complete && !ci())
        QSKIP(qPrintable(QStringLiteral("the catalogue holds statements of %1 programs (%2 missing; engines: %3); "
                                        "run the whole suite with scripts/test")
                             .arg(programs.size())
                             .arg(missing.join(QLatin1Char(' ')),
                                  QStringList(engines.cbegin(), engines.cend()).join(QLatin1Char(' ')))));
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("no statements from: ") + missing.join(QLatin1Char(' '))));
    QVERIFY2(engines.contains(QStringLiteral("sqlite")) && engines.contains(QStringLiteral("postgres")),
             "the catalogue lacks an engine");

    // Findings are collected over all statements before the check, so one run shows every
    // statement to correct together with the programs that sent it.
    QStringList foreign;
    for (auto it = byServerText.cbegin(); it != byServerText.cend(); ++it) {
        const QString what = foreignIn(it.key());
        if (!what.isEmpty())
            foreign << QStringLiteral("%1 (%2): %3").arg(what, it.value().join(QLatin1Char(',')), it.key());
    }
    QVERIFY2(
        foreign.isEmpty(),
        qPrintable(QStringLiteral("engine text in statements for SQL Server:\n") + foreign.join(QLatin1Char('\n'))));
    const QStringList dateColumns = sqlServerDateColumns();
    QStringList unsafe;
    for (auto it = byServerText.cbegin(); it != byServerText.cend(); ++it) {
        if (const QString wide = wideLiteralIn(it.key()); !wide.isEmpty())
            unsafe
                << QStringLiteral("Chinese literal without N: %1 (%2): %3").arg(wide, it.value().join(u','), it.key());
        if (const QString date = ambiguousDateIn(it.key(), dateColumns); !date.isEmpty())
            unsafe << QStringLiteral("date literal read by the login's language: %1 (%2): %3")
                          .arg(date, it.value().join(u','), it.key());
        // value() gives an empty list for a statement with no date text, and the rule then finds
        // nothing.
        if (const QString date = ambiguousDateParamIn(it.key(), dateTextsOf.value(it.key()), dateColumns);
            !date.isEmpty())
            unsafe << QStringLiteral("date text bound against a DATETIME column: %1 (%2): %3")
                          .arg(date, it.value().join(u','), it.key());
    }
    QVERIFY2(unsafe.isEmpty(), qPrintable(unsafe.join(u'\n')));
    // A value spliced into the text instead of bound shows as one statement
    // sent with different quoted values. (Numbers differ legitimately: a
    // page size, a flag of another code path.)
    static const QRegularExpression quoted(QStringLiteral("N?'(?:[^']|'')*'"));
    // Statements grouped by their text with every quoted value replaced. WHERE a='x' and WHERE
    // a='y' both become WHERE a='?' and land in one group, which gives the splicing away.
    QMap<QString, QStringList> shapes;
    for (auto it = byServerText.cbegin(); it != byServerText.cend(); ++it)
        shapes[QString(it.key()).replace(quoted, QStringLiteral("'?'"))] << it.key();
    QStringList spliced;
    for (auto it = shapes.cbegin(); it != shapes.cend(); ++it)
        if (it.value().size() > 1) {
            QSet<QString> literals;
            for (const QString &text : it.value()) {
                QStringList values;
                for (auto m = quoted.globalMatch(text); m.hasNext();)
                    values << m.next().captured();
                // The literals of one statement are joined with a control character, which keeps
                // neighbouring values apart when the lists are compared.
                literals.insert(values.join(QChar(0x1f)));
            }
            if (literals.size() > 1)
                spliced << QStringLiteral("(%1): %2")
                               .arg(byServerText.value(it.value().first()).join(QLatin1Char(',')),
                                    it.value().join(QStringLiteral("\n    ")));
        }
    QVERIFY2(spliced.isEmpty(),
             qPrintable(QStringLiteral("values spliced into statements:\n") + spliced.join(QLatin1Char('\n'))));

    QString report;
    const bool parsed = parse(byServerText.keys(), &report);
    // The counts and the report are printed before the check, so a failed run shows them too.
    qInfo("%d statements recorded by %d programs, %d distinct as T-SQL", statements, int(programs.size()),
          int(byServerText.size()));
    qInfo("%s", qPrintable(report.trimmed()));
    QVERIFY2(parsed, qPrintable(report));
}

// The refusal by name catches what the parser would let through.
void TestTsql::foreignTextIsFound_data()
{
    // The rows reach foreignTextIsFound() through these two columns; "foreign" tells whether any
    // rule has to match.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("foreign");
    QTest::newRow("limit") << "SELECT SW_No FROM StoredWine LIMIT 1" << true;
    QTest::newRow("concatenation") << "SELECT SW_No || 'x' FROM StoredWine" << true;
    QTest::newRow("pg cast") << "SELECT SW_No::int FROM StoredWine" << true;
    QTest::newRow("sqlite date") << "SELECT date(SW_StoreDate, '1 days') FROM StoredWine" << true;
    QTest::newRow("returning") << "INSERT INTO t (a) VALUES (1) RETURNING k" << true;
    QTest::newRow("row lock suffix") << "SELECT a FROM t WHERE k=1 FOR UPDATE" << true;
    // These last two rows guard against false alarms: engine words inside a quoted value, and
    // T-SQL date functions whose names resemble the date( rule.
    QTest::newRow("in a quoted value") << "SELECT a FROM t WHERE b='LIMIT 1 || x'" << false;
    QTest::newRow("t-sql") << "SELECT TOP 1 a FROM t WITH (NOLOCK) WHERE DATEADD(day, 1, d) > GETDATE()" << false;
}

void TestTsql::collationAndDateRules_data()
{
    QTest::addColumn<QString>("tsql");
    QTest::addColumn<bool>("unsafe");
    QTest::newRow("Chinese literal") << "SELECT CASE WHEN a=1 THEN '已取' END FROM t" << true;
    QTest::newRow("national literal") << "SELECT CASE WHEN a=1 THEN N'已取' END FROM t" << false;
    QTest::newRow("ASCII literal") << "SELECT a FROM t WHERE b='S'" << false;
    QTest::newRow("date literal on a DATETIME column")
        << "SELECT a FROM StoredWine WHERE SW_EndDate>='2026-12-13'" << true;
    // Covers the alternative with the literal first and an alias before the column.
    QTest::newRow("reversed") << "SELECT a FROM StoredWine SW WHERE '2026-12-13' <= SW.SW_EndDate" << true;
    QTest::newRow("unambiguous form") << "SELECT a FROM StoredWine WHERE SW_EndDate>='20261213'" << false;
    // The same literal passes here because the rule applies to DATETIME columns of the schema
    // alone, and MT_Date must not be one.
    QTest::newRow("date text column") << "SELECT a FROM Master WHERE MT_Date='2026-12-13'" << false;
}

void TestTsql::dateParameterRule_data()
{
    QTest::addColumn<QString>("tsql");
    QTest::addColumn<bool>("unsafe");
    QTest::newRow("compared") << "SELECT a FROM StoredWine WHERE SW_StoreDate=:day" << true;
    QTest::newRow("compared, reversed") << "SELECT a FROM StoredWine SW WHERE :day <= SW.SW_EndDate" << true;
    // Only :day is listed as date text, not :from, so this row is found through the upper bound of
    // the BETWEEN.
    QTest::newRow("between") << "SELECT a FROM StoredWine WHERE SW_StoreDate BETWEEN :from AND :day" << true;
    QTest::newRow("written") << "INSERT INTO StoredWine (SW_No,SW_StoreDate) VALUES (:SW_No,:SW_StoreDate)" << true;
    QTest::newRow("typed") << "SELECT a FROM StoredWine WHERE SW_StoreDate=CAST(:day AS date)" << false;
    QTest::newRow("a text column") << "SELECT a FROM AutoSerialNo_BillNo WHERE ASN_SysDate=:day" << false;
}

void TestTsql::dateParameterRule()
{
    QFETCH(QString, tsql);
    QFETCH(bool, unsafe);
    // Names taken as bound date text for every row. A new row whose marker is not listed here
    // would never be found unsafe.
    const QStringList dates{QStringLiteral("day"), QStringLiteral("SW_StoreDate")};
    QCOMPARE(!ambiguousDateParamIn(tsql, dates, sqlServerDateColumns()).isEmpty(), unsafe);
}

// The rules the catalogue check applies, on statements written for them.
void TestTsql::collationAndDateRules()
{
    QFETCH(QString, tsql);
    QFETCH(bool, unsafe);
    // Each row is also put through the dialect's statementText(), including the one with a Chinese
    // literal that the raw check reports.
    const auto d = Dialect::create(Engine::SqlServer);
    QCOMPARE(!wideLiteralIn(tsql).isEmpty() || !ambiguousDateIn(tsql, sqlServerDateColumns()).isEmpty(), unsafe);
    // What the desk sends SQL Server never holds a Chinese literal without N.
    QVERIFY(wideLiteralIn(d->statementText(tsql)).isEmpty());
}

void TestTsql::foreignTextIsFound()
{
    QFETCH(QString, sql);
    QFETCH(bool, foreign);
    // Compares only whether some rule matched, not which one.
    QCOMPARE(!foreignIn(sql).isEmpty(), foreign);
}

// The guiless main creates a core application, which is enough for QProcess and needs no display.
// The moc output is included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestTsql)
#include "tst_tsql.moc"
