#pragma once
#include "app/Session.h"
#include "app/SiteRecord.h"
#include "app/SysConf.h"
#include "app/VenueParameters.h"
#include "base/Clock.h"
#include "base/ReportVariables.h"
#include "db/DbFailure.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QObject>

#include <memory>

namespace sw {

class CardPrinterDriver;
class Db;
class PrintSink;
class Prompter;
class ServerLink;

// The process-wide settings module: the two database connections, the link
// to the main server, the site record, the logged-in operator and every
// system parameter. Created once by main() and handed to what needs it.
class TSysset : public QObject
{
    Q_OBJECT

public:
    TSysset(Prompter &prompter, const Clock &clock, ClockSetter &clockSetter, QObject *parent = nullptr);
    ~TSysset() override;

    Db &acZuVor() { return *m_zuvor; }
    Db &acCenterDB() { return *m_center; }
    ServerLink &udpMain() { return *m_udp; }
    Prompter &prompter() { return m_prompter; }
    // Why the last statement on the venue database failed.
    DbFailure dbFailure() const;
    const Clock &clock() const { return m_clock; }
    SysConf &conf() { return m_conf; }
    void setConf(const SysConf &conf);

    // ---- the global report variables and where reports print
    ReportVariables reportVariables;
    // Installed by the program: the venue's printer, or a folder of PDF
    // files when the configuration names one ([Printing] PdfFolder).
    PrintSink *printSink() const { return m_printSink; }
    void setPrintSink(PrintSink *sink) { m_printSink = sink; }
    // The rewritable-card printer; null where none is set up.
    CardPrinterDriver *cardPrinter() const { return m_cardPrinter; }
    void setCardPrinter(CardPrinterDriver *printer) { m_cardPrinter = printer; }

    // ---- start-up and server fields
    QString exePath;
    QString mainServerIp;
    QString connectedDbServer;
    QString saPasswordCipher;
    QString saPassword;
    SiteRecord clientInfo;
    QByteArray companyBigLogo, companySmallLogo, companyLoginImage, userLogo;
    int readerKind = 1;

    // ---- operator (login)
    QString operatorNo, operatorName;
    OperatorRights rights;
    QString barNo, barName;
    qint16 currentShift = 0;

    // ---- sysconf.ini
    QString readerComPort;
    qint16 visibleCardPrinter = 0, visibleCardPort = 100, visibleCardBaud = 0;
    qint16 visibleCardTopMargin = 0, visibleCardLeftMargin = 0;

    // ---- Sys_SysInfo, MobileMsgSet, StoreWineMonad, OK_SysPara, as read at
    // start-up and after a change of database
    VenueParameters params;
    bool usingTrainingDb = false; // the training database is the one in use

    // ---- operations shared by many screens
    // Reads OK_SysPara, Sys_SysInfo, MobileMsgSet and StoreWineMonad.
    bool LoadSystemParameters(QString *error = nullptr);
    // "收银系统版本号", 600 when the row is missing; -1 with *error on failure.
    int GetDatabaseVersion(QString *error = nullptr);
    // The business date, yyyy-MM-dd: parameter "系统日期", else today.
    QString GetSystemDate();
    // The operator, bar, business date and rights, for a service.
    Session session();
    Session session(const QString &businessDate); // the date already read
    // The database server's clock; invalid when it cannot be asked.
    QDateTime GetServerNow();
    void SyncLocalClock();
    bool ConnectCenterDB();

    // (Re)builds the venue connection for a server address and catalog with
    // the database password, and connects. connectedDbServer is set by the
    // caller where the rules say so.
    // hostIsFinal: the host names the server whatever the configuration
    // says (the training database lives on its own host).
    bool connectVenueDb(const QString &host, const QString &catalog, QString *error = nullptr,
                        bool hostIsFinal = false);

    // ---- main-server notices
    // Handler of every datagram the listener receives.
    void udpMainUDPRead(const QByteArray &datagram, const QHostAddress &sender);
    void SwitchToTrainingDb();
    void SwitchBackFromTrainingDb();
    // Discovery is over: from now on only the server in use (or a trusted
    // one) may redirect the desk.
    void setServerInUse(const QString &ip);
    // Where "901" went. A "910" during discovery counts only from there, or,
    // after a broadcast, from a trusted server when the venue lists any.
    void setDiscoveryTarget(const QHostAddress &target) { m_discoveryTarget = target; }
    bool isTrustedServer(const QString &ip) const;

signals:
    void mainServerFound(const QString &ip);
    void connectionChanged();

private:
    DbSettings venueSettings(const QString &host, const QString &catalog, bool hostIsFinal = false) const;
    void reportConnectFailure();

    Prompter &m_prompter;
    const Clock &m_clock;
    ClockSetter &m_clockSetter;
    SysConf m_conf;
    std::unique_ptr<Db> m_zuvor;
    std::unique_ptr<Db> m_center;
    std::unique_ptr<ServerLink> m_udp;
    QString m_serverInUse;
    QHostAddress m_discoveryTarget;
    QHash<QString, qint64> m_ignoredLogged; // sender → when last logged (ms)
    bool acceptsDiscoveryReply(const QString &from) const;
    void logIgnored(const QString &from, const QByteArray &code);
    PrintSink *m_printSink = nullptr;
    CardPrinterDriver *m_cardPrinter = nullptr;
};

using Sysset = TSysset;

QString ipText(const QHostAddress &address);

} // namespace sw
