#include "Commands.h"
#include "GenData.h"
#include "Worker.h"

#include "app/Serials.h"
#include "app/SysConf.h"
#include "base/Clock.h"
#include "base/CodecKeys.h"
#include "base/Codecs.h"
#include "base/IniFile.h"
#include "base/Pubs.h"
#include "db/Db.h"
#include "db/DemoData.h"
#include "db/Schema.h"
#include "db/SqlServerUpgrade.h"
#include "deposit/DepositService.h"
#include "deposit/ExpiryReminders.h"
#include "deposit/LineHistory.h"
#include "deposit/StoredWineRules.h"
#include "devices/SimulatedCardPrinter.h"
#include "devices/SimulatedM1Driver.h"
#include "reports/DefaultDesigns.h"
#include "reports/ReportEngine.h"
#include "reports/ReportPrinter.h"
#include "retrieval/RetrievalService.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>

#include <QScopeGuard>

#include <functional>
#include <memory>

#include <sys/stat.h>

namespace sw::ctl {
namespace {

const char kUsage[]
    = "用法: storewinectl [--config 文件] 命令 [参数]\n"
      "\n"
      "数据库:\n"
      "  init-db [--demo]             建立场所的数据表和报表设计(--demo: 另加演示场所)\n"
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

// A design never comes near this; a bigger input is a mistake, not a design.
constexpr qint64 kMaxInputFile = 64 * 1024 * 1024;

struct Context
{
    QStringList args;
    QString configPath;
    QTextStream &out;
    QTextStream &err;

    IniFile ini() const
    {
        IniFile f;
        f.load(configPath); // a missing file means every default
        return f;
    }
    CodecKeys keys() const { return CodecKeys::fromIni(ini()); }
    int fail(const QString &message) const
    {
        err << "storewinectl: " << message << Qt::endl;
        return 1;
    }
};

bool readInput(const Context &c, const QString &name, QByteArray *data)
{
    QFile f;
    const bool ok = name == QLatin1String("-") ? f.open(stdin, QIODevice::ReadOnly)
                                               : (f.setFileName(name), f.open(QIODevice::ReadOnly));
    if (!ok) {
        c.fail(QStringLiteral("无法读取%1: %2").arg(name, f.errorString()));
        return false;
    }
    *data = f.read(kMaxInputFile + 1);
    if (data->size() > kMaxInputFile) {
        c.fail(QStringLiteral("%1大于%2字节").arg(name).arg(kMaxInputFile));
        return false;
    }
    return true;
}

// A venue parameter of OK_SysPara, trimmed; empty when missing.
QString parameter(Db &db, const QString &name)
{
    return db
        .scalar(QStringLiteral("Select SP_Value from Ok_SysPara Where SP_Name=:name"), {{QStringLiteral("name"), name}})
        .toString()
        .trimmed();
}

// The configured venue database, opened; null after a message.
// The venue database; only init-db may make a new SQLite file.
std::unique_ptr<Db> openDb(const Context &c, bool create = false)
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
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
}

int initDb(const Context &c)
{
    const bool demo = c.args.contains(QStringLiteral("--demo"));
    const CodecKeys keys = c.keys();
    // The venue file holds the operators' password ciphers: it and the
    // WAL files SQLite makes beside it with its mode are the owner's alone.
    const mode_t previousMask = ::umask(077);
    const auto restoreMask = qScopeGuard([previousMask] { ::umask(previousMask); });
    auto opened = openDb(c, true);
    if (!opened)
        return 1;
    Db &db = *opened;
    const DbSettings &dbs = db.settings();
    QString error;
    if (schemaPresent(db))
        return c.fail(QStringLiteral("数据库中已有场所的数据表,没有做任何改动"));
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

// The photos guests took of their bottles, for the demo's main server.
int demoPhotos(const Context &c)
{
    if (c.args.size() < 2)
        return c.fail(QStringLiteral("需要照片目录"));
    QDir dir(c.args[1]);
    if (!dir.mkpath(QStringLiteral(".")))
        return c.fail(QStringLiteral("无法建立目录 %1").arg(c.args[1]));
    const QList<QPair<QString, QColor>> bottles
        = {{QStringLiteral("p1.jpg"), QColor(0x8B, 0x1A, 0x1A)}, {QStringLiteral("p2.jpg"), QColor(0x2E, 0x6B, 0x30)}};
    for (const auto &[name, colour] : bottles) {
        QImage image(480, 360, QImage::Format_RGB32);
        image.fill(QColor(0xF3, 0xEC, 0xDD));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(colour);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 2; ++i) {
            const int x = 140 + i * 130;
            p.drawRoundedRect(QRectF(x, 130, 80, 200), 18, 18);
            p.drawRect(QRectF(x + 28, 50, 24, 90));
            p.setBrush(QColor(0xF8, 0xF4, 0xE8));
            p.drawRect(QRectF(x + 10, 200, 60, 60));
            p.setBrush(colour);
        }
        p.end();
        if (!image.save(dir.filePath(name), "JPEG", 85))
            return c.fail(QStringLiteral("无法写入 %1").arg(dir.filePath(name)));
    }
    c.out << QStringLiteral("演示照片已写入 %1").arg(dir.absolutePath()) << Qt::endl;
    return 0;
}

// Register cards or visible cards: the venue's own parameter, read by every
// desk at its next login.
int demoMode(const Context &c)
{
    const QString mode = c.args.value(1);
    if (mode != QLatin1String("register") && mode != QLatin1String("visible"))
        return c.fail(QStringLiteral("用法: demo mode register|visible"));
    auto opened = openDb(c);
    if (!opened)
        return 1;
    QSqlError e;
    if (!opened->exec(
            QStringLiteral("UPDATE OK_SysPara SET SP_Value=:mode WHERE SP_Name=:name"),
            {{QStringLiteral("mode"), mode == QLatin1String("visible") ? QStringLiteral("1") : QStringLiteral("0")},
             {QStringLiteral("name"), QStringLiteral("存酒管理模式")}},
            &e))
        return c.fail(QStringLiteral("保存失败: %1").arg(e.text()));
    c.out << (mode == QLatin1String("visible") ? QStringLiteral("演示场所改用可视卡管理存酒,重新登录后生效")
                                               : QStringLiteral("演示场所改用登记卡管理存酒,重新登录后生效"))
          << Qt::endl;
    return 0;
}

int worker(const Context &c)
{
    auto opened = openDb(c);
    return opened ? runWorker(*opened, c.args, c.out) : 1;
}

// Files that hold what decodes to passwords, readable by other users.
void warnReadableSecrets(const Context &c, const Db &db)
{
    auto shared = [](const QString &path) {
        return QFileInfo::exists(path)
            && (QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther)) != 0;
    };
    IniFile ini;
    ini.loadOptional(c.configPath);
    if ((ini.contains(QStringLiteral("Database"), QStringLiteral("PasswordCipher"))
         || ini.contains(QStringLiteral("GuestPage"), QStringLiteral("SecretCipher")))
        && shared(c.configPath))
        c.err << QStringLiteral("警告: 配置文件%1存有密码密文,其他用户也能读取(chmod 600 %1)").arg(c.configPath)
              << Qt::endl;
    if (db.settings().engine != Engine::Sqlite)
        return;
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        if (const QString path = db.settings().file + suffix; shared(path))
            c.err << QStringLiteral("警告: 数据库文件%1存有操作员密码密文,其他用户也能读取(chmod 600 %1)").arg(path)
                  << Qt::endl;
}

int check(const Context &c)
{
    auto opened = openDb(c);
    if (!opened)
        return 1;
    warnReadableSecrets(c, *opened);
    return checkIntegrity(*opened, c.out);
}

int remind(const Context &c)
{
    auto opened = openDb(c);
    if (!opened)
        return 1;
    QDate day;
    const qsizetype at = c.args.indexOf(QStringLiteral("--date"));
    if (at >= 0) {
        day = QDate::fromString(c.args.value(at + 1), Qt::ISODate);
        if (!day.isValid())
            return c.fail(QStringLiteral("日期无效: %1").arg(c.args.value(at + 1)));
    } else {
        QSqlError e;
        const QDateTime now = opened->serverNow(&e);
        if (!now.isValid())
            return c.fail(QStringLiteral("读取服务器时间失败: %1").arg(e.text()));
        day = now.date();
    }
    Clock clock;
    const ExpiryReminders::Outcome o = ExpiryReminders(*opened, clock).run(day);
    if (!o.ok)
        return c.fail(QStringLiteral("提醒短信排队失败: %1").arg(o.error));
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
    if (!id.isValid())
        return c.fail(e.isValid() ? e.text() : QStringLiteral("没有酒卡号%1").arg(c.args[1]));
    QString error;
    const QList<LineHistory::Row> rows = LineHistory::ofLine(*opened, id.toLongLong(), &error);
    if (!error.isEmpty())
        return c.fail(error);
    for (const LineHistory::Row &r : rows)
        c.out << r.seq << '\t' << r.time << '\t' << r.kind << '\t' << r.operatorName << '\t' << r.pc << '\t' << r.before
              << '\t' << r.after << Qt::endl;
    return 0;
}

int sqlServerScript(const Context &c)
{
    c.out << sqlServerUpgradeScript();
    c.out.flush();
    return 0;
}

// One bottle through the desk's own deposit and retrieval, as operator 001
// at the first bar: the demo venue then has a line given back whose history
// (存酒履历 is on in the demo) holds both movements.
int demoRound(const Context &c)
{
    auto opened = openDb(c);
    if (!opened)
        return 1;
    Db &db = *opened;
    const Clock clock;
    Session s;
    s.operatorNo = QStringLiteral("001");
    s.operatorName = db.scalar(QStringLiteral("Select SWO_Name From StoreWineOperater Where SWO_No=:no"),
                               {{QStringLiteral("no"), s.operatorNo}})
                         .toString()
                         .trimmed();
    s.barNo = QStringLiteral("01");
    s.barName = db.scalar(QStringLiteral("Select PFS_Name From PrintFoodSet Where PFS_No=:no"),
                          {{QStringLiteral("no"), s.barNo}})
                    .toString()
                    .trimmed();
    s.businessDate = clock.now().date().toString(Qt::ISODate);
    s.lineHistory = parameter(db, QStringLiteral("存酒履历")) == QLatin1String("1");
    if (s.operatorName.isEmpty() || s.barName.isEmpty())
        return c.fail(QStringLiteral("不是演示场所: 没有操作员001或吧台01"));
    const QString card = QStringLiteral("0000001");
    QString error;
    const qint64 serial = NextSerial(db, QStringLiteral("STOREWINE_NO"), &error);
    if (serial <= 0)
        return c.fail(QStringLiteral("取存酒单号失败: %1").arg(error));
    const QString wineNo = SerialText(serial);
    const StorableDrink drink{QStringLiteral("10001"), QStringLiteral("芝华士12年"), {}, 90, 30};
    const DepositLine line
        = DepositService::makeLine(wineNo, drink, false, 1, 0, QStringLiteral("演示存取"), clock.now().date(), {}, {});
    qint64 first = 0;
    if (!DepositService(db, clock).saveNew(s, card, {line}, {QStringLiteral("3001"), QStringLiteral("陈静"), {}},
                                           {false, {}}, QStringLiteral("CM"), &first, &error))
        return c.fail(QStringLiteral("存酒失败: %1").arg(error));
    RetrievalService retrieval(db, clock);
    RetrievalService::Request r;
    r.session = s;
    r.cardNo = card;
    r.autoNumbers = true;
    r.clerkName = QStringLiteral("陈静");
    r.spareMonad = QStringLiteral("CM");
    if (!retrieval.loadLines(card, {first}, &r.lines) || r.lines.size() != 1)
        return c.fail(QStringLiteral("存酒 %1 读取失败").arg(wineNo));
    const RetrievalService::Outcome o = retrieval.retrieve(r);
    if (!o.ok)
        return c.fail(QStringLiteral("取酒失败: %1").arg(o.error));
    c.out << QStringLiteral("存酒 %1 已存入孙先生的卡 %2 并取出").arg(wineNo, card) << Qt::endl;
    return 0;
}

int demo(const Context &c)
{
    if (c.args[0] == QLatin1String("photos"))
        return demoPhotos(c);
    if (c.args[0] == QLatin1String("mode"))
        return demoMode(c);
    if (c.args[0] == QLatin1String("round"))
        return demoRound(c);
    if (c.args[0] != QLatin1String("refresh"))
        return c.fail(QStringLiteral("未知的demo命令\"%1\"").arg(c.args[0]));
    auto opened = openDb(c);
    if (!opened)
        return 1;
    int days = 0;
    QString error;
    if (!refreshDemoData(*opened, QDate::currentDate(), &days, &error))
        return c.fail(QStringLiteral("移动演示数据失败: %1").arg(error));
    c.out << (days == 0 ? QStringLiteral("演示场所的日期已是今天")
                        : QStringLiteral("演示场所的日期已移动%1天").arg(days))
          << Qt::endl;
    return 0;
}

// A deposit as a room terminal or the WeChat service submits it: lines of
// one drink waiting in StoredWine_Tmp for the bar's confirmation.
int submitDeposit(const Context &c)
{
    if (c.args.size() < 2)
        return c.fail(QStringLiteral("需要登记单号和酒水编号"));
    auto opened = openDb(c);
    if (!opened)
        return 1;
    Db &db = *opened;
    auto count = [&](const QString &name, int fallback) {
        bool ok = false;
        const int n = optionValue(c.args, name).toInt(&ok);
        return ok && n > 0 ? n : fallback;
    };
    const int bottles = count(QStringLiteral("--bottles"), 1);
    const int lines = qMin(count(QStringLiteral("--lines"), 1), 20);
    const QString room = optionValue(c.args, QStringLiteral("--room"));
    const QString photo = optionValue(c.args, QStringLiteral("--photo"));
    QSqlError e;
    const QString card = c.args[0];
    QString drink;
    int limitDays = 0;
    {
        QSqlQuery q;
        if (db.openQuery(q, QStringLiteral("Select FD_Name,FD_StoreLimitDays From Food Where FD_No=:no"),
                         {{QStringLiteral("no"), c.args[1]}})
            && q.next()) {
            drink = q.value(0).toString();
            limitDays = q.value(1).toInt();
        }
    }
    if (drink.isEmpty())
        return c.fail(QStringLiteral("没有酒水\"%1\"").arg(c.args[1]));
    QString day = parameter(db, QStringLiteral("系统日期"));
    if (day.isEmpty())
        day = QDate::currentDate().toString(Qt::ISODate);
    QString error;
    const qint64 group = lines > 1 ? NextSerial(db, QStringLiteral("SW_InputGroupID"), &error) : 0;
    if (lines > 1 && group <= 0)
        return c.fail(error);
    const QString phone = db.scalar(QStringLiteral("Select SWM_TelNo From StoredWineMain Where SWM_No=:no"),
                                    {{QStringLiteral("no"), card}}, &e)
                              .toString();
    QStringList numbers;
    for (int i = 0; i < lines; ++i) {
        const qint64 serial = NextSerial(db, QStringLiteral("STOREWINE_NO"), &error);
        if (serial <= 0)
            return c.fail(error);
        numbers << SerialText(serial);
    }
    Db::Transaction tx(db);
    if (!tx.isActive())
        return c.fail(tx.beginError().text());
    for (const QString &no : numbers)
        if (!db.insertRow(QStringLiteral("StoredWine_Tmp"),
                          {{QStringLiteral("SW_No"), no},
                           {QStringLiteral("SWM_No"), card},
                           {QStringLiteral("SW_TelNo"), phone},
                           {QStringLiteral("FD_No"), c.args[1]},
                           {QStringLiteral("SW_FoodName"), drink},
                           {QStringLiteral("SW_Quantity"), bottles},
                           {QStringLiteral("SW_StoreDate"), day},
                           {QStringLiteral("SW_EndDate"),
                            ExpiryDate(false, QDate::fromString(day, Qt::ISODate), limitDays, 0).toString(Qt::ISODate)},
                           {QStringLiteral("SW_StoreTime"), QDateTime::currentDateTime()},
                           {QStringLiteral("SW_StoreClerkNo"), QStringLiteral("3002")},
                           {QStringLiteral("SW_StoreClerk"), QStringLiteral("杨帆")},
                           {QStringLiteral("SW_StoreRoomNo"), room.isEmpty() ? QVariant() : QVariant(room)},
                           {QStringLiteral("SW_FoodImageURL"), photo},
                           {QStringLiteral("SW_InputGroupID"), group}},
                          &e))
            return c.fail(e.text());
    if (!tx.commit(&e))
        return c.fail(e.text());
    c.out << QStringLiteral("已提交存酒 %1(%2)").arg(numbers.join(u','), drink) << Qt::endl;
    return 0;
}

int genData(const Context &c)
{
    HistoryPlan plan;
    plan.today = QDate::currentDate();
    bool ok = true;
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
    if (!ok || plan.lines > 50000000 || plan.queueRows > 1000000 || plan.years < 1 || plan.years > 50)
        return c.fail(QStringLiteral("gen-data 的参数应为: --lines 行数 --queue 行数 --years 年数 --seed 种子"));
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

int encodePassword(const Context &c)
{
    QString error;
    const QString cipher = EncodePassword(c.args[0], c.keys(), QDateTime::currentDateTime(), &error);
    if (!error.isEmpty())
        return c.fail(error);
    c.out << cipher << Qt::endl;
    return 0;
}

int decodePassword(const Context &c)
{
    QString plain;
    if (!TryDecodePassword(c.args[0].trimmed(), c.keys(), &plain))
        return c.fail(QStringLiteral("\"%1\"不是密码密文").arg(c.args[0]));
    c.out << plain << Qt::endl;
    return 0;
}

int scrambleCard(const Context &c)
{
    if (c.args[0].isEmpty())
        return c.fail(QStringLiteral("卡号为空"));
    c.out << ScrambleCardId(c.args[0], c.keys().cardKey) << Qt::endl;
    return 0;
}

int unscrambleCard(const Context &c)
{
    const QString hex = c.args[0].trimmed();
    if (hex.isEmpty() || hex.size() % 2 != 0)
        return c.fail(QStringLiteral("卡号的存储形式应为偶数个十六进制数字"));
    bool ok = false;
    const QString number = UnscrambleCardId(hex, c.keys().cardKey, &ok);
    if (!ok)
        return c.fail(QStringLiteral("\"%1\"不是十六进制数").arg(hex));
    c.out << number << Qt::endl;
    return 0;
}

int crc16(const Context &c)
{
    QByteArray data;
    if (!readInput(c, c.args[0], &data))
        return 1;
    const quint16 crc = Crc16(data.constData(), data.size(), 0);
    c.out << "0x" << QString::number(crc, 16).toUpper().rightJustified(4, QLatin1Char('0')) << Qt::endl;
    return 0;
}

int unpackDesign(const Context &c)
{
    QByteArray blob;
    if (!readInput(c, c.args[0], &blob))
        return 1;
    QString error;
    const QByteArray plain = UnpackDesign(blob, &error);
    if (!error.isEmpty())
        return c.fail(error);
    if (plain.isEmpty())
        return c.fail(QStringLiteral("压缩的设计未通过CRC校验"));
    const qsizetype at = c.args.indexOf(QStringLiteral("--out"));
    if (at >= 0) {
        if (at + 1 >= c.args.size())
            return c.fail(QStringLiteral("--out后面需要文件名"));
        QFile f(c.args[at + 1]);
        if (!f.open(QIODevice::WriteOnly) || f.write(plain) != plain.size())
            return c.fail(QStringLiteral("无法写入%1: %2").arg(f.fileName(), f.errorString()));
        return 0;
    }
    c.out.flush();
    QFile stdoutFile;
    stdoutFile.open(stdout, QIODevice::WriteOnly);
    stdoutFile.write(plain);
    return 0;
}

int encryptDbPassword(const Context &c)
{
    QString error;
    const QString hex = EncryptStoredPassword(c.args[0].toUtf8(), c.keys().dbPasswordKey, 0, &error);
    if (!error.isEmpty())
        return c.fail(error);
    c.out << hex << Qt::endl;
    return 0;
}

int decryptDbPassword(const Context &c)
{
    QString error;
    const QByteArray plain = DecryptStoredPassword(c.args[0].trimmed(), c.keys().dbPasswordKey, 0, &error);
    if (!error.isEmpty())
        return c.fail(QStringLiteral("不是数据库密码密文: %1").arg(error));
    c.out << TrimBlanks(QString::fromUtf8(plain)) << Qt::endl;
    return 0;
}

int swipe(const Context &c)
{
    const IniFile ini = c.ini();
    const QString socket
        = ini.value(QStringLiteral("Devices"), QStringLiteral("ReaderSocket"), QStringLiteral("storewine-reader"));
    QByteArray command;
    if (c.args[0] == QLatin1String("--remove")) {
        command = "remove";
    } else {
        quint32 serial = 0;
        if (!serialOf(c.args[0], &serial))
            return c.fail(QStringLiteral("\"%1\"不是卡号(最多10位数字,不大于4294967295)").arg(c.args[0]));
        command = "put " + cardNumberOf(serial).toLatin1();
    }
    QString answer;
    if (!SimulatedM1Driver::send(socket, command, &answer))
        return c.fail(answer);
    return 0;
}

int card(const Context &c)
{
    const QString socket = c.ini().value(QStringLiteral("Devices"), QStringLiteral("CardPrinterSocket"),
                                         QStringLiteral("storewine-cardprinter"));
    const QString verb = c.args[0];
    QStringList rest = c.args.mid(1);
    QString answer;
    auto send = [&](const QByteArray &command) {
        if (!SimulatedCardPrinter::send(socket, command, &answer)) {
            c.fail(answer);
            return false;
        }
        return true;
    };
    if (verb == QLatin1String("insert") && rest.size() == 1)
        return send("insert " + rest[0].toUtf8()) ? 0 : 1;
    if (verb == QLatin1String("eject") && rest.isEmpty())
        return send("eject") ? 0 : 1;
    if (verb == QLatin1String("show")) {
        QString png;
        if (const qsizetype at = rest.indexOf(QStringLiteral("--png")); at >= 0) {
            if (at + 1 >= rest.size())
                return c.fail(QStringLiteral("--png 需要文件名"));
            png = QFileInfo(rest[at + 1]).absoluteFilePath();
            rest.remove(at, 2);
        }
        if (rest.size() > 1 || png.contains(QLatin1Char(' ')) || png.contains(QLatin1Char('\n')))
            return c.fail(QStringLiteral("用法: card show [序列号] [--png 文件(不含空格)]"));
        const QByteArray serial = rest.isEmpty() ? QByteArray() : " " + rest[0].toUtf8();
        if (!send("show" + serial))
            return 1;
        const QJsonObject shown = QJsonDocument::fromJson(answer.toUtf8()).object();
        c.out << QStringLiteral("序列号: %1%2\n")
                     .arg(shown.value(QStringLiteral("serial")).toString(),
                          shown.value(QStringLiteral("inside")).toBool() ? QStringLiteral(" (在打印机内)") : QString())
              << shown.value(QStringLiteral("face")).toString() << '\n';
        if (!png.isEmpty()) {
            if (!send("png " + png.toUtf8() + serial))
                return 1;
            c.out << png << '\n';
        }
        return 0;
    }
    return c.fail(QStringLiteral("用法: card insert 序列号 | card show [序列号] [--png 文件] | card eject"));
}

int design(const Context &c)
{
    const QString verb = c.args[0];
    if (verb != QLatin1String("list") && c.args.size() < 2)
        return c.fail(QStringLiteral("design %1需要报表编号").arg(verb));
    const QString number = c.args.value(1);
    static const QRegularExpression reportNo(QRegularExpression::anchoredPattern(QStringLiteral("\\d{5}")));
    if (verb != QLatin1String("list") && !reportNo.match(number).hasMatch())
        return c.fail(QStringLiteral("\"%1\"不是报表编号(5位数字)").arg(number));
    auto opened = openDb(c);
    if (!opened)
        return 1;
    Db &db = *opened;
    QString error;
    if (verb == QLatin1String("list")) {
        QSqlQuery q;
        if (!db.openQuery(q,
                          QStringLiteral("SELECT RD_No, RD_Name, RD_DesignData FROM Sys_ReportDesign ORDER BY RD_No")))
            return c.fail(QStringLiteral("无法读取报表设计"));
        while (q.next())
            c.out << q.value(0).toString() << "  " << q.value(1).toString()
                  << (q.value(2).isNull() ? QStringLiteral("  (无设计)") : QString()) << Qt::endl;
        return 0;
    }
    if (verb == QLatin1String("import")) {
        if (c.args.size() < 3)
            return c.fail(QStringLiteral("design import需要设计文件"));
        QByteArray xml;
        if (!readInput(c, c.args[2], &xml))
            return 1;
        // What cannot print is refused here, not stored to fail at every slip.
        if (xml.size() > 1024 * 1024)
            return c.fail(QStringLiteral("%1超过1 MiB,不是报表设计,未导入").arg(c.args[2]));
        if (xml.startsWith("\xFF\xFE") || xml.startsWith("\xFE\xFF") || xml.contains('\0'))
            return c.fail(QStringLiteral("%1是UTF-16编码,请另存为UTF-8后再导入").arg(c.args[2]));
        ReportDesign parsed;
        if (!ReportDesign::parse(xml, number, &parsed, &error))
            return c.fail(error);
        // Tried with every variable empty: its queries must run and give the
        // fields the design prints.
        ReportEngine trial;
        if (!trial.load(xml, number, &error) || !trial.prepare(&db, {}, &error))
            return c.fail(QStringLiteral("报表设计未导入: ") + error);
        if (!storeDesign(db, number, parsed.name, xml, &error))
            return c.fail(error);
        c.out << "已保存 " << number << " " << parsed.name << Qt::endl;
        return 0;
    }
    QByteArray xml;
    const QString file = optionValue(c.args, QStringLiteral("--file"));
    if (!file.isEmpty()) {
        if (!readInput(c, file, &xml))
            return 1;
    } else {
        QSqlQuery q;
        if (!db.openQuery(q, QStringLiteral("SELECT RD_DesignData FROM Sys_ReportDesign WHERE RD_No=:no"),
                          {{QStringLiteral("no"), number}})
            || !q.next() || q.value(0).isNull())
            return c.fail(QStringLiteral("没有报表设计%1").arg(number));
        xml = UnpackDesign(q.value(0).toByteArray(), &error);
        if (xml.isEmpty())
            return c.fail(error.isEmpty() ? QStringLiteral("报表设计%1未通过CRC校验").arg(number) : error);
    }
    const QString out = optionValue(c.args, QStringLiteral("--out"));
    if (verb == QLatin1String("export")) {
        if (out.isEmpty()) {
            c.out << QString::fromUtf8(xml);
            return 0;
        }
        QFile f(out);
        if (!f.open(QIODevice::WriteOnly) || f.write(xml) != xml.size())
            return c.fail(QStringLiteral("无法写入%1").arg(out));
        return 0;
    }
    if (verb != QLatin1String("render"))
        return c.fail(QStringLiteral("未知的design命令\"%1\"").arg(verb));
    const bool workbook = out.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive);
    if (out.isEmpty() || (!workbook && !out.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)))
        return c.fail(QStringLiteral("design render需要 --out 文件.pdf 或 --out 文件.xls"));
    ReportVariables vars;
    for (qsizetype i = 0; i + 1 < c.args.size(); ++i) {
        if (c.args[i] != QLatin1String("--var"))
            continue;
        const QString assignment = c.args[i + 1];
        const qsizetype eq = assignment.indexOf(QLatin1Char('='));
        if (eq <= 0)
            return c.fail(QStringLiteral("--var的格式是 名称=值, 而不是\"%1\"").arg(assignment));
        vars.set(assignment.left(eq), assignment.mid(eq + 1));
    }
    ReportEngine report;
    if (!report.load(xml, number, &error))
        return c.fail(error);
    // A slip printed without its variables comes out blank: refuse instead.
    QStringList missing;
    for (const QString &name : report.usedVariables())
        if (!vars.contains(name))
            missing << name;
    if (!missing.isEmpty())
        return c.fail(QStringLiteral("报表设计%1需要变量%2, 请用 --var %3=值 给出")
                          .arg(number, missing.join(QStringLiteral("、")), missing.first()));
    if (!report.prepare(&db, vars, &error))
        return c.fail(error);
    if (!(workbook ? report.saveWorkbook(out, &error) : report.renderPdf(out, &error)))
        return c.fail(error);
    c.out << "已写入 " << out;
    if (!workbook)
        c.out << " (" << report.pageCount() << "页)";
    c.out << Qt::endl;
    return 0;
}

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
    const qsizetype at = args.indexOf(QStringLiteral("--config"));
    if (at >= 0) {
        if (at + 1 >= args.size()) {
            err << kUsage;
            return 2;
        }
        config = args[at + 1];
        args.remove(at, 2);
    }
    if (config.isEmpty())
        config = QDir::current().filePath(QStringLiteral("sysconf.ini"));

    static const Command commands[] = {
        {"init-db", 0, initDb},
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
    if (args.isEmpty() || args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h")) {
        (args.isEmpty() ? err : out) << kUsage;
        return args.isEmpty() ? 2 : 0;
    }
    const QString name = args.takeFirst();
    for (const Command &cmd : commands) {
        if (name != QLatin1String(cmd.name))
            continue;
        if (args.size() < cmd.minArgs) {
            err << "storewinectl: " << name << "需要" << cmd.minArgs << "个参数\n" << kUsage;
            return 2;
        }
        return cmd.run(Context{args, config, out, err});
    }
    err << "storewinectl: 未知的命令\"" << name << "\"\n" << kUsage;
    return 2;
}

} // namespace sw::ctl
