/*
 * Reads the report designs built into the program and brings the database up to them in one
 * transaction. A number not yet stored gets its default, one that still holds an earlier default
 * gets the present one, and a design changed since is kept. Whatever is written goes through
 * storeDesign, which parses the XML before packing it.
 */
#include "reports/DefaultDesigns.h"

#include "base/Codecs.h"
#include "db/Db.h"
#include "reports/ReportDesign.h"

#include <QDir>
#include <QFile>

// Stands outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
static void initDesignResource()
{
    Q_INIT_RESOURCE(designs);
}

namespace sw {

QList<DefaultDesign> defaultDesigns()
{
    // Runs once, at the first call. earlierDefaults registers nothing itself, so it has to come
    // after this.
    static const bool registered = (initDesignResource(), true);
    Q_UNUSED(registered);
    QList<DefaultDesign> list;
    const QDir dir(QStringLiteral(":/designs"));
    for (const QString &file : dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(file));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        DefaultDesign d;
        // The file name carries the number: 10203-x.xml gives 10203, and its leading 1 makes it a
        // module report.
        d.number = file.left(5);
        d.xml = f.readAll();
        ReportDesign parsed;
        QString ignored;
        // A design that does not parse is still listed, without a name; storeDesign then refuses
        // it and reports why.
        if (ReportDesign::parse(d.xml, d.number, &parsed, &ignored))
            d.name = parsed.name;
        d.moduleReport = d.number.startsWith(QLatin1Char('1'));
        list << d;
    }
    return list;
}

bool storeDesign(Db &db, const QString &number, const QString &name, const QByteArray &xml, QString *error)
{
    // Parsed only as a check: XML that fails never reaches the table.
    ReportDesign parsed;
    if (!ReportDesign::parse(xml, number, &parsed, error))
        return false;
    const QByteArray packed = PackDesign(xml);
    QSqlError e;
    const QVariant exists = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Sys_ReportDesign WHERE RD_No=:no"),
                                      {{QStringLiteral("no"), number}}, &e);
    bool ok;
    if (exists.toInt() > 0)
        ok = db.exec(QStringLiteral("UPDATE Sys_ReportDesign SET RD_Name=:name, RD_DesignData=:data WHERE RD_No=:no"),
                     {{QStringLiteral("no"), number}, {QStringLiteral("name"), name}, {QStringLiteral("data"), packed}},
                     &e);
    else
        ok = db.insertRow(QStringLiteral("Sys_ReportDesign"),
                          {{QStringLiteral("RD_No"), number},
                           {QStringLiteral("RD_Name"), name},
                           {QStringLiteral("RD_DesignData"), packed}},
                          &e);
    if (!ok)
        *error = e.text();
    return ok;
}

namespace {

// The defaults earlier versions shipped, as they shipped them.
QList<QByteArray> earlierDefaults(const QString &number)
{
    QList<QByteArray> out;
    const QDir dir(QStringLiteral(":/designs/earlier"));
    for (const QString &file : dir.entryList({number + QStringLiteral("-*.xml")}, QDir::Files)) {
        QFile f(dir.filePath(file));
        if (f.open(QIODevice::ReadOnly))
            out << f.readAll();
    }
    return out;
}

} // namespace

bool installDefaultDesigns(Db &db, QString *error, QStringList *refreshed)
{
    // The commit comes last, and every failure returns before it.
    Db::Transaction tx(db);
    if (!tx.begun(error))
        return false;
    for (const DefaultDesign &d : defaultDesigns()) {
        QSqlError e;
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Sys_ReportDesign WHERE RD_No=:no"),
                      {{QStringLiteral("no"), d.number}}, &e)
                .toInt()
            == 0) {
            if (!storeDesign(db, d.number, d.name, d.xml, error))
                return false;
        } else if (const QList<QByteArray> earlier = earlierDefaults(d.number); !earlier.isEmpty()) {
            const QVariant stored
                = db.scalar(QStringLiteral("SELECT RD_DesignData FROM Sys_ReportDesign WHERE RD_No=:no"),
                            {{QStringLiteral("no"), d.number}}, &e);
            if (e.isValid()) {
                *error = e.text();
                return false;
            }
            // Compares the unpacked bytes whole: one changed character makes the design the
            // venue's own, and it stays. The refreshed numbers are reported only if the caller
            // passed a list.
            if (earlier.contains(UnpackDesign(stored.toByteArray()))) {
                if (!storeDesign(db, d.number, d.name, d.xml, error))
                    return false;
                if (refreshed)
                    *refreshed << d.number;
            }
        }
        if (!d.moduleReport)
            continue;
        // Checked for designs already stored too, so a lost link to the module comes back. The
        // insert runs only when the count is 0, which prevents a second link.
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Sys_ModuleReports WHERE SM_No=:m AND RD_No=:no"),
                      {{QStringLiteral("m"), kModuleNo}, {QStringLiteral("no"), d.number}}, &e)
                    .toInt()
                == 0
            && !db.insertRow(QStringLiteral("Sys_ModuleReports"),
                             {{QStringLiteral("SM_No"), kModuleNo}, {QStringLiteral("RD_No"), d.number}}, &e)) {
            *error = e.text();
            return false;
        }
    }
    return tx.commit(error);
}

} // namespace sw
