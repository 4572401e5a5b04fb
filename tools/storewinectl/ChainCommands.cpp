#include "CommandSet.h"

#include "db/Db.h"
#include "storedwine/ChainBranches.h"

namespace sw::ctl {

int chain(const Context &c)
{
    const QString what = c.args.value(0);
    auto opened = openDb(c);
    if (!opened)
        return 1;
    if (opened->settings().engine != Engine::Postgres)
        return c.fail(QStringLiteral("连锁分店只能建在PostgreSQL的会员中心库上"));
    ChainBranches branches(*opened, c.keys());
    Failure failure;
    if (what == QLatin1String("add-branch") && c.args.size() >= 3) {
        ChainBranches::Branch b;
        b.no = c.args[1];
        b.name = c.args[2];
        b.host = optionValue(c.args, QStringLiteral("--host"));
        bool ok = true;
        const QString port = optionValue(c.args, QStringLiteral("--port"));
        if (!port.isEmpty())
            b.port = port.toInt(&ok);
        b.catalog = optionValue(c.args, QStringLiteral("--catalog"));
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
        for (const ChainBranches::Branch &b : std::as_const(list))
            c.out << b.no << '\t' << b.name << '\t' << b.host << ':' << b.port << '/' << b.catalog << '.' << b.schema
                  << Qt::endl;
        return 0;
    }
    return c.fail(QStringLiteral("用法: chain add-branch 编号 名称 --host 主机 [--port 端口] --catalog 库名 "
                                 "[--schema 模式] [--user 用户] [--password-cipher 密文] | chain remove-branch 编号 | "
                                 "chain list"));
}

} // namespace sw::ctl
