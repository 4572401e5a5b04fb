#pragma once
#include "db/Dialect.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

namespace sw {

// Every distinct statement a process sends, with the text SQL Server would
// receive for it, so that a run of the test suite on SQLite and PostgreSQL
// yields the statements a SQL Server venue runs. Off unless the environment
// names a folder in STOREWINE_SQL_CATALOGUE; each process then appends its
// statements to a file of its own there, one JSON object per line.
//
// The SQL Server text is obtained without guessing: while the catalogue is on,
// each connection's dialect marks every fragment it writes with a comment
// naming the fragment, and the catalogue replaces each marked span by what
// the SQL Server dialect writes for the same call.
class StatementCatalogue
{
public:
    // The catalogue of this process, or null when it is off.
    static StatementCatalogue *active();

    explicit StatementCatalogue(const QString &file);

    // A dialect that writes the engine's fragments, marked.
    std::unique_ptr<Dialect> marking(std::unique_ptr<Dialect> engineDialect);
    // dateTexts: the values bound as 'yyyy-MM-dd' text, by name; SQL
    // Server reads such text against a DATETIME column by the login's
    // language, so the check wants to see where they go.
    void record(Engine engine, const QString &sql, const QStringList &dateTexts = {});

    // The statement as SQL Server receives it: marked fragments replaced.
    QString forSqlServer(const QString &sql) const;
    // The statement as the engine receives it, markers removed.
    static QString unmarked(const QString &sql);

    // Called by the marking dialect: the engine's text of one fragment,
    // marked, remembering the SQL Server text for the same call.
    QString mark(const QString &call, const QString &engineText, const QString &serverText);

private:
    mutable QMutex m_mutex;
    QHash<QString, int> m_ids; // call → marker number
    QStringList m_serverTexts; // marker number → SQL Server text
    QSet<QString> m_seen;
    QFile m_file;
};

} // namespace sw
