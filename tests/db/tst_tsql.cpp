#include "db/Dialect.h"
#include "db/Schema.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace sw;

// No SQL Server runs here; its statements are at least parsed as T-SQL
// (node-sql-parser, installed by the test command into tests/tsql).
class TestTsql : public QObject
{
    Q_OBJECT

private slots:
    void statementsParse();
};

void TestTsql::statementsParse()
{
    const QDir checker(QDir(qEnvironmentVariable("STOREWINE_SOURCE_DIR")).filePath(QStringLiteral("tests/tsql")));
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty() || !checker.exists(QStringLiteral("node_modules/node-sql-parser")))
        QSKIP("node-sql-parser is not installed (npm ci --prefix tests/tsql)");

    const auto d = Dialect::create(Engine::SqlServer);
    QStringList statements = schemaStatements(Engine::SqlServer);
    // The dialect's fragments in the statements that use them; named values
    // become T-SQL variables. (The parser knows no IF, no @@IDENTITY and no
    // LIKE … ESCAPE, so those are checked by the tests of their text.)
    statements << d->serverNowQuery()
               << d->firstRows(QStringLiteral("SELECT SW_No FROM StoredWine ORDER BY SW_ID DESC"), 1)
               << QStringLiteral("SELECT SWCFR_ID FROM StoredWineCallFromRoom") + d->noLock()
            + QStringLiteral(" WHERE SWCFR_SysDate=:day")
               << QStringLiteral("SELECT SW_No FROM StoredWine WHERE ")
            + d->addDays(QStringLiteral("SW_StoreDate"), QStringLiteral(":days")) + QStringLiteral(" = ")
            + d->dateParam(QStringLiteral(":d"))
               << QStringLiteral("SELECT ") + d->leftChars(QStringLiteral("BM_No"), 2)
            + QStringLiteral(" FROM RS_BuMen");
    QString text;
    static const QRegularExpression named(QStringLiteral(":(\\w+)"));
    for (QString s : statements)
        text += s.replace(named, QStringLiteral("@\\1")) + QStringLiteral("\nGO\n");
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("statements.sql")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    file.close();

    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(node, {checker.filePath(QStringLiteral("check.mjs")), file.fileName()});
    QVERIFY(p.waitForFinished(120000));
    const QString out = QString::fromUtf8(p.readAll());
    QVERIFY2(p.exitCode() == 0, qPrintable(out));
    QVERIFY(out.contains(QStringLiteral("checked, 0 failed")));
}

QTEST_GUILESS_MAIN(TestTsql)
#include "tst_tsql.moc"
