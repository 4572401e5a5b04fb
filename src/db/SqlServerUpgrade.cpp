#include "db/SqlServerUpgrade.h"

#include "db/Schema.h"

#include <QRegularExpression>

namespace sw {
namespace {

struct Step
{
    QString guard; // the condition under which the statement runs
    QString statement;
    // A unique index: rows that already break it (a column just added to a
    // table with rows, a database another program filled) make the script
    // say so and go on without it.
    QString duplicates, refusal;
};

// Splits a column list at the commas outside parentheses.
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

QString quoted(const QString &name)
{
    return QLatin1String("N'") + name + QLatin1Char('\'');
}

QList<Step> steps()
{
    static const QRegularExpression table(QStringLiteral("^CREATE TABLE (\\w+) \\((.*)\\)$"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression index(
        QStringLiteral("^CREATE (UNIQUE )?INDEX (\\w+) ON (\\w+) \\(([^)]*)\\)"));
    static const QRegularExpression comment(QStringLiteral("--[^\\n]*"));
    static const QRegularExpression constraint(QStringLiteral("^(PRIMARY KEY|UNIQUE|CONSTRAINT|FOREIGN KEY|CHECK)\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression columnKey(QStringLiteral("\\s+PRIMARY KEY\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    QList<Step> out;
    for (QString s : schemaStatements(Engine::SqlServer)) {
        s = s.remove(comment).trimmed();
        if (const auto m = table.match(s); m.hasMatch()) {
            const QString name = m.captured(1);
            out << Step{QStringLiteral("OBJECT_ID(%1, N'U') IS NULL").arg(quoted(name)), s};
            for (const QString &part : topLevelParts(m.captured(2))) {
                if (constraint.match(part).hasMatch())
                    continue; // a table that exists keeps its own keys
                const QString column = part.section(u' ', 0, 0);
                // An existing table has its key already; the column joins
                // it as a plain one.
                QString definition = QString(part).remove(columnKey);
                // Rows already there need a value: without a default the
                // column can only be added as one that allows NULL.
                if (!definition.contains(QLatin1String(" DEFAULT ")))
                    definition.remove(QLatin1String(" NOT NULL"));
                out << Step{QStringLiteral("COL_LENGTH(%1, %2) IS NULL").arg(quoted(name), quoted(column)),
                            QStringLiteral("ALTER TABLE %1 ADD %2").arg(name, definition)};
            }
        } else if (const auto i = index.match(s); i.hasMatch()) {
            Step step{QStringLiteral("NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = %1 AND object_id = "
                                     "OBJECT_ID(%2))")
                          .arg(quoted(i.captured(2)), quoted(i.captured(3))),
                      s};
            if (!i.captured(1).isEmpty()) {
                step.duplicates = QStringLiteral("SELECT 1 FROM %1 GROUP BY %2 HAVING COUNT(*) > 1")
                                      .arg(i.captured(3), i.captured(4));
                step.refusal = QStringLiteral("PRINT N'%1 not created: %2 holds rows with the same (%3); remove "
                                              "the duplicates and run this script again.'")
                                   .arg(i.captured(2), i.captured(3), i.captured(4));
            }
            out << step;
        }
    }
    return out;
}

} // namespace

QString sqlServerSessionSettings()
{
    return QStringLiteral("SET QUOTED_IDENTIFIER ON; SET ANSI_NULLS ON; SET ANSI_PADDING ON; SET ANSI_WARNINGS ON; "
                          "SET CONCAT_NULL_YIELDS_NULL ON; SET ARITHABORT ON; SET NUMERIC_ROUNDABORT OFF;");
}

QString sqlServerUpgradeScript()
{
    QString script = QStringLiteral("-- Adds to an existing SQL Server venue database (catalog ZUVor) the tables,\n"
                                    "-- columns and indexes the stored-wine desk uses and that are missing.\n"
                                    "-- Nothing that exists is changed or dropped; it can be run again.\n"
                                    "-- Made by: storewinectl sqlserver-script\n"
                                    "SET NOCOUNT ON;\n"
                                    "-- What a filtered index needs to be created (sqlcmd starts with\n"
                                    "-- QUOTED_IDENTIFIER off unless it is given -I).\n"
                                    "%1\nGO\n")
                         .arg(sqlServerSessionSettings());
    for (const Step &step : steps()) {
        if (step.duplicates.isEmpty())
            script += QStringLiteral("IF %1\n%2;\nGO\n").arg(step.guard, step.statement);
        else
            script += QStringLiteral("IF %1\nBEGIN\n    IF EXISTS (%2)\n        %3;\n    ELSE\n        %4;\nEND\nGO\n")
                          .arg(step.guard, step.duplicates, step.refusal, step.statement);
    }
    return script;
}

QStringList sqlServerUpgradeStatements()
{
    QStringList list;
    for (const Step &step : steps()) {
        list << step.statement;
        if (!step.duplicates.isEmpty())
            list << step.duplicates << step.refusal;
    }
    return list;
}

} // namespace sw
