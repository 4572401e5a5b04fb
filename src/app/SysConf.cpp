/*
 * The desk's settings are assembled here from two sources. loadSysConf reads the ini file into a
 * local SysConf, collects the first error on the way and hands the result over only when there was
 * none. CenterDbSettings runs later, once the venue parameters are loaded, and lays their server,
 * catalogue and login over the centre settings from the file. Both leave the caller's output
 * settings untouched on failure.
 */
#include "app/SysConf.h"

#include "app/VenueParameters.h"
#include "base/Codecs.h"
#include "base/IniFile.h"
#include "base/Pubs.h"

#include <QDir>

#include <climits>

namespace sw {
namespace {

// Reads numbers and keeps the first complaint, so a caller can read many keys in a row and check
// error once at the end.
struct Reader
{
    const IniFile &ini;
    QString error;

    int number(const QString &section, const QString &key, int fallback, int min = INT_MIN, int max = INT_MAX)
    {
        bool ok = true;
        const int v = ini.intValue(section, key, fallback, &ok);
        // For a port with range 1 to 65535, "abc" fails on ok and 70000 fails on max; both set the
        // same message. The fallback is range-checked too when the key is missing, so a default
        // must lie within its own limits.
        if ((!ok || v < min || v > max) && error.isEmpty())
            error = QStringLiteral("配置文件sysconf.ini中[%1]%2的值\"%3\"不是有效的数字!")
                        .arg(section, key, ini.value(section, key));
        // An out-of-range number is still returned here; it does no harm because the error makes
        // loadSysConf discard the whole result.
        return ok ? v : fallback;
    }
};

} // namespace

bool loadSysConf(const IniFile &ini, const QString &baseDir, SysConf *conf, QString *error)
{
    // The fields start with SysConf's own defaults, which are then passed as fallbacks, so a
    // missing key keeps its default.
    SysConf c;
    c.baseDir = baseDir;
    Reader r{ini, {}};
    const QString server = QStringLiteral("Server");
    const QString cunjiu = QStringLiteral("存酒");

    c.udpPort = r.number(server, QStringLiteral("UDPPORT"), c.udpPort, 1, 65535);
    c.tcpPort = r.number(server, QStringLiteral("TCPPORT"), c.tcpPort, 1, 65535);
    c.dataServerIp = ini.value(server, QStringLiteral("数据服务器IP"), c.dataServerIp).trimmed();
    c.discoveryAddress = ini.value(server, QStringLiteral("DiscoveryAddress"), c.discoveryAddress).trimmed();
    // 0 is allowed here, unlike for the other ports: StartUp then sends the discovery to udpPort.
    c.discoveryPort = r.number(server, QStringLiteral("DiscoveryPort"), 0, 0, 65535);
    c.udpBindAddress = ini.value(server, QStringLiteral("UdpBindAddress")).trimmed();
    for (const QString &s :
         ini.value(server, QStringLiteral("TrustedServers")).split(QLatin1Char(','), Qt::SkipEmptyParts))
        c.trustedServers << s.trimmed();
    c.tcpTimeoutMs = r.number(server, QStringLiteral("TcpTimeoutMs"), c.tcpTimeoutMs, 100, 600000);
    c.streamDeadlineMs = r.number(server, QStringLiteral("StreamDeadlineMs"), c.streamDeadlineMs, 100, 3600000);
    c.discoveryWaitMs = r.number(server, QStringLiteral("DiscoveryWaitMs"), c.discoveryWaitMs, 10, 60000);
    c.photoPort = r.number(server, QStringLiteral("PhotoPort"), c.photoPort, 1, 65535);

    c.designatedServer = r.number(cunjiu, QStringLiteral("指定服务器"), 0);
    c.readerComPort = ini.value(cunjiu, QStringLiteral("读卡器串口号"), c.readerComPort);
    // The limits are those of a 16-bit integer, so the cast cannot change an accepted value; 40000
    // is reported instead of wrapping to -25536.
    c.visibleCardPrinter = qint16(r.number(cunjiu, QStringLiteral("可视卡打印机"), 0, -32768, 32767));
    c.visibleCardPort = qint16(r.number(cunjiu, QStringLiteral("可视卡端口号"), 100, -32768, 32767));
    c.visibleCardBaud = qint16(r.number(cunjiu, QStringLiteral("可视卡波特率"), 0, -32768, 32767));
    c.visibleCardTopMargin = qint16(r.number(cunjiu, QStringLiteral("可视卡打印上边距"), 0, -32768, 32767));
    c.visibleCardLeftMargin = qint16(r.number(cunjiu, QStringLiteral("可视卡打印左边距"), 0, -32768, 32767));

    // The keys must be read before the guest secret and both database sections, which are
    // decrypted or loaded with them.
    c.keys = CodecKeys::fromIni(ini);
    const QString guest = QStringLiteral("GuestPage");
    c.guestPageUrl = ini.value(guest, QStringLiteral("Url")).trimmed();
    const QString secretCipher = ini.value(guest, QStringLiteral("SecretCipher")).trimmed();
    if (!secretCipher.isEmpty()) {
        QString why;
        c.guestSecret = DecryptStoredPassword(secretCipher, c.keys.dbPasswordKey, 0, &why);
        // An earlier error is kept, so the user is told of the first wrong entry in reading order.
        if (!why.isEmpty() && r.error.isEmpty())
            r.error = QStringLiteral("配置文件sysconf.ini中[GuestPage]SecretCipher无法解密: %1").arg(why);
    }
    QString why;
    // When the venue section fails, the centre section is not read, so why still describes the
    // first failure.
    if (!DbSettings::fromIni(ini, QStringLiteral("Database"), baseDir, c.keys, &c.database, &why)
        || !DbSettings::fromIni(ini, QStringLiteral("CenterDatabase"), baseDir, c.keys, &c.centerDatabase, &why)) {
        if (r.error.isEmpty())
            r.error = QStringLiteral("配置文件sysconf.ini有误: ") + why;
    }
    // Without an Engine key of its own the centre follows the venue's engine. This has to come
    // after both sections are loaded, since it copies the finished value.
    if (!ini.contains(QStringLiteral("CenterDatabase"), QStringLiteral("Engine")))
        c.centerDatabase.engine = c.database.engine;

    const QString devices = QStringLiteral("Devices");
    // Lower case makes the kind independent of how it was typed; the socket and library entries
    // keep their case, as paths may depend on it.
    c.cardReader = ini.value(devices, QStringLiteral("CardReader"), c.cardReader).trimmed().toLower();
    c.readerSocket = ini.value(devices, QStringLiteral("ReaderSocket"), c.readerSocket).trimmed();
    c.cardPrinter = ini.value(devices, QStringLiteral("CardPrinter"), c.cardPrinter).trimmed().toLower();
    c.cardPrinterSocket = ini.value(devices, QStringLiteral("CardPrinterSocket"), c.cardPrinterSocket).trimmed();
    c.cardPrinterLibrary = ini.value(devices, QStringLiteral("CardPrinterLibrary"), c.cardPrinterLibrary).trimmed();

    c.printerName = ini.value(QStringLiteral("Printing"), QStringLiteral("Printer")).trimmed();
    c.pdfFolder = ini.value(QStringLiteral("Printing"), QStringLiteral("PdfFolder")).trimmed();
    // A relative folder is taken from the configuration's folder, not from the directory the
    // program was started in. An empty one stays empty rather than turning into baseDir.
    if (!c.pdfFolder.isEmpty() && QDir::isRelativePath(c.pdfFolder))
        c.pdfFolder = QDir(baseDir).absoluteFilePath(c.pdfFolder);

    c.weChatHost = ini.value(QStringLiteral("WeChat"), QStringLiteral("Host")).trimmed();
    c.weChatTimeoutMs = r.number(QStringLiteral("WeChat"), QStringLiteral("TimeoutMs"), c.weChatTimeoutMs, 100, 600000);

    // A missing key means on; 0 turns it off and any other number leaves it on.
    c.syncClock = r.number(QStringLiteral("Clock"), QStringLiteral("Sync"), 1) != 0;

    if (!r.error.isEmpty()) {
        *error = r.error;
        return false;
    }
    *conf = c;
    return true;
}

} // namespace sw

namespace sw {

bool CenterDbSettings(const SysConf &conf, const VenueParameters &params, DbSettings *out)
{
    QString password;
    // No cipher means an empty stored login, not an error.
    if (!params.centerSaPasswordCipher.isEmpty()) {
        QString error;
        password = TrimBlanks(QString::fromUtf8(
            DecryptStoredPassword(params.centerSaPasswordCipher, conf.keys.dbPasswordKey, 0, &error)));
        if (!error.isEmpty())
            return false;
    }
    // Starting from the file's section keeps the engine and whatever else is not replaced below.
    DbSettings s = conf.centerDatabase;
    s.host = params.centerServer;
    s.catalog = params.centerDb;
    // For SQLite the centre's database name is a file name: "center.db" is looked for under
    // baseDir, while an absolute path is kept as it is.
    if (s.engine == Engine::Sqlite)
        s.file = QDir(conf.baseDir).absoluteFilePath(params.centerDb);
    // The decrypted text can carry a user as well as a password, so both are taken from the split,
    // replacing those of the file.
    const StoredLogin login = SplitStoredLogin(password);
    s.password = login.password;
    s.user = login.user;
    *out = s;
    return true;
}

} // namespace sw
