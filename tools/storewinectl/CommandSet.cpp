/*
 * Shared helpers that read an input file, open the venue database and look up options and
 * parameters. readInput() and openDb() print their own message on failure, so a command needs only
 * to return its status. parameter() and optionValue() print nothing and give an empty string for
 * what is missing.
 */
#include "CommandSet.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace sw::ctl {

bool readInput(const Context &c, const QString &name, QByteArray *data)
{
    QFile f;
    // A single dash means standard input. Otherwise the comma expression sets the name, then opens
    // the file, and its value is the result of open().
    const bool ok = name == QLatin1String("-") ? f.open(stdin, QIODevice::ReadOnly)
                                               : (f.setFileName(name), f.open(QIODevice::ReadOnly));
    if (!ok) {
        c.fail(QStringLiteral("无法读取%1: %2").arg(name, f.errorString()));
        return false;
    }
    *data = f.read(kMaxInputFile + 1);
    // One byte beyond the limit was asked for, so exactly 67108864 bytes pass, while a larger
    // input is refused without reading the rest of it.
    if (data->size() > kMaxInputFile) {
        c.fail(QStringLiteral("%1大于%2字节").arg(name).arg(kMaxInputFile));
        return false;
    }
    return true;
}

QString parameter(Db &db, const QString &name)
{
    return db
        .scalar(QStringLiteral("Select SP_Value from Ok_SysPara Where SP_Name=:name"), {{QStringLiteral("name"), name}})
        .toString()
        .trimmed();
}

std::unique_ptr<Db> openDb(const Context &c, bool create)
{
    IniFile ini;
    QString error;
    if (!ini.loadOptional(c.configPath, &error)) {
        c.fail(QStringLiteral("无法读取配置文件%1: %2").arg(c.configPath, error));
        return nullptr;
    }
    DbSettings dbs;
    if (!DbSettings::fromIni(ini, QStringLiteral("Database"), QFileInfo(c.configPath).absolutePath(),
                             CodecKeys::fromIni(ini), &dbs, &error)) {
        c.fail(error);
        return nullptr;
    }
    if (dbs.host.isEmpty())
        dbs.host = QStringLiteral("127.0.0.1");
    // SQLite makes a new file when the one to open is missing, so a mistyped path would yield an
    // empty database. The test therefore has to come before open().
    if (dbs.engine == Engine::Sqlite && !create && !QFileInfo::exists(dbs.file)) {
        c.fail(QStringLiteral("数据库文件%1不存在(新建请用init-db)").arg(dbs.file));
        return nullptr;
    }
    auto db = std::make_unique<Db>(dbs);
    if (!db->open(&error)) {
        c.fail(QStringLiteral("无法打开数据库: %1").arg(error));
        return nullptr;
    }
    return db;
}

QString optionValue(const QStringList &args, const QString &name)
{
    // The first match counts. An option that stands last, with no value behind it, gives the same
    // empty string as one that is absent.
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
}

} // namespace sw::ctl
