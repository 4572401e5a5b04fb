#include "db/Schema.h"

#include "db/Db.h"
#include "db/TextSearch.h"

#include <QFile>
#include <QRegularExpression>

// The schema files live in a static library; their resource must be
// registered by hand before the first read.
static void initSchemaResource()
{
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
    if (!tx.isActive()) {
        *error = tx.beginError().text();
        return false;
    }
    for (const QString &sql : statements) {
        QSqlError e;
        if (!db.exec(sql, {}, &e)) {
            *error = e.text() + QStringLiteral("\nwhile running:\n") + sql;
            return false;
        }
    }
    if (!createTextIndexes(db, error))
        return false;
    QSqlError e;
    if (!tx.commit(&e)) {
        *error = e.text();
        return false;
    }
    return true;
}

bool schemaPresent(Db &db)
{
    QSqlError e;
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM StoredWine"), {}, &e).isValid();
}

} // namespace sw
