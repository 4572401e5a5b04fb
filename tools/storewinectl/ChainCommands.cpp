/*
 * Carries out the chain command and the chain's part of a database check. The command opens the
 * configured database once and picks the work by its first argument: receiving runs at a branch
 * and opens the member centre as a second database, while adding, removing and listing branches
 * work on the opened database itself, which must then be PostgreSQL. The check uses the same
 * branch list to tell whether a database is a centre, then reports transfers left half done, which
 * receiving once more at the target branch completes.
 */
#include "CommandSet.h"

#include "base/Clock.h"
#include "db/Db.h"
#include "storedwine/ChainBranches.h"
#include "storedwine/ChainTransfers.h"

#include <QFileInfo>

namespace sw::ctl {
namespace {

// Receives transfers at the branch of [Database], through the member
// centre of [CenterDatabase]: what a bar does at its transfer screen, for
// a script or a second try after a failure.
int receive(const Context &c, Db &venue)
{
    IniFile ini;
    QString error;
    DbSettings centreSettings;
    if (!ini.loadOptional(c.configPath, &error)
        || !DbSettings::fromIni(ini, QStringLiteral("CenterDatabase"), QFileInfo(c.configPath).absolutePath(),
                                CodecKeys::fromIni(ini), &centreSettings, &error))
        return c.fail(error);
    Db centre(centreSettings);
    if (!centre.open(&error))
        return c.fail(QStringLiteral("无法连接会员中心: %1").arg(error));
    VenueParameters params;
    // Only a failed query stops the command; any other result goes on with branchNo as the lookup
    // left it.
    if (venue.lookup(&params.branchNo, QStringLiteral("Select SI_BranchNo From Sys_SysInfo")) == Lookup::Failed)
        return c.fail(venue.lastFailure().cause);
    QSqlError e;
    // The business date below comes from the venue database's clock, so a wrong clock on this PC
    // does not shift it.
    const QDateTime now = venue.serverNow(&e);
    if (!now.isValid())
        return c.fail(e.text());
    QStringList numbers = c.args.mid(1);
    QString clerk = QStringLiteral("storewinectl");
    // The option may stand anywhere among the numbers. From "T1 --clerk A T2" at is 1, the clerk
    // is A, and removing two entries leaves T1 and T2. With --clerk as the last word the clerk is
    // empty, min limits the removal to one entry, and the usage message follows.
    if (const qsizetype at = numbers.indexOf(QStringLiteral("--clerk")); at >= 0) {
        clerk = numbers.value(at + 1);
        numbers.remove(at, std::min<qsizetype>(2, numbers.size() - at));
    }
    if (numbers.isEmpty() || clerk.isEmpty())
        return c.fail(QStringLiteral("用法: chain receive 调拨单号... [--clerk 接收人]"));
    Session session;
    session.operatorName = clerk;
    session.businessDate = now.date().toString(Qt::ISODate);
    Clock clock;
    ChainTransfers transfers(venue, centre, clock, params);
    // Each number is tried even when an earlier one failed. A transfer that went through with a
    // warning counts as failed too, so exit code 0 means that every one was received without
    // remark.
    int failed = 0;
    for (const QString &no : std::as_const(numbers)) {
        const ChainTransfers::Outcome o = transfers.receive(session, no, clerk);
        if (!o.ok) {
            ++failed;
            c.err << "storewinectl: " << o.failure.text() << Qt::endl;
        } else if (!o.warning.isEmpty()) {
            ++failed;
            c.err << "storewinectl: " << o.warning << Qt::endl;
        } else {
            c.out << "received " << o.transfer.no << ' ' << o.transfer.receivedCardNo << Qt::endl;
        }
    }
    return failed == 0 ? 0 : 1;
}

} // namespace

qint64 checkChain(Db &db, QTextStream &out, bool *isCentre)
{
    QList<ChainBranches::Branch> branches;
    Failure failure;
    *isCentre = false;
    // Any other engine, an unreadable branch list or an empty one counts as no centre and gives 0.
    // A centre with nothing unfinished gives 0 as well, so the caller needs *isCentre to tell them
    // apart. Default keys are enough because only the presence of branches matters here.
    if (db.settings().engine != Engine::Postgres || !ChainBranches(db, CodecKeys()).list(&branches, &failure)
        || branches.isEmpty())
        return 0;
    *isCentre = true;
    QList<ChainTransfers::Unfinished> unfinished;
    if (!ChainTransfers::unfinished(db, &unfinished, &failure)) {
        out << QStringLiteral("分店间的调拨单: 未能检查(") << failure.text() << ")\n";
        return -1;
    }
    out << QStringLiteral("未完成的分店调拨单: ") << unfinished.size() << '\n';
    for (const ChainTransfers::Unfinished &u : std::as_const(unfinished))
        out << "  " << u.no << QStringLiteral(" 分店%1→分店%2: ").arg(u.fromBranch, u.toBranch)
            << (u.receivedHere ? "received, not marked" : "claimed, not received")
            << QStringLiteral(" (在分店%1再接收一次即可完成)").arg(u.toBranch) << '\n';
    return unfinished.size();
}

int chain(const Context &c)
{
    const QString what = c.args.value(0);
    auto opened = openDb(c);
    if (!opened)
        return 1;
    // Comes before the engine test: a branch may keep its own database on another engine, and only
    // the commands below need the centre's PostgreSQL.
    if (what == QLatin1String("receive"))
        return receive(c, *opened);
    if (opened->settings().engine != Engine::Postgres)
        return c.fail(QStringLiteral("连锁分店只能建在PostgreSQL的会员中心库上"));
    ChainBranches branches(*opened, c.keys());
    Failure failure;
    // Number and name are taken by position, so they must precede the options: "add-branch 02 East
    // --host db1" gives number 02 and name East. With too few arguments the command falls through
    // to the usage message at the end.
    if (what == QLatin1String("add-branch") && c.args.size() >= 3) {
        ChainBranches::Branch b;
        b.no = c.args[1];
        b.name = c.args[2];
        b.host = optionValue(c.args, QStringLiteral("--host"));
        // Starts true so that a missing --port keeps the default of Branch; only a port that is
        // not a number turns it false, and this is tested before anything is added.
        bool ok = true;
        const QString port = optionValue(c.args, QStringLiteral("--port"));
        if (!port.isEmpty())
            b.port = port.toInt(&ok);
        b.catalog = optionValue(c.args, QStringLiteral("--catalog"));
        // Schema and user are replaced only by a non-empty value, so the defaults of Branch
        // survive. Host, catalog and cipher are assigned as given, even when empty.
        for (const auto &[option, field] : {std::pair{"--schema", &b.schema}, {"--user", &b.user}})
            if (const QString v = optionValue(c.args, QLatin1String(option)); !v.isEmpty())
                *field = v;
        // Never the password itself on a command line others can list.
        b.passwordCipher = optionValue(c.args, QStringLiteral("--password-cipher"));
        if (!ok)
            return c.fail(QStringLiteral("分店数据库的端口无效"));
        if (!branches.add(b, &failure))
            return c.fail(failure.text());
        c.out << QStringLiteral("分店%1(%2)已加入").arg(b.no, b.name) << Qt::endl;
        return 0;
    }
    if (what == QLatin1String("remove-branch") && c.args.size() >= 2) {
        if (!branches.remove(c.args[1], &failure))
            return c.fail(failure.text());
        c.out << QStringLiteral("分店%1已移除").arg(c.args[1]) << Qt::endl;
        return 0;
    }
    if (what == QLatin1String("list")) {
        QList<ChainBranches::Branch> list;
        if (!branches.list(&list, &failure))
            return c.fail(failure.text());
        // One tab-separated line a branch, ending in host:port/catalog.schema; the database user
        // and the password cipher are not shown.
        for (const ChainBranches::Branch &b : std::as_const(list))
            c.out << b.no << '\t' << b.name << '\t' << b.host << ':' << b.port << '/' << b.catalog << '.' << b.schema
                  << Qt::endl;
        return 0;
    }
    return c.fail(QStringLiteral("用法: chain add-branch 编号 名称 --host 主机 [--port 端口] --catalog 库名 "
                                 "[--schema 模式] [--user 用户] [--password-cipher 密文] | chain remove-branch 编号 | "
                                 "chain list | chain receive 调拨单号... [--clerk 接收人]"));
}

} // namespace sw::ctl
