/*
 * Compares the tables, columns and indexes a SQLite or PostgreSQL database has with those the
 * schema definition lists, and makes the missing ones. The names are read once from the engine's
 * catalogue into two sets, while columns are asked for table by table. The work then runs in a
 * fixed order in one transaction: tables and their columns, retired indexes, new indexes, text
 * indexes, ledger, held lines, and last the version number. A step that fails ends the run before
 * the commit.
 */
#include "db/Upgrade.h"

#include "db/Db.h"
#include "db/HeldLines.h"
#include "db/Schema.h"
#include "db/StockLedger.h"
#include "db/TextSearch.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace sw {
namespace {

// Indexes an earlier version made and this one replaced: an index holds no
// data of its own, so it goes.
const char *const kRetiredIndexes[]
    = {"ix_StoredWine_Exchanged",        "ix_StoredWine_OtherBar",        "ix_StoredWine_Stored_Totals",
       "ix_StoredWine_Exchanged_Totals", "ix_StoredWine_OtherBar_Totals", "ix_StoredWine_Held_SW_EndDate"};

// The engine's catalogue and its DDL are each engine's own: run beside Db's
// statements, on its connection and in its transaction.
class Catalogue
{
public:
    explicit Catalogue(Db &db)
        : m_db(db)
        , m_engine(db.settings().engine)
    {
    }

    // Fills both name sets in lower case. They are a snapshot: nothing that later steps create or
    // drop changes them, so hasTable and hasIndex keep answering for the database as it was before
    // the upgrade.
    bool read(QString *error)
    {
        QSqlQuery q(m_db.handle());
        const bool lite = m_engine == Engine::Sqlite;
        // Both queries give the kind first and the name second, so one loop reads either engine.
        // On PostgreSQL only the current schema counts: a table of the same name in another schema
        // is still missing here.
        if (!q.exec(lite ? QStringLiteral("SELECT type, name FROM sqlite_master WHERE type IN ('table','index')")
                         : QStringLiteral("SELECT 'table', table_name FROM information_schema.tables WHERE "
                                          "table_schema=current_schema() UNION ALL SELECT 'index', indexname FROM "
                                          "pg_indexes WHERE schemaname=current_schema()"))) {
            *error = q.lastError().text();
            return false;
        }
        while (q.next())
            (q.value(0).toString() == QLatin1String("table") ? m_tables : m_indexes) << q.value(1).toString().toLower();
        return true;
    }

    // PostgreSQL folds unquoted names to lower case, so StoredWine is listed there as storedwine;
    // both sides are lowered to make the two match.
    bool hasTable(const QString &name) const { return m_tables.contains(name.toLower()); }
    bool hasIndex(const QString &name) const { return m_indexes.contains(name.toLower()); }

    // Adds to *out without clearing it, so the caller passes an empty set for each table.
    bool columns(const QString &table, QSet<QString> *out, QString *error)
    {
        QSqlQuery q(m_db.handle());
        bool ok = false;
        if (m_engine == Engine::Sqlite) {
            ok = q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
        } else {
            ok = q.prepare(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE "
                                          "table_schema=current_schema() AND lower(table_name)=:t"));
            q.bindValue(QStringLiteral(":t"), table.toLower());
            ok = ok && q.exec();
        }
        if (!ok) {
            *error = q.lastError().text();
            return false;
        }
        const int at = m_engine == Engine::Sqlite ? 1 : 0;
        while (q.next())
            *out << q.value(at).toString().toLower();
        return true;
    }

    bool run(const QString &sql, QString *error)
    {
        QSqlQuery q(m_db.handle());
        if (q.exec(sql))
            return true;
        *error = q.lastError().text() + QStringLiteral("\nwhile running:\n") + sql;
        return false;
    }

    // The result only says whether the query ran; whether it gave a row is in *found.
    bool any(const QString &sql, bool *found, QString *error)
    {
        QSqlQuery q(m_db.handle());
        if (!q.exec(sql)) {
            *error = q.lastError().text();
            return false;
        }
        *found = q.next();
        return true;
    }

private:
    Db &m_db;
    Engine m_engine;
    // Empty until read() has run, and then hasTable and hasIndex are false for every name.
    QSet<QString> m_tables, m_indexes;
};

// A column as it can join a table that already has rows: the table keeps
// its own key, and a column without a default cannot refuse NULL there.
QString addedColumn(const QString &definition)
{
    // Takes out both phrases wherever they stand: "X INTEGER PRIMARY KEY AUTOINCREMENT" becomes "X
    // INTEGER".
    static const QRegularExpression key(QStringLiteral("\\s+(PRIMARY KEY|AUTOINCREMENT)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    QString out = QString(definition).remove(key);
    // "X INT NOT NULL" becomes "X INT", since the rows already there would have no value for it;
    // "X INT NOT NULL DEFAULT 0" stays whole because the default fills them.
    if (!out.contains(QLatin1String(" DEFAULT "), Qt::CaseInsensitive)
        && !out.contains(QLatin1String(" IDENTITY"), Qt::CaseInsensitive))
        out.remove(QLatin1String(" NOT NULL"), Qt::CaseInsensitive);
    return out;
}

} // namespace

QStringList retiredIndexes()
{
    QStringList names;
    for (const char *retired : kRetiredIndexes)
        names << QLatin1String(retired);
    return names;
}

bool upgradeSchema(Db &db, UpgradeReport *report, QString *error)
{
    const Engine engine = db.settings().engine;
    if (engine == Engine::SqlServer) {
        *error = QStringLiteral("SQL Server的场所库请用 storewinectl sqlserver-script 生成的脚本升级(sqlcmd -I -b -i)");
        return false;
    }
    report->from = schemaVersion(db, error);
    if (report->from < 0)
        return false;
    if (report->from > kSchemaVersion) {
        *error = schemaVersionProblem(report->from);
        return false;
    }
    Db::Transaction tx(db);
    if (!tx.begun(error))
        return false;
    Catalogue catalogue(db);
    if (!catalogue.read(error))
        return false;
    const SchemaDefinition schema = schemaDefinition(engine);
    // One step: said as it starts and with its time as it ends, then listed.
    auto step = [&](const QString &what, const std::function<bool()> &work) {
        QElapsedTimer clock;
        clock.start();
        // The callback is optional, and calling an empty std::function would throw. The end call
        // turns nanoseconds into seconds: 2500000000 is told as 2.5.
        if (report->progress)
            report->progress(what, -1);
        if (!work())
            return false;
        if (report->progress)
            report->progress(what, clock.nsecsElapsed() / 1e9);
        // Listed only after the work succeeded; a failed step has been announced as started but
        // never as ended.
        report->added << what;
        return true;
    };
    for (const SchemaTable &t : schema.tables) {
        if (!catalogue.hasTable(t.name)) {
            if (!step(QStringLiteral("表 %1").arg(t.name), [&] { return catalogue.run(t.create, error); }))
                return false;
            // A table made just now is taken as complete, so its columns are not compared.
            continue;
        }
        QSet<QString> present;
        if (!catalogue.columns(t.name, &present, error))
            return false;
        for (const auto &[column, definition] : t.columns) {
            if (present.contains(column.toLower()))
                continue;
            if (!step(QStringLiteral("列 %1.%2").arg(t.name, column), [&] {
                    return catalogue.run(
                        QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(t.name, addedColumn(definition)), error);
                }))
                return false;
        }
    }
    for (const char *retired : kRetiredIndexes) {
        if (!catalogue.hasIndex(QLatin1String(retired)))
            continue;
        if (!step(QStringLiteral("去掉已被取代的索引 %1").arg(QLatin1String(retired)),
                  [&] { return catalogue.run(QStringLiteral("DROP INDEX %1").arg(QLatin1String(retired)), error); }))
            return false;
    }
    for (const SchemaIndex &i : schema.indexes) {
        // An index is known by its name alone, so one whose definition changes needs a new name to
        // be built on existing databases.
        if (catalogue.hasIndex(i.name))
            continue;
        if (i.unique) {
            // Rows another program wrote may already break the rule: the
            // index waits until someone has looked at them.
            bool twice = false;
            // Two rows with equal values in the index's columns form a group of 2, and that one
            // group is enough to set twice.
            if (!catalogue.any(
                    QStringLiteral("SELECT 1 FROM %1 GROUP BY %2 HAVING COUNT(*) > 1").arg(i.table, i.columns), &twice,
                    error))
                return false;
            if (twice) {
                // This is no failure: the upgrade goes on and still writes the version. A later
                // run finds the index missing and tries again.
                report->skipped << QStringLiteral("唯一索引 %1 未建立: %2 中有 (%3) 相同的行,去掉重复后再运行一次")
                                       .arg(i.name, i.table, i.columns);
                continue;
            }
        }
        if (!step(QStringLiteral("索引 %1").arg(i.name), [&] { return catalogue.run(i.create, error); }))
            return false;
    }
    // The text indexes and the ledger run every time (each makes only what
    // is missing): a step said only where there was something to make.
    auto stepIf = [&](bool said, const QString &what, const std::function<bool()> &work) {
        return said ? step(what, work) : work();
    };
    // Asked before the work, because createTextIndexes can change the answer; the check after it
    // compares the two.
    const bool textNew = !db.textIndexed();
    if (!stepIf(textNew, QStringLiteral("文字索引(搜索框用)"), [&] { return createTextIndexes(db, error); }))
        return false;
    // step has already listed the text indexes as made. Nothing was added since, so the last entry
    // is the one to take back.
    if (textNew && !db.textIndexed())
        report->added.removeLast(); // the server has no pg_trgm: said below
    QStringList ledgers;
    if (engineKeepsStockLedger(db.settings().engine))
        for (const char *table : {"StoredWineStockMonths", "StoredWineStockDays"})
            if (!catalogue.hasTable(QLatin1String(table)))
                ledgers << QLatin1String(table);
    // The list only decides whether a step is announced and what it is called; createStockLedger
    // runs even when the list is empty.
    if (!stepIf(!ledgers.isEmpty(),
                QStringLiteral("表 %1(存酒各月结存与每日变动,汇总查询用)").arg(ledgers.join(QStringLiteral("、"))),
                [&] { return createStockLedger(db, error); }))
        return false;
    QStringList held;
    if (engineKeepsHeldLines(db.settings().engine))
        for (const char *table : {"StoredWineHeld", "StoredWineHeldGrams"})
            if (!catalogue.hasTable(QLatin1String(table)))
                held << QLatin1String(table);
    if (!stepIf(
            !held.isEmpty(),
            QStringLiteral("表 %1(未取存酒按卡号、到期日与卡号片段,可视卡列表用)").arg(held.join(QStringLiteral("、"))),
            [&] { return createHeldLines(db, error); }))
        return false;
    if (!db.textIndexed())
        report->skipped << QStringLiteral("文字索引未建立(PostgreSQL没有pg_trgm扩展),搜索框仍用LIKE");
    // Written last and in the same transaction, so a database carrying the new number has been
    // through every step above, apart from what skipped names.
    if (!writeSchemaVersion(db, error))
        return false;
    return tx.commit(error);
}

} // namespace sw
