#include "db/EngineStatements.h"

#include "db/Db.h"

#include <QSqlError>
#include <QSqlQuery>

namespace sw {

bool runEngineStatements(Db &db, const QStringList &statements, QString *error)
{
    QStringList all = statements;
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

} // namespace sw
