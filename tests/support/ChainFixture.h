#pragma once
#include "storedwine/ChainBranches.h"

#include "support/TestDb.h"

#include <QCoreApplication>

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

} // namespace sw::test
