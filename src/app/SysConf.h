#pragma once
#include "base/CodecKeys.h"
#include "base/VendorLibrary.h"
#include "db/DbSettings.h"

#include <QStringList>

namespace sw {

class IniFile;

// What sysconf.ini says: the suite's keys plus what this system needs to run
// off Windows (database engine, discovery target, devices, printing).
struct SysConf
{
    // [Server]
    int udpPort = 23456;
    int tcpPort = 34567;
    QString dataServerIp = QStringLiteral(".");
    QString discoveryAddress = QStringLiteral("255.255.255.255");
    int discoveryPort = 0; // 0: the UDP port
    QString udpBindAddress; // empty: every interface
    QStringList trustedServers; // may move the database connection by notice
    int tcpTimeoutMs = 5000; // one read
    int streamDeadlineMs = 60000; // one whole stream, however the server drips it
    int discoveryWaits = 5;
    int discoveryWaitMs = 1500;
    int photoPort = 80; // the main server's deposit photos (GetPhoto.aspx)
    // [GuestPage]: where the slips' QR code leads (the main server's
    // GetWine.aspx) and the secret its tokens are signed with; both set, or
    // the slips carry no code.
    QString guestPageUrl;
    QByteArray guestSecret; // from SecretCipher, in memory only

    // [存酒]
    int designatedServer = 0;
    QString readerComPort = QStringLiteral("1");
    qint16 visibleCardPrinter = 0;
    qint16 visibleCardPort = 100;
    qint16 visibleCardBaud = 0;
    qint16 visibleCardTopMargin = 0;
    qint16 visibleCardLeftMargin = 0;

    // [Database], [CenterDatabase]
    DbSettings database;
    DbSettings centerDatabase; // engine and driver of the member centre

    // [Devices]
    QString cardReader = QStringLiteral("pcsc"); // simulated | pcsc | vendor
    QString readerSocket = QStringLiteral("storewine-reader");
    QString cardPrinter = QStringLiteral("simulated"); // simulated | vendor
    QString cardPrinterSocket = QStringLiteral("storewine-cardprinter");
    QString cardPrinterLibrary = VendorLibrary::fileName(QStringLiteral("RCPV11_VCDLL"));

    // [Printing]
    QString printerName; // empty: the system's default printer
    QString pdfFolder; // set: slips become numbered PDF files there

    // [WeChat]
    QString weChatHost;
    int weChatTimeoutMs = 5000;

    // [Codec]
    CodecKeys keys;

    // [Clock]
    bool syncClock = true;

    QString baseDir; // folder of the file, for relative paths
};

// Fills *conf from the file. A number that is not a number is an error whose
// text names the section and key, for the start-up message.
bool loadSysConf(const IniFile &ini, const QString &baseDir, SysConf *conf, QString *error);

struct VenueParameters;
// The member centre's connection: its engine and driver from the desk's
// settings, its server, database and login from the venue's system record.
// False when the login's cipher cannot be read.
bool CenterDbSettings(const SysConf &conf, const VenueParameters &params, DbSettings *out);

} // namespace sw
