/*
 * Runs engine-specific SQL directly through QSqlQuery on Db's connection, stopping at the first
 * statement the database refuses. The list form runs plain text; the single-statement form
 * prepares and binds through the query-opening one, then adds the SQL to its error.
 */
#include "db/EngineStatements.h"

#include "db/Db.h"

#include <QSqlError>
#include <QSqlQuery>

namespace sw {

bool runEngineStatements(Db &db, const QStringList &statements, QString *error)
{
    QStringList all = statements;
    // SET LOCAL lasts until the transaction ends, so the session's own message level returns by
    // itself.
    if (db.settings().engine == Engine::Postgres && db.inTransaction())
        all.prepend(QStringLiteral("SET LOCAL client_min_messages TO warning"));
    for (const QString &sql : std::as_const(all)) {
        QSqlQuery q(db.handle());
        if (!q.exec(sql)) {
            *error = q.lastError().text() + QStringLiteral("\nwhile running:\n") + sql;
            return false;
        }
    }
    return true;
}

bool openEngineQuery(Db &db, QSqlQuery &q, const QString &sql, const QVariantMap &values, QString *error)
{
    q.setForwardOnly(true);
    bool ok = q.prepare(sql);
    // Key g binds :g. A failed prepare skips the binding and the exec, leaving its own error to be
    // reported.
    for (auto it = values.cbegin(); ok && it != values.cend(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), db.dialect().boundValue(it.value()));
    if (!ok || !q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    return true;
}

bool runEngineStatement(Db &db, const QString &sql, const QVariantMap &values, QString *error, QVariant *first)
{
    QSqlQuery q(db.handle());
    if (!openEngineQuery(db, q, sql, values, error)) {
        *error += QStringLiteral("\nwhile running:\n") + sql;
        return false;
    }
    if (first)
        *first = q.next() ? q.value(0) : QVariant();
    return true;
}

} // namespace sw
