#pragma once
#include "storedwine/ChainBranches.h"

#include "support/TestDb.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace sw::test {

// Branch numbers name servers and schemas of the whole test database: a
// letter and this run's own digits.
inline QString runBranchNo(const char *letter)
{
    return QLatin1String(letter) + QString::number(QCoreApplication::applicationPid() % 100000);
}

// A test venue database as a branch of the chain, reached as the test reaches it.
inline ChainBranches::Branch branchOf(const TestDb &db, const QString &no, const QString &name)
{
    ChainBranches::Branch b;
    b.no = no;
    b.name = name;
    b.host = db.settings().host;
    b.port = db.settings().port;
    b.catalog = db.settings().catalog;
    b.schema = db.settings().schema;
    b.user = db.settings().user;
    return b;
}

// A PostgreSQL cluster of the branch's own, to be stopped while the centre asks it.
struct OwnCluster
{
    QTemporaryDir dir;
    QString server; // host:port
    QString script = qEnvironmentVariable("STOREWINE_SOURCE_DIR") + QStringLiteral("/scripts/pg-cluster");

    bool run(const QString &what, QString *out = nullptr)
    {
        QProcess p;
        p.start(script, {what, dir.path() + QStringLiteral("/pg")});
        if (!p.waitForFinished(120000) || p.exitCode() != 0)
            return false;
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        return true;
    }
    bool start()
    {
        // The server runs as "postgres", which must reach its folder.
        QFile::setPermissions(dir.path(),
                              QFile::permissions(dir.path()) | QFileDevice::ExeOther | QFileDevice::ReadOther);
        return run(QStringLiteral("start"), &server);
    }
    // The cluster's own database, as the desk's settings name it.
    DbSettings settings() const
    {
        DbSettings s;
        s.engine = Engine::Postgres;
        s.host = server.section(u':', 0, 0);
        s.port = server.section(u':', 1).toInt();
        s.catalog = QStringLiteral("postgres");
        s.user = QStringLiteral("postgres");
        return s;
    }
    ~OwnCluster() { run(QStringLiteral("stop")); }
};

} // namespace sw::test
