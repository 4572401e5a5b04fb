#pragma once
#include "db/Db.h"

#include <QList>
#include <QPair>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace sw::test {

// The statements a connection sends while this lives, with their values.
class SentStatements
{
public:
    explicit SentStatements(Db &db)
        : m_db(db)
    {
        db.setStatementObserver([this](const QString &sql, const Params &params) { m_sent << qMakePair(sql, params); });
    }
    ~SentStatements() { m_db.setStatementObserver({}); }
    SentStatements(const SentStatements &) = delete;
    SentStatements &operator=(const SentStatements &) = delete;

    const QList<QPair<QString, Params>> &list() const { return m_sent; }

private:
    Db &m_db;
    QList<QPair<QString, Params>> m_sent;
};

// SQLite's plan of a statement with its parameters, a line per step
// ("SEARCH SW USING INDEX …"), or "(failed: …)".
inline QString sqlitePlan(Db &db, const QString &sql, const Params &params)
{
    QSqlQuery plan = db.newQuery();
    if (!plan.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql))
        return QStringLiteral("(failed: %1)").arg(plan.lastError().text());
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        plan.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!plan.exec())
        return QStringLiteral("(failed: %1)").arg(plan.lastError().text());
    QStringList lines;
    while (plan.next())
        lines << plan.value(3).toString();
    return lines.join(u'\n');
}

// Whether a plan reads one of the text indexes: an FTS5 table, or the
// numbers' grams by their key.
inline bool readsTextIndex(const QString &plan)
{
    return plan.contains(QStringLiteral("VIRTUAL TABLE"))
        || plan.contains(QStringLiteral("USING PRIMARY KEY (NG_Column=? AND NG_Gram=?)"));
}

} // namespace sw::test
