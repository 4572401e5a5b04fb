// The venue database: create it, check it, its reminders and history, measuring data.
#include "CommandSet.h"
#include "GenData.h"
#include "Worker.h"

#include "app/SysConf.h"
#include "base/Clock.h"
#include "base/OwnerOnly.h"
#include "db/DemoData.h"
#include "db/Schema.h"
#include "db/SqlServerUpgrade.h"
#include "db/Upgrade.h"
#include "deposit/ExpiryReminders.h"
#include "reports/DefaultDesigns.h"
#include "reports/ReportPrinter.h"
#include "storedwine/LineHistory.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>

namespace sw::ctl {

namespace {

QString damagedFile(const Db &db, const QString &damage)
{
    return QStringLiteral("数据库文件%1已损坏,没有做任何改动。SQLite的完整性检查: %2\n"
                          "请停下各台存酒台,用备份恢复这个文件(见 docs/install.md 的 Backups 一节)。")
        .arg(QDir::toNativeSeparators(db.settings().file), damage);
}

// Files that hold what decodes to passwords, readable by other users.
void warnReadableSecrets(const Context &c, const Db &db)
{
    // Warnings only: they go to err and leave the exit code of check as it is. The configuration
    // file counts only when it has one of the two cipher keys; without them it may be readable.
    IniFile ini;
    ini.loadOptional(c.configPath);
    if ((ini.contains(QStringLiteral("Database"), QStringLiteral("PasswordCipher"))
         || ini.contains(QStringLiteral("GuestPage"), QStringLiteral("SecretCipher")))
        && ReadableByOthers(c.configPath))
        c.err << QStringLiteral("警告: 配置文件%1存有密码密文,其他用户也能读取(chmod 600 %1)").arg(c.configPath)
              << Qt::endl;
    if (db.settings().engine != Engine::Sqlite)
        return;
    // SQLite keeps recent pages in -wal, so a tight mode on the main file alone would not hide the
    // rows; each of the three names is tested on its own.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        if (const QString path = db.settings().file + suffix; ReadableByOthers(path))
            c.err << QStringLiteral("警告: 数据库文件%1存有操作员密码密文,其他用户也能读取(chmod 600 %1)").arg(path)
                  << Qt::endl;
}

} // namespace

// Refusals come first, then one transaction for all writes, then the messages; a database that
// already has the tables is left untouched. Output waits for the commit, so a login that is
// printed is one that was stored.
int initDb(const Context &c)
{
    const bool demo = c.args.contains(QStringLiteral("--demo"));
    const CodecKeys keys = c.keys();
    // The venue file holds the operators' password ciphers: it and the
    // WAL files SQLite makes beside it with its mode are the owner's alone.
    const OwnerOnlyFiles ownerOnly;
    // Opened after ownerOnly exists, since the open may create the file; the guard lives to the
    // end of the function because SQLite can create -wal and -shm later, at the first write.
    auto opened = openDb(c, true);
    if (!opened)
        return 1;
    Db &db = *opened;
    const DbSettings &dbs = db.settings();
    QString error;
    if (schemaPresent(db))
        return c.fail(QStringLiteral("数据库中已有场所的数据表,没有做任何改动"));
    // A file that is there and damaged is no new database to fill.
    if (const QString damage = sqliteFileDamage(db); !damage.isEmpty())
        return c.fail(damagedFile(db, damage));
    // One transaction for tables, designs and demo rows: a failure or a
    // kill part-way leaves an empty database that a second run fills.
    Db::Transaction tx(db);
    if (!tx.isActive())
        return c.fail(QStringLiteral("无法开始事务: %1").arg(tx.beginError().text()));
    if (!applySchema(db, &error))
        return c.fail(QStringLiteral("建立数据表失败: %1").arg(error));
    if (!installDefaultDesigns(db, &error))
        return c.fail(QStringLiteral("保存报表设计失败: %1").arg(error));
    DemoResult result;
    // Without --demo the call is skipped by the &&, so keys goes unused and result stays empty.
    if (demo && !loadDemoData(db, keys, QDate::currentDate(), QHostInfo::localHostName(), &result, &error))
        return c.fail(QStringLiteral("装入演示场所失败: %1").arg(error));
    QSqlError e;
    if (!tx.commit(&e))
        return c.fail(QStringLiteral("保存失败: %1").arg(e.text()));
    c.out << "已在" << engineName(dbs.engine)
          << (dbs.engine == Engine::Sqlite ? QStringLiteral(" (%1)").arg(dbs.file) : QString())
          << "上建立场所的数据表和报表设计" << Qt::endl;
    if (!demo)
        return 0;
    c.out << "演示场所已装入。操作员(编号 / 姓名 / 密码):" << Qt::endl;
    for (const DemoLogin &l : result.operators)
        c.out << "  " << l.operatorNo << "  " << l.name << "  " << l.password << Qt::endl;
    c.out << "员工卡:" << Qt::endl;
    for (const QString &card : result.staffCards)
        c.out << "  " << card << Qt::endl;
    c.out << "会员卡:" << Qt::endl;
    for (const QString &card : result.memberCards)
        c.out << "  " << card << Qt::endl;
    return 0;
}

int upgradeDb(const Context &c)
{
    auto opened = openDb(c);
    if (!opened)
        return 1;
    Db &db = *opened;
    if (db.settings().engine == Engine::SqlServer)
        return c.fail(QStringLiteral("SQL Server的场所库: 运行 storewinectl sqlserver-script > upgrade.sql,"
                                     "再用 sqlcmd -I -b -i upgrade.sql 在场所库上执行"));
    // Tested before schemaPresent: a damaged file whose tables cannot be read would otherwise be
    // answered with the advice to run init-db.
    if (const QString damage = sqliteFileDamage(db); !damage.isEmpty())
        return c.fail(damagedFile(db, damage));
    if (!schemaPresent(db))
        return c.fail(QStringLiteral("数据库中没有场所的数据表,请先运行 init-db"));
    // Tables, designs and version together: a failure leaves the database
    // as it was, at its old version.
    Db::Transaction tx(db);
    if (!tx.isActive())
        return c.fail(QStringLiteral("无法开始事务: %1").arg(tx.beginError().text()));
    UpgradeReport report;
    // Each step on its line as it runs, its time when it ends.
    QElapsedTimer whole;
    whole.start();
    // Called twice for a step: a negative time opens the line with the step's name and is flushed,
    // since no newline follows to show it; a time of zero or more ends the line. A step of 0.34
    // seconds reads "  + name … 0.3 秒".
    report.progress = [&c](const QString &step, double seconds) {
        if (seconds < 0)
            c.out << "  + " << step << " … " << Qt::flush;
        else
            c.out << QString::number(seconds, 'f', 1) << " 秒" << Qt::endl;
    };
    QString error;
    if (!upgradeSchema(db, &report, &error))
        return c.fail(QStringLiteral("升级失败,数据库没有改动: %1").arg(error));
    // Marks where the printed part of report.added ends. With 4 upgrade steps and 2 refreshed
    // designs stepped is 4, and mid(4) below prints just the 2 designs.
    const qsizetype stepped = report.added.size(); // said as they ran
    QStringList refreshed;
    if (!installDefaultDesigns(db, &error, &refreshed))
        return c.fail(QStringLiteral("升级失败,数据库没有改动: 保存报表设计失败: %1").arg(error));
    for (const QString &number : std::as_const(refreshed))
        report.added << QStringLiteral("报表设计 %1 (未改过的旧版默认设计换成本版本的)").arg(number);
    QSqlError e;
    if (!tx.commit(&e))
        return c.fail(QStringLiteral("升级失败,数据库没有改动: %1").arg(e.text()));
    // Both tests are needed: a database already at this version may still have lacked an index or
    // received a newer design, and that is reported as an upgrade from the version to itself.
    if (report.from == kSchemaVersion && report.added.isEmpty())
        c.out << "数据库已是版本" << kSchemaVersion << ",没有需要补齐的表、列或索引" << Qt::endl;
    else
        c.out << "数据库已从版本" << report.from << "升级到版本" << kSchemaVersion << " (共"
              << QString::number(whole.nsecsElapsed() / 1e9, 'f', 1) << "秒)" << Qt::endl;
    for (const QString &line : report.added.mid(stepped))
        c.out << "  + " << line << Qt::endl;
    // Skipped items go to err but the upgrade counts as done: the commit has gone through and the
    // exit code stays 0.
    for (const QString &line : std::as_const(report.skipped))
        c.err << "  ! " << line << Qt::endl;
    return 0;
}

int worker(const Context &c)
{
    auto opened = openDb(c);
    return opened ? runWorker(*opened, c.args, c.out) : 1;
}

int check(const Context &c)
{
    auto opened = openDb(c);
    if (!opened)
        return 1;
    warnReadableSecrets(c, *opened);
    if (schemaPresent(*opened)) {
        QString error;
        const int version = schemaVersion(*opened, &error);
        // A negative version means the read failed and error says why; a version that was read but
        // for which schemaVersionProblem has a message is caught by the next test. Either ends the
        // check before rows are compared.
        if (version < 0)
            return c.fail(QStringLiteral("读取数据库版本失败: %1").arg(error));
        if (const QString problem = schemaVersionProblem(version); !problem.isEmpty())
            return c.fail(problem);
        c.out << "存酒数据表版本" << version << Qt::endl;
    }
    // The member centre of a chain holds no venue of its own: its check
    // is of the transfers between its branches.
    bool centre = false;
    const qint64 chain = checkChain(*opened, c.out, &centre);
    // Needs centre, which checkChain has just set. With venue tables the venue check runs; a
    // centre without them counts as 0; a database that is neither still goes to checkIntegrity
    // instead of being counted as 0.
    const int venue = schemaPresent(*opened) || !centre ? checkIntegrity(*opened, c.out) : 0;
    // Folded to 0 or 1: an exit status keeps just the low 8 bits on Unix, so a raw count of 256
    // would read as success.
    return venue == 0 && chain == 0 ? 0 : 1;
}

int remind(const Context &c)
{
    auto opened = openDb(c);
    if (!opened)
        return 1;
    QDate day;
    const qsizetype at = c.args.indexOf(QStringLiteral("--date"));
    if (at >= 0) {
        // value() gives an empty string when --date is the last word, and that fails as an invalid
        // date instead of falling back to today.
        day = QDate::fromString(c.args.value(at + 1), Qt::ISODate);
        if (!day.isValid())
            return c.fail(QStringLiteral("日期无效: %1").arg(c.args.value(at + 1)));
    } else {
        QSqlError e;
        // The day comes from the database server's clock, so computers whose own clocks differ
        // queue reminders for the same day.
        const QDateTime now = opened->serverNow(&e);
        if (!now.isValid())
            return c.fail(QStringLiteral("读取服务器时间失败: %1").arg(e.text()));
        day = now.date();
    }
    Clock clock;
    const ExpiryReminders::Outcome o = ExpiryReminders(*opened, clock).run(day);
    if (!o.ok)
        return c.fail(QStringLiteral("提醒短信排队失败: %1").arg(o.error));
    // Reminders switched off are no failure: a daily cron run then ends with 0.
    if (!o.enabled) {
        c.out << QStringLiteral("到期提醒未启用(短信设置16号)") << Qt::endl;
        return 0;
    }
    c.out << QStringLiteral("到期提醒: 排队%1条, 已排过%2条").arg(o.queued).arg(o.alreadyQueued) << Qt::endl;
    return 0;
}

// The link a card's slips carry in their QR code, for a guest who lost the
// slip (and for checking a venue's [GuestPage] settings).
int guestLink(const Context &c)
{
    const IniFile ini = c.ini();
    SysConf conf;
    QString error;
    if (!loadSysConf(ini, QFileInfo(c.configPath).absolutePath(), &conf, &error))
        return c.fail(error);
    const QString link = GuestPageLink(conf, c.args[0]);
    if (link.isEmpty())
        return c.fail(QStringLiteral("没有客人页面: 设置中缺少[GuestPage] Url或SecretCipher"));
    c.out << link << Qt::endl;
    return 0;
}

int history(const Context &c)
{
    const QString what = c.args.value(0);
    // Both forms are checked before the database is opened; from here on, anything but verify is a
    // show with args[1] present.
    if (what != QLatin1String("verify") && !(what == QLatin1String("show") && c.args.size() > 1))
        return c.fail(QStringLiteral("用法: history verify | history show 酒卡号"));
    auto opened = openDb(c);
    if (!opened)
        return 1;
    if (what == QLatin1String("verify")) {
        const LineHistory::Verification v = LineHistory::verify(*opened);
        if (!v.ok)
            return c.fail(QStringLiteral("履历核对失败: %1").arg(v.problem));
        c.out << QStringLiteral("履历完好: %1条").arg(v.rows) << Qt::endl;
        return 0;
    }
    QSqlError e;
    const QVariant id = opened->scalar(QStringLiteral("Select SW_ID From StoredWine Where SW_No=:no"),
                                       {{QStringLiteral("no"), c.args[1]}}, &e);
    // No id can mean a failed query or an unknown number; only the error object tells them apart.
    if (!id.isValid())
        return c.fail(e.isValid() ? e.text() : QStringLiteral("没有酒卡号%1").arg(c.args[1]));
    Failure failure;
    const QList<LineHistory::Row> rows = LineHistory::ofLine(*opened, id.toLongLong(), &failure);
    if (failure.failed())
        return c.fail(failure.text());
    // Seven tab-separated fields a row, in this fixed order, so a script can cut out columns.
    for (const LineHistory::Row &r : rows)
        c.out << r.seq << '\t' << r.time << '\t' << r.kind << '\t' << r.operatorName << '\t' << r.pc << '\t' << r.before
              << '\t' << r.after << Qt::endl;
    return 0;
}

int sqlServerScript(const Context &c)
{
    // Needs no database. Nothing but the script goes to out, as it is meant to be redirected into
    // a file; the flush passes it on before the return.
    c.out << sqlServerUpgradeScript();
    c.out.flush();
    return 0;
}

int genData(const Context &c)
{
    HistoryPlan plan;
    plan.today = QDate::currentDate();
    bool ok = true;
    // An absent or empty option gives the fallback. A bad or negative number only clears ok and
    // parsing goes on, so one test after the last option covers them all: --years abc returns 0
    // here and is refused there.
    auto number = [&](const QString &name, qint64 fallback) {
        const QString v = optionValue(c.args, name);
        if (v.isEmpty())
            return fallback;
        bool parsed = false;
        const qint64 n = v.toLongLong(&parsed);
        if (!parsed || n < 0)
            ok = false;
        return n;
    };
    plan.lines = number(QStringLiteral("--lines"), plan.lines);
    plan.queueRows = int(number(QStringLiteral("--queue"), 0));
    plan.years = int(number(QStringLiteral("--years"), plan.years));
    plan.seed = quint32(number(QStringLiteral("--seed"), plan.seed));
    plan.neverConfiscates = c.args.contains(QStringLiteral("--never-confiscate"));
    if (!ok || plan.lines > 50000000 || plan.queueRows > 1000000 || plan.years < 1 || plan.years > 50)
        return c.fail(QStringLiteral(
            "gen-data 的参数应为: --lines 行数 --queue 行数 --years 年数 --seed 种子 [--never-confiscate]"));
    auto opened = openDb(c);
    if (!opened)
        return 1;
    HistoryCount made;
    QString error;
    QElapsedTimer clock;
    clock.start();
    if (!GenerateHistory(*opened, plan, &made, &error))
        return c.fail(QStringLiteral("生成历史数据失败: %1").arg(error));
    c.out << QStringLiteral("已生成: 登记卡%1张, 存酒%2行, 今日取酒申请%3条, 待确认存酒%4条, 借酒记录%5条 (%6秒)")
                 .arg(made.cards)
                 .arg(made.lines)
                 .arg(made.calls)
                 .arg(made.deposits)
                 .arg(made.ledger)
                 .arg(clock.elapsed() / 1000.0, 0, 'f', 1)
          << Qt::endl;
    return 0;
}

} // namespace sw::ctl
