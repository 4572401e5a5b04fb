/*
 * Turns the schema file of an engine into single statements, which are either run to create the
 * venue tables or parsed into table and index definitions. Creation runs in one transaction: the
 * file's statements, then the text indexes, stock ledger and held lines, then the version row. The
 * remaining functions question an existing database: whether its tables answer, whether a SQLite
 * file is whole, and which version it records, with the operator's message for a version that
 * differs.
 */
#include "db/Schema.h"

#include "db/Db.h"
#include "db/HeldLines.h"
#include "db/StockLedger.h"
#include "db/TextSearch.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

// The schema files live in a static library; their resource must be
// registered by hand before the first read.
static void initSchemaResource()
{
    // The macro declares an external function and so cannot be used inside a namespace, which is
    // why this stands before sw opens.
    Q_INIT_RESOURCE(schema);
}

namespace sw {

QStringList schemaStatements(Engine engine)
{
    static const bool registered = (initSchemaResource(), true);
    Q_UNUSED(registered);
    QFile f(QStringLiteral(":/schema/%1.sql").arg(engineName(engine)));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    // Comments go before the split, so a semicolon in one cannot cut a statement in two. Neither
    // step knows about quotes: the schema files must not hold "--" or a semicolon inside a string
    // literal.
    text.remove(QRegularExpression(QStringLiteral("--[^\n]*")));
    QStringList statements;
    for (const QString &part : text.split(QLatin1Char(';'))) {
        const QString s = part.trimmed();
        if (!s.isEmpty())
            statements << s;
    }
    return statements;
}

bool applySchema(Db &db, QString *error)
{
    const QStringList statements = schemaStatements(db.settings().engine);
    if (statements.isEmpty()) {
        *error = QStringLiteral("没有这种数据库的建表语句");
        return false;
    }
    Db::Transaction tx(db);
    if (!tx.begun(error))
        return false;
    for (const QString &sql : statements) {
        QSqlError e;
        if (!db.exec(sql, {}, &e)) {
            *error = e.text() + QStringLiteral("\nwhile running:\n") + sql;
            return false;
        }
    }
    // These build on the tables just created (the held lines put triggers on StoredWine), so they
    // follow the loop. The first failure skips the rest, and returning before commit leaves the
    // version unrecorded too.
    if (!createTextIndexes(db, error) || !createStockLedger(db, error) || !createHeldLines(db, error)
        || !writeSchemaVersion(db, error))
        return false;
    return tx.commit(error);
}

bool schemaPresent(Db &db)
{
    QSqlError e;
    // COUNT gives 0 on an empty table, still a valid value, so a venue without lines counts as
    // present.
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM StoredWine"), {}, &e).isValid();
}

QString sqliteFileDamage(Db &db)
{
    if (db.settings().engine != Engine::Sqlite)
        return {};
    // Run beside Db: the answer is the file's, not a statement's failure.
    QSqlQuery q(db.handle());
    // The 5 caps how many problems are listed. A check that cannot even run is reported as damage
    // as well.
    if (!q.exec(QStringLiteral("PRAGMA quick_check(5)")))
        return q.lastError().text().trimmed();
    QStringList said;
    while (q.next())
        said << q.value(0).toString().trimmed();
    // A whole file answers with exactly one row, "ok"; anything else is a list of problems.
    if (said == QStringList{QStringLiteral("ok")})
        return {};
    return said.isEmpty() ? QStringLiteral("integrity check gave no answer") : said.join(QStringLiteral("; "));
}

namespace {

// Asked of the engine's catalogue beside Db's statements: the question is
// each engine's own.
bool versionTableExists(Db &db, bool *exists, QString *error)
{
    QSqlQuery q(db.handle());
    switch (db.settings().engine) {
    case Engine::Sqlite:
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND "
                                 "lower(name)='storewineschemaversion'"));
        break;
    case Engine::Postgres:
        // Unquoted names are stored in lower case here, hence lower(). A table of this name in
        // another schema does not count.
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE "
                                 "table_schema=current_schema() AND lower(table_name)='storewineschemaversion'"));
        break;
    case Engine::SqlServer:
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM sys.tables WHERE name=N'StoreWineSchemaVersion'"));
        break;
    }
    if (!q.exec() || !q.next()) {
        *error = q.lastError().text();
        return false;
    }
    *exists = q.value(0).toInt() > 0;
    return true;
}

} // namespace

int schemaVersion(Db &db, QString *error)
{
    bool exists = false;
    // Asked first, so that a missing table gives 0 while a failed read gives -1.
    if (!versionTableExists(db, &exists, error))
        return -1;
    if (!exists)
        return 0;
    QSqlError e;
    const QVariant v = db.scalar(QStringLiteral("SELECT MAX(SV_Version) FROM StoreWineSchemaVersion"), {}, &e);
    if (e.isValid()) {
        *error = e.text();
        return -1;
    }
    // MAX over a table without rows is NULL, which counts as version 0.
    if (v.isNull())
        return 0;
    bool ok = false;
    const int version = v.toInt(&ok);
    // A version above kSchemaVersion passes here, for schemaVersionProblem to report as newer.
    if (!ok || version < 0) {
        *error = QStringLiteral("数据库的版本记录(StoreWineSchemaVersion)是“%1”,不是本程序认识的版本"
                                "(0 到 %2);这个数据库可能已被改动过,请从备份恢复后再升级")
                     .arg(v.toString())
                     .arg(kSchemaVersion);
        return -1;
    }
    return version;
}

// Deleting first keeps the table at one row. It opens no transaction of its own; in applySchema
// the caller's covers both statements.
bool writeSchemaVersion(Db &db, QString *error)
{
    QSqlError e;
    if (!db.exec(QStringLiteral("DELETE FROM StoreWineSchemaVersion"), {}, &e)
        || !db.exec(QStringLiteral("INSERT INTO StoreWineSchemaVersion (SV_Version) VALUES (:v)"),
                    {{QStringLiteral("v"), kSchemaVersion}}, &e)) {
        *error = e.text();
        return false;
    }
    return true;
}

// Deal with schemaVersion's -1 before calling this: any number below kSchemaVersion, -1 included,
// reads as an older database.
QString schemaVersionProblem(int found)
{
    if (found < kSchemaVersion)
        return QStringLiteral("场所数据库的存酒数据表是旧版本(版本%1),本程序需要版本%2。\n"
                              "请在一台电脑上运行 storewinectl upgrade-db 升级数据库,然后再启动存酒台。\n"
                              "升级只添加表、列和索引,其他电脑上的旧版存酒台在升级后仍可使用。")
            .arg(found)
            .arg(kSchemaVersion);
    if (found > kSchemaVersion)
        return QStringLiteral("场所数据库的存酒数据表(版本%1)比本程序(版本%2)新,请先更新本电脑上的存酒台程序。")
            .arg(found)
            .arg(kSchemaVersion);
    return {};
}

QStringList topLevelParts(const QString &list)
{
    QStringList parts;
    int depth = 0;
    QString current;
    for (const QChar c : list) {
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        // In "a INT, b DECIMAL(10,2), PRIMARY KEY (a,b)" the commas inside parentheses are met at
        // depth 1 and kept, so three parts come out.
        if (c == u',' && depth == 0) {
            parts << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.trimmed().isEmpty())
        parts << current.trimmed();
    return parts;
}

SchemaDefinition schemaDefinition(Engine engine)
{
    // The greedy group runs to the statement's last parenthesis, over line breaks too. A CREATE
    // TABLE written otherwise, say in lower case or with text after that parenthesis, is silently
    // left out.
    static const QRegularExpression table(QStringLiteral("^CREATE TABLE (\\w+) \\((.*)\\)$"),
                                          QRegularExpression::DotMatchesEverythingOption);
    // Not anchored at the end, so a clause after the column list is allowed; it survives only in
    // the full statement kept as create.
    static const QRegularExpression index(QStringLiteral("^CREATE (UNIQUE )?INDEX (\\w+) ON (\\w+) \\(([^)]*)\\)"));
    static const QRegularExpression constraint(QStringLiteral("^(PRIMARY KEY|UNIQUE|CONSTRAINT|FOREIGN KEY|CHECK)\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    SchemaDefinition out;
    for (const QString &s : schemaStatements(engine)) {
        if (const auto m = table.match(s); m.hasMatch()) {
            SchemaTable t{m.captured(1), s, {}};
            // Table constraints are not columns and are passed over. The name is what precedes the
            // first space: "SW_ID INTEGER NOT NULL" gives SW_ID with the whole part as its
            // definition.
            for (const QString &part : topLevelParts(m.captured(2)))
                if (!constraint.match(part).hasMatch())
                    t.columns << qMakePair(part.section(u' ', 0, 0), part);
            out.tables << t;
        } else if (const auto i = index.match(s); i.hasMatch()) {
            out.indexes << SchemaIndex{i.captured(2), i.captured(3), i.captured(4), s, !i.captured(1).isEmpty()};
        }
    }
    return out;
}

} // namespace sw
