#include "Commands.h"

#include "app/CodecKeys.h"
#include "app/Codecs.h"
#include "app/IniFile.h"
#include "app/Pubs.h"
#include "db/Db.h"
#include "db/DemoData.h"
#include "db/Schema.h"
#include "devices/SimulatedM1Driver.h"
#include "reports/DefaultDesigns.h"
#include "reports/ReportEngine.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QRegularExpression>

#include <functional>
#include <memory>

namespace sw::ctl {
namespace {

const char kUsage[] = "usage: storewinectl [--config FILE] COMMAND [ARGS]\n"
                      "\n"
                      "Database:\n"
                      "  init-db [--demo]             create the venue tables and the report designs\n"
                      "                               (--demo: and a demo venue)\n"
                      "\n"
                      "Report designs:\n"
                      "  design list                  the stored designs\n"
                      "  design import NUMBER FILE    store an XML design under a report number\n"
                      "  design export NUMBER [--out FILE]  the stored design as XML\n"
                      "  design render NUMBER [--var rmX=VALUE]... --out FILE.pdf [--file DESIGN.xml]\n"
                      "                               print a report to PDF (--file: try a design\n"
                      "                               before importing it)\n"
                      "\n"
                      "Codecs:\n"
                      "  encode-password TEXT         password cipher text as operators' passwords are stored\n"
                      "  decode-password CIPHER       the password a cipher text holds\n"
                      "  scramble-card NUMBER         stored member-card id of a card number\n"
                      "  unscramble-card HEX          card number of a stored member-card id\n"
                      "  crc16 FILE|-                 CRC-16/ARC of a file or of standard input\n"
                      "  unpack-design FILE [--out F] the plain design of a stored (packed) design\n"
                      "  encrypt-db-password TEXT     hex cipher of a database password (for the main\n"
                      "                               server, Sys_SysInfo and [Database] PasswordCipher)\n"
                      "  decrypt-db-password HEX      the database password a hex cipher holds\n"
                      "\n"
                      "Devices:\n"
                      "  swipe NUMBER | --remove      put a card on the desk's simulated reader, or take\n"
                      "                               it off ([Devices] ReaderSocket names the reader)\n"
                      "\n"
                      "The configuration is FILE, else $STOREWINE_CONFIG, else ./sysconf.ini.\n";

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
        c.fail(QStringLiteral("cannot read %1: %2").arg(name, f.errorString()));
        return false;
    }
    *data = f.read(kMaxInputFile + 1);
    if (data->size() > kMaxInputFile) {
        c.fail(QStringLiteral("%1 is larger than %2 bytes").arg(name).arg(kMaxInputFile));
        return false;
    }
    return true;
}

// The configured venue database, opened; null after a message.
std::unique_ptr<Db> openDb(const Context &c)
{
    const IniFile ini = c.ini();
    DbSettings dbs;
    QString error;
    if (!DbSettings::fromIni(ini, QStringLiteral("Database"), QFileInfo(c.configPath).absolutePath(),
                             CodecKeys::fromIni(ini), &dbs, &error)) {
        c.fail(error);
        return nullptr;
    }
    if (dbs.host.isEmpty())
        dbs.host = QStringLiteral("127.0.0.1");
    auto db = std::make_unique<Db>(dbs);
    if (!db->open(&error)) {
        c.fail(QStringLiteral("cannot open the database: %1").arg(error));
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
    auto opened = openDb(c);
    if (!opened)
        return 1;
    Db &db = *opened;
    const DbSettings &dbs = db.settings();
    QString error;
    if (schemaPresent(db))
        return c.fail(QStringLiteral("the database already holds the venue tables; nothing was changed"));
    if (!applySchema(db, &error))
        return c.fail(QStringLiteral("creating the tables failed: %1").arg(error));
    if (!installDefaultDesigns(db, &error))
        return c.fail(QStringLiteral("storing the report designs failed: %1").arg(error));
    c.out << "created the venue tables and report designs on " << engineName(dbs.engine)
          << (dbs.engine == Engine::Sqlite ? QStringLiteral(" (%1)").arg(dbs.file) : QString()) << Qt::endl;
    if (!demo)
        return 0;
    DemoResult result;
    if (!loadDemoData(db, keys, QDate::currentDate(), QHostInfo::localHostName(), &result, &error))
        return c.fail(QStringLiteral("loading the demo venue failed: %1").arg(error));
    c.out << "demo venue loaded. Operators (number / name / password):" << Qt::endl;
    for (const DemoLogin &l : result.operators)
        c.out << "  " << l.operatorNo << "  " << l.name << "  " << l.password << Qt::endl;
    c.out << "staff cards:" << Qt::endl;
    for (const QString &card : result.staffCards)
        c.out << "  " << card << Qt::endl;
    c.out << "member cards:" << Qt::endl;
    for (const QString &card : result.memberCards)
        c.out << "  " << card << Qt::endl;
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
        return c.fail(QStringLiteral("\"%1\" is not a password cipher text").arg(c.args[0]));
    c.out << plain << Qt::endl;
    return 0;
}

int scrambleCard(const Context &c)
{
    if (c.args[0].isEmpty())
        return c.fail(QStringLiteral("the card number is empty"));
    c.out << ScrambleCardId(c.args[0], c.keys().cardKey) << Qt::endl;
    return 0;
}

int unscrambleCard(const Context &c)
{
    const QString hex = c.args[0].trimmed();
    if (hex.isEmpty() || hex.size() % 2 != 0)
        return c.fail(QStringLiteral("a stored card id has an even number of hex digits"));
    bool ok = false;
    const QString number = UnscrambleCardId(hex, c.keys().cardKey, &ok);
    if (!ok)
        return c.fail(QStringLiteral("\"%1\" is not hexadecimal").arg(hex));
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
        return c.fail(QStringLiteral("the packed design fails its CRC check"));
    const qsizetype at = c.args.indexOf(QStringLiteral("--out"));
    if (at >= 0) {
        if (at + 1 >= c.args.size())
            return c.fail(QStringLiteral("--out needs a file name"));
        QFile f(c.args[at + 1]);
        if (!f.open(QIODevice::WriteOnly) || f.write(plain) != plain.size())
            return c.fail(QStringLiteral("cannot write %1: %2").arg(f.fileName(), f.errorString()));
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
        return c.fail(QStringLiteral("not a database password cipher: %1").arg(error));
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
            return c.fail(
                QStringLiteral("\"%1\" is not a card number (up to 10 digits, at most 4294967295)").arg(c.args[0]));
        command = "put " + cardNumberOf(serial).toLatin1();
    }
    QString answer;
    if (!SimulatedM1Driver::send(socket, command, &answer))
        return c.fail(answer);
    return 0;
}

int design(const Context &c)
{
    const QString verb = c.args[0];
    if (verb != QLatin1String("list") && c.args.size() < 2)
        return c.fail(QStringLiteral("design %1 needs a report number").arg(verb));
    const QString number = c.args.value(1);
    static const QRegularExpression reportNo(QStringLiteral("^\\d{5}$"));
    if (verb != QLatin1String("list") && !reportNo.match(number).hasMatch())
        return c.fail(QStringLiteral("\"%1\" is not a report number (five digits)").arg(number));
    auto opened = openDb(c);
    if (!opened)
        return 1;
    Db &db = *opened;
    QString error;
    if (verb == QLatin1String("list")) {
        QSqlQuery q;
        if (!db.openQuery(q,
                          QStringLiteral("SELECT RD_No, RD_Name, RD_DesignData FROM Sys_ReportDesign ORDER BY RD_No")))
            return c.fail(QStringLiteral("the designs cannot be read"));
        while (q.next())
            c.out << q.value(0).toString() << "  " << q.value(1).toString()
                  << (q.value(2).isNull() ? QStringLiteral("  (no design)") : QString()) << Qt::endl;
        return 0;
    }
    if (verb == QLatin1String("import")) {
        if (c.args.size() < 3)
            return c.fail(QStringLiteral("design import needs a file"));
        QByteArray xml;
        if (!readInput(c, c.args[2], &xml))
            return 1;
        ReportDesign parsed;
        if (!ReportDesign::parse(xml, number, &parsed, &error))
            return c.fail(error);
        if (!storeDesign(db, number, parsed.name, xml, &error))
            return c.fail(error);
        c.out << "stored " << number << " " << parsed.name << Qt::endl;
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
            return c.fail(QStringLiteral("there is no design %1").arg(number));
        xml = UnpackDesign(q.value(0).toByteArray(), &error);
        if (xml.isEmpty())
            return c.fail(error.isEmpty() ? QStringLiteral("design %1 fails its CRC check").arg(number) : error);
    }
    const QString out = optionValue(c.args, QStringLiteral("--out"));
    if (verb == QLatin1String("export")) {
        if (out.isEmpty()) {
            c.out << QString::fromUtf8(xml);
            return 0;
        }
        QFile f(out);
        if (!f.open(QIODevice::WriteOnly) || f.write(xml) != xml.size())
            return c.fail(QStringLiteral("cannot write %1").arg(out));
        return 0;
    }
    if (verb != QLatin1String("render"))
        return c.fail(QStringLiteral("unknown design command \"%1\"").arg(verb));
    if (out.isEmpty())
        return c.fail(QStringLiteral("design render needs --out FILE.pdf"));
    ReportVariables vars;
    for (qsizetype i = 0; i + 1 < c.args.size(); ++i) {
        if (c.args[i] != QLatin1String("--var"))
            continue;
        const QString assignment = c.args[i + 1];
        const qsizetype eq = assignment.indexOf(QLatin1Char('='));
        if (eq <= 0)
            return c.fail(QStringLiteral("--var takes NAME=VALUE, not \"%1\"").arg(assignment));
        vars.set(assignment.left(eq), assignment.mid(eq + 1));
    }
    ReportEngine report;
    if (!report.load(xml, number, &error) || !report.prepare(&db, vars, &error) || !report.renderPdf(out, &error))
        return c.fail(error);
    c.out << "wrote " << out << " (" << report.pageCount() << " page(s))" << Qt::endl;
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
        {"encode-password", 1, encodePassword},
        {"decode-password", 1, decodePassword},
        {"scramble-card", 1, scrambleCard},
        {"unscramble-card", 1, unscrambleCard},
        {"crc16", 1, crc16},
        {"unpack-design", 1, unpackDesign},
        {"encrypt-db-password", 1, encryptDbPassword},
        {"decrypt-db-password", 1, decryptDbPassword},
        {"swipe", 1, swipe},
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
            err << "storewinectl: " << name << " needs " << cmd.minArgs << " argument(s)\n" << kUsage;
            return 2;
        }
        return cmd.run(Context{args, config, out, err});
    }
    err << "storewinectl: unknown command \"" << name << "\"\n" << kUsage;
    return 2;
}

} // namespace sw::ctl
