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
    QString duplicates = {}, refusal = {};
};

QString quoted(const QString &name)
{
    return QLatin1String("N'") + name + QLatin1Char('\'');
}

QList<Step> steps()
{
    static const QRegularExpression columnKey(QStringLiteral("\\s+PRIMARY KEY\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    QList<Step> out;
    const SchemaDefinition schema = schemaDefinition(Engine::SqlServer);
    for (const SchemaTable &t : schema.tables) {
        out << Step{QStringLiteral("OBJECT_ID(%1, N'U') IS NULL").arg(quoted(t.name)), t.create};
        for (const auto &[column, part] : t.columns) {
            // An existing table has its key already; the column joins it as
            // a plain one.
            QString definition = QString(part).remove(columnKey);
            // Rows already there need a value: without a default the column
            // can only be added as one that allows NULL.
            if (!definition.contains(QLatin1String(" DEFAULT ")))
                definition.remove(QLatin1String(" NOT NULL"));
            out << Step{QStringLiteral("COL_LENGTH(%1, %2) IS NULL").arg(quoted(t.name), quoted(column)),
                        QStringLiteral("ALTER TABLE %1 ADD %2").arg(t.name, definition)};
        }
    }
    for (const SchemaIndex &i : schema.indexes) {
        Step step{QStringLiteral("NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = %1 AND object_id = "
                                 "OBJECT_ID(%2))")
                      .arg(quoted(i.name), quoted(i.table)),
                  i.create};
        if (i.unique) {
            step.duplicates
                = QStringLiteral("SELECT 1 FROM %1 GROUP BY %2 HAVING COUNT(*) > 1").arg(i.table, i.columns);
            step.refusal = QStringLiteral("PRINT N'%1 not created: %2 holds rows with the same (%3); remove "
                                          "the duplicates and run this script again.'")
                               .arg(i.name, i.table, i.columns);
        }
        out << step;
    }
    // The version is written last: a script stopped part-way leaves the
    // database at its old version, and the desk says so.
    out << Step{QStringLiteral("NOT EXISTS (SELECT 1 FROM StoreWineSchemaVersion)"),
                QStringLiteral("INSERT INTO StoreWineSchemaVersion (SV_Version) VALUES (%1)").arg(kSchemaVersion)}
        << Step{QStringLiteral("EXISTS (SELECT 1 FROM StoreWineSchemaVersion WHERE SV_Version < %1)")
                    .arg(kSchemaVersion),
                QStringLiteral("UPDATE StoreWineSchemaVersion SET SV_Version = %1").arg(kSchemaVersion)};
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
                                    "-- Run with sqlcmd -b -i (or SQLCMD mode in Management Studio): the\n"
                                    "-- first batch that fails ends the script, before the version is written.\n"
                                    ":on error exit\n"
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
