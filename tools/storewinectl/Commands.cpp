/*
 * Maps a command line to a function through one static table, and prints the help from that same
 * table. runCommand takes out the --config option, answers requests for help, then finds the
 * command's row, checks its least number of arguments and calls its function with a Context of the
 * remaining arguments, the configuration path and the two streams. The path is thus settled before
 * a command starts. Usage errors found here return 2; once a command runs, its own result is the
 * exit code.
 */
#include "Commands.h"
#include "CommandSet.h"

#include <QDir>

#include <functional>

namespace sw::ctl {
namespace {

// Each command with its group and its help; the help is printed from this
// table, so it lists every command that runs.
struct Command
{
    // Rows of one group must stand together: usage() starts a heading whenever this changes from
    // the row before, so a group split in two would be headed twice.
    const char *group;
    const char *name;
    // Counted after the command name and --config are taken off, and just a lower bound: surplus
    // words are left to the command. Read only from the row whose run is set.
    int minArgs;
    // Empty in rows that only describe another form of a command; runCommand passes over them, so
    // the function in the command's other row receives every form. For example, "demo round" runs
    // demo() from the refresh row.
    std::function<int(const Context &)> run;
    const char *usage; // what follows the name
    const char *help; // lines after the first start with '\n'
};

const Command kCommands[] = {
    {"数据库", "init-db", 0, initDb, "[--demo]", "建立场所的数据表和报表设计(--demo: 另加演示场所)"},
    {"数据库", "upgrade-db", 0, upgradeDb, "",
     "把旧版存酒台建立的场所库升级到本版本: 补齐表、列、索引和\n报表设计,不删改已有数据,可重复运行"},
    {"数据库", "demo", 1, demo, "refresh", "把演示场所的申请、存酒和到期日移到今天的营业日期"},
    {"数据库", "demo", 1, nullptr, "photos 目录", "写入演示用的存酒照片(主服务器 --photos 目录)"},
    {"数据库", "demo", 1, nullptr, "mode register|visible", "演示场所改用登记卡或可视卡管理存酒"},
    {"数据库", "demo", 1, nullptr, "round", "经由前台的存酒与取酒,在孙先生的卡上存入一瓶再取出(记入履历)"},
    {"数据库", "sqlserver-script", 0, sqlServerScript, "",
     "补齐已有SQL Server场所库所缺的表、列和索引的脚本(不改动已有数据)"},
    {"数据库", "gen-data", 0, genData, "[--lines N] [--queue N] [--years N] [--seed N] [--never-confiscate]",
     "\n生成测量用的历史数据: 各种状态的存酒、今日两个队列、\n借酒记录(同一种子生成同样的数据);--never-confiscate: "
     "过期的存酒从不充公"},
    {"数据库", "check", 0, check, "", "核对场所库: 版本、密文文件的权限、重复的酒卡号和登记卡号等"},
    {"数据库", "worker", 0, worker, "[--seconds N | --draws N] [--seed N] [--name 名称] [--history]",
     "\n像一台没有界面的存酒台那样连续存取、确认、兑换和借酒(scripts/concurrency 用)"},
    {"报表设计", "design", 1, design, "list", "列出已存的报表设计"},
    {"报表设计", "design", 1, nullptr, "import 编号 文件", "把XML设计存为某个报表编号"},
    {"报表设计", "design", 1, nullptr, "export 编号 [--out 文件]", "导出已存的设计(XML)"},
    {"报表设计", "design", 1, nullptr, "render 编号 [--var rmX=值]... --out 文件.pdf|文件.xls [--file 设计.xml]",
     "\n把报表输出为PDF或Excel工作簿(--file: 导入前先试用设计)"},
    {"编码", "encode-password", 1, encodePassword, "文本", "操作员密码的存储密文"},
    {"编码", "decode-password", 1, decodePassword, "密文", "密文中的密码"},
    {"编码", "scramble-card", 1, scrambleCard, "卡号", "会员卡号的存储形式"},
    {"编码", "unscramble-card", 1, unscrambleCard, "十六进制", "存储形式对应的卡号"},
    {"编码", "crc16", 1, crc16, "文件|-", "文件或标准输入的CRC-16/ARC"},
    {"编码", "unpack-design", 1, unpackDesign, "文件 [--out 文件]", "已存(压缩)设计的原文"},
    {"编码", "encrypt-db-password", 1, encryptDbPassword, "文本",
     "数据库密码的十六进制密文(主服务器、Sys_SysInfo\n和[Database] PasswordCipher用)"},
    {"编码", "decrypt-db-password", 1, decryptDbPassword, "十六进制", "密文中的数据库密码"},
    {"提醒", "remind", 0, remind, "[--date 年-月-日]",
     "按客人的意愿排队到期前7天/3天的提醒短信(模板: 短信设置16号;\n每行每种提醒只发一次,可由cron每天运行)"},
    {"履历", "history", 1, history, "verify", "逐条核对存酒履历的哈希链,指出第一条被改动或缺失的记录"},
    {"履历", "history", 1, nullptr, "show 酒卡号", "列出一行存酒的履历"},
    {"连锁", "chain", 1, chain,
     "add-branch 编号 名称 --host 主机 [--port 端口] --catalog 库名 [--schema 模式] [--user 用户] [--password-cipher "
     "密文]",
     "\n在会员中心库(PostgreSQL)上接入一家分店的场所库: "
     "外部服务器、用户映射和\n分店的存酒表(不复制数据);密码用encrypt-db-password的密文"},
    {"连锁", "chain", 1, nullptr, "remove-branch 编号", "移除一家分店的接入"},
    {"连锁", "chain", 1, nullptr, "list", "列出已接入的分店"},
    {"连锁", "chain", 1, nullptr, "receive 调拨单号... [--clerk 接收人]",
     "在本店([Database])接收别的分店调来的存酒,经会员中心\n([CenterDatabase])标记调出分店的调拨单;"
     "再接收一次只补上未完成的"},
    {"客人页面", "guest-link", 1, guestLink, "登记卡号", "这张卡的存酒单上二维码的客人页面链接"},
    {"房台终端", "submit-deposit", 2, submitDeposit,
     "登记单号 酒水编号 [--bottles N] [--lines N] [--room 房台] [--photo 引用]",
     "\n像房台终端或微信那样提交一笔待确认的存酒(N行同一组)"},
    {"设备", "swipe", 1, swipe, "卡号 | --remove", "在模拟读卡器上放卡或取卡([Devices] ReaderSocket)"},
    {"设备", "card", 1, card, "insert 序列号", "把可视卡放进模拟可视卡打印机([Devices] CardPrinterSocket)"},
    {"设备", "card", 1, nullptr, "show [序列号] [--png 文件]",
     "显示卡面文字(默认: 机内的卡, 否则最后出的卡),\n--png: 同时把卡面存为图片"},
    {"设备", "card", 1, nullptr, "eject", "从模拟可视卡打印机取出卡"},
};

// Columns as a terminal shows them: a Chinese character takes two.
int shownWidth(const QString &text)
{
    int width = 0;
    for (const QChar c : text)
        width += c.unicode() >= 0x2E80 ? 2 : 1;
    return width;
}

// The help, a group at a time in the table's order.
QString usage()
{
    // Help text starts after 31 columns. The row of init-db, "  init-db [--demo]", is 18 wide and
    // is padded with 13 blanks.
    constexpr int kColumn = 31;
    QString text = QStringLiteral("用法: storewinectl [--config 文件] 命令 [参数]\n");
    QString group;
    for (const Command &c : kCommands) {
        if (group != QString::fromUtf8(c.group)) {
            group = QString::fromUtf8(c.group);
            text += QStringLiteral("\n%1:\n").arg(group);
        }
        QString first = QStringLiteral("  %1").arg(QLatin1String(c.name));
        if (*c.usage)
            first += QLatin1Char(' ') + QString::fromUtf8(c.usage);
        const QStringList help = QString::fromUtf8(c.help).split(QLatin1Char('\n'));
        int line = 0;
        // Help shares the line only if the command text is at most 29 wide, which leaves two
        // blanks or more between them; a wider one has its help from the next line on.
        if (!help[0].isEmpty() && shownWidth(first) < kColumn - 1) {
            text += first + QString(kColumn - shownWidth(first), QLatin1Char(' ')) + help[0] + QLatin1Char('\n');
            line = 1;
        } else {
            text += first + QLatin1Char('\n');
            // A help text that starts with '\n' splits into an empty first piece, which is
            // skipped; if the command text was merely too wide, piece 0 still has to be printed
            // below it.
            line = help[0].isEmpty() ? 1 : 0;
        }
        for (; line < help.size(); ++line)
            text += QString(kColumn, QLatin1Char(' ')) + help[line] + QLatin1Char('\n');
    }
    return text + QStringLiteral("\n配置文件: --config 指定的文件, 否则$STOREWINE_CONFIG, 否则./sysconf.ini。\n");
}

} // namespace

int runCommand(const QStringList &argsIn, QTextStream &out, QTextStream &err)
{
    QStringList args = argsIn;
    QString config = qEnvironmentVariable("STOREWINE_CONFIG");
    // Found at any position, before or after the command name, and removed with its value so that
    // the commands and the minArgs test see only their own words: "check --config a.ini" becomes
    // "check".
    const qsizetype at = args.indexOf(QStringLiteral("--config"));
    if (at >= 0) {
        if (at + 1 >= args.size()) {
            err << usage();
            return 2;
        }
        config = args[at + 1];
        args.remove(at, 2);
    }
    if (config.isEmpty())
        config = QDir::current().filePath(QStringLiteral("sysconf.ini"));

    // Help that was asked for is a result: it goes to out with 0. An empty command line is a usage
    // error: the same text goes to err with 2.
    if (args.isEmpty() || args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h")
        || args[0] == QLatin1String("help")) {
        (args.isEmpty() ? err : out) << usage();
        return args.isEmpty() ? 2 : 0;
    }
    const QString name = args.takeFirst();
    for (const Command &cmd : kCommands) {
        if (!cmd.run || name != QLatin1String(cmd.name))
            continue;
        if (args.size() < cmd.minArgs) {
            err << "storewinectl: " << name << "需要" << cmd.minArgs << "个参数\n" << usage();
            return 2;
        }
        return cmd.run(Context{args, config, out, err});
    }
    err << "storewinectl: 未知的命令\"" << name << "\"\n" << usage();
    return 2;
}

} // namespace sw::ctl
