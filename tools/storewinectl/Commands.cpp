/*
 * Turns a command line into one call: runCommand() takes out --config, settles which configuration
 * file applies, finds the command in a table and hands it the remaining words in a Context. The
 * status tells a wrong call from a failed job: usage mistakes found here give 2, while a command's
 * own result is passed through unchanged.
 */
#include "Commands.h"
#include "CommandSet.h"

#include <QDir>

#include <functional>

namespace sw::ctl {
namespace {

// Nothing ties this text to the table in runCommand(), so a change to a command's name or
// arguments has to be made in both places.
const char kUsage[]
    = "用法: storewinectl [--config 文件] 命令 [参数]\n"
      "\n"
      "数据库:\n"
      "  init-db [--demo]             建立场所的数据表和报表设计(--demo: 另加演示场所)\n"
      "  upgrade-db                   把旧版存酒台建立的场所库升级到本版本: 补齐表、列、索引和\n"
      "                               报表设计,不删改已有数据,可重复运行\n"
      "  demo refresh                 把演示场所的申请、存酒和到期日移到今天的营业日期\n"
      "  demo photos 目录             写入演示用的存酒照片(主服务器 --photos 目录)\n"
      "  demo mode register|visible   演示场所改用登记卡或可视卡管理存酒\n"
      "  demo round                   经由前台的存酒与取酒,在孙先生的卡上存入一瓶再取出(记入履历)\n"
      "  sqlserver-script             补齐已有SQL Server场所库所缺的表、列和索引的脚本(不改动已有数据)\n"
      "  gen-data [--lines N] [--queue N] [--years N] [--seed N]\n"
      "                               生成测量用的历史数据: 各种状态的存酒、今日两个队列、\n"
      "                               借酒记录(同一种子生成同样的数据)\n"
      "\n"
      "报表设计:\n"
      "  design list                  列出已存的报表设计\n"
      "  design import 编号 文件      把XML设计存为某个报表编号\n"
      "  design export 编号 [--out 文件]  导出已存的设计(XML)\n"
      "  design render 编号 [--var rmX=值]... --out 文件.pdf|文件.xls [--file 设计.xml]\n"
      "                               把报表输出为PDF或Excel工作簿(--file: 导入前先试用设计)\n"
      "\n"
      "编码:\n"
      "  encode-password 文本         操作员密码的存储密文\n"
      "  decode-password 密文         密文中的密码\n"
      "  scramble-card 卡号           会员卡号的存储形式\n"
      "  unscramble-card 十六进制     存储形式对应的卡号\n"
      "  crc16 文件|-                 文件或标准输入的CRC-16/ARC\n"
      "  unpack-design 文件 [--out 文件]  已存(压缩)设计的原文\n"
      "  encrypt-db-password 文本     数据库密码的十六进制密文(主服务器、Sys_SysInfo\n"
      "                               和[Database] PasswordCipher用)\n"
      "  decrypt-db-password 十六进制 密文中的数据库密码\n"
      "\n"
      "提醒:\n"
      "  remind [--date 年-月-日]     按客人的意愿排队到期前7天/3天的提醒短信(模板: 短信设置16号;\n"
      "                               每行每种提醒只发一次,可由cron每天运行)\n"
      "\n"
      "履历:\n"
      "  history verify               逐条核对存酒履历的哈希链,指出第一条被改动或缺失的记录\n"
      "  history show 酒卡号          列出一行存酒的履历\n"
      "\n"
      "客人页面:\n"
      "  guest-link 登记卡号          这张卡的存酒单上二维码的客人页面链接\n"
      "\n"
      "房台终端:\n"
      "  submit-deposit 登记单号 酒水编号 [--bottles N] [--lines N] [--room 房台] [--photo 引用]\n"
      "                               像房台终端或微信那样提交一笔待确认的存酒(N行同一组)\n"
      "\n"
      "设备:\n"
      "  swipe 卡号 | --remove        在模拟读卡器上放卡或取卡([Devices] ReaderSocket)\n"
      "  card insert 序列号           把可视卡放进模拟可视卡打印机([Devices] CardPrinterSocket)\n"
      "  card show [序列号] [--png 文件]  显示卡面文字(默认: 机内的卡, 否则最后出的卡),\n"
      "                               --png: 同时把卡面存为图片\n"
      "  card eject                   从模拟可视卡打印机取出卡\n"
      "\n"
      "配置文件: --config 指定的文件, 否则$STOREWINE_CONFIG, 否则./sysconf.ini。\n";

// minArgs counts the words after the command name, options included. It is a lower limit; longer
// lists are passed on as they are.
struct Command
{
    const char *name;
    int minArgs;
    std::function<int(const Context &)> run;
};

} // namespace

int runCommand(const QStringList &argsIn, QTextStream &out, QTextStream &err)
{
    QStringList args = argsIn;
    QString config = qEnvironmentVariable("STOREWINE_CONFIG");
    // --config may stand before or after the command, since it and its value are removed before
    // the name is read: crc16 --config a.ini x.bin becomes crc16 x.bin, with a.ini as the
    // configuration.
    const qsizetype at = args.indexOf(QStringLiteral("--config"));
    if (at >= 0) {
        if (at + 1 >= args.size()) {
            err << kUsage;
            return 2;
        }
        // Takes the place of the path from STOREWINE_CONFIG read above.
        config = args[at + 1];
        args.remove(at, 2);
    }
    // An unset variable and an empty one look the same here, and both lead to sysconf.ini in the
    // working directory. The file is not opened or tested at this point; a command that needs it
    // does that.
    if (config.isEmpty())
        config = QDir::current().filePath(QStringLiteral("sysconf.ini"));

    // Built on the first call and kept for later ones. Names are matched exactly, upper and lower
    // case included.
    static const Command commands[] = {
        {"init-db", 0, initDb},
        {"upgrade-db", 0, upgradeDb},
        {"demo", 1, demo},
        {"gen-data", 0, genData},
        {"encode-password", 1, encodePassword},
        {"decode-password", 1, decodePassword},
        {"scramble-card", 1, scrambleCard},
        {"unscramble-card", 1, unscrambleCard},
        {"crc16", 1, crc16},
        {"unpack-design", 1, unpackDesign},
        {"encrypt-db-password", 1, encryptDbPassword},
        {"decrypt-db-password", 1, decryptDbPassword},
        {"swipe", 1, swipe},
        {"card", 1, card},
        {"sqlserver-script", 0, sqlServerScript},
        {"worker", 0, worker},
        {"check", 0, check},
        {"remind", 0, remind},
        {"history", 1, history},
        {"guest-link", 1, guestLink},
        {"submit-deposit", 2, submitDeposit},
        {"design", 1, design},
    };
    // Asking for help is a success: standard output and 0. Calling with nothing is a mistake: the
    // error stream and 2, so a script that reads the output does not take the usage text for a
    // result.
    if (args.isEmpty() || args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h")) {
        (args.isEmpty() ? err : out) << kUsage;
        return args.isEmpty() ? 2 : 0;
    }
    // From here on args[0] is the first parameter, which is how the commands index it.
    const QString name = args.takeFirst();
    for (const Command &cmd : commands) {
        if (name != QLatin1String(cmd.name))
            continue;
        // Lets a command use args[0] without a test of its own. With one word, submit-deposit
        // stops here because it asks for 2. A minArgs set too low would let a command read past
        // the end of the list.
        if (args.size() < cmd.minArgs) {
            err << "storewinectl: " << name << "需要" << cmd.minArgs << "个参数\n" << kUsage;
            return 2;
        }
        // Context holds references to out and err, so a command must not keep it beyond this call;
        // the arguments and the path are its own copies.
        return cmd.run(Context{args, config, out, err});
    }
    err << "storewinectl: 未知的命令\"" << name << "\"\n" << kUsage;
    return 2;
}

} // namespace sw::ctl

