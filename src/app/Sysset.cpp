/*
 * Holds the desk's shared state and keeps its venue connection pointed at the right server.
 * setConf stores the configuration, and connectVenueDb merges it with a host, a catalog and the
 * current saPassword before opening. LoadSystemParameters then fills params, which session and
 * ConnectCenterDB draw on, so it has to run before them. Datagrams from the main server arrive in
 * udpMainUDPRead, which checks the sender and may announce a server, reconnect, or move to the
 * training database and back.
 */
#include "app/Sysset.h"

#include "app/ServerLink.h"
#include "base/Codecs.h"
#include "base/Gbk.h"
#include "base/Prompter.h"
#include "base/Pubs.h"
#include "db/Db.h"

#include <QDir>
#include <QElapsedTimer>
#include <QNetworkInterface>
#include <QSqlRecord>
#include <QtDebug>

#include <variant>

namespace sw {
namespace {

const QString kConnectFailed = QStringLiteral("连接网络数据库失败，有部分功能暂时不能使用!");
const QString kReconnected = QStringLiteral("网络数据已恢复连接!");
// Doubles as a marker: venueSettings treats this name as "the configured catalog" and any other
// name as a literal catalog.
const QString kVenueCatalog = QStringLiteral("ZUVor");

// A column the table does not have reads as an empty text, so older schemas do not fail here.
QString field(const QSqlQuery &q, const char *name)
{
    return q.record().value(QLatin1String(name)).toString();
}

// Text that is not a number gives 0, which the callers' "!= 0" tests read as off.
int intField(const QSqlQuery &q, const char *name)
{
    return q.record().value(QLatin1String(name)).toString().trimmed().toInt();
}

} // namespace

// Rights count from 1 and the array order is the contract: byIndex(7) is canCancelStoredWine.
// Inserting an entry in the middle would shift every right after it. Outside 1 to 12 the result is
// null, so callers must check it.
bool *OperatorRights::byIndex(int i)
{
    bool *all[] = {&canStoreRetrieve,    &canRetrieve,        &canConfiscate,
                   &canViewTotals,       &canViewDetail,      &right06,
                   &canCancelStoredWine, &canChangeExpiry,    &canSetBorrowItems,
                   &canSetBorrowRights,  &canManageBorrowing, &canQueryBorrowing};
    return i >= 1 && i <= 12 ? all[i - 1] : nullptr;
}

// A dual-stack socket may report an IPv4 sender in mapped form (::ffff: prefix). Reducing that to
// dotted IPv4 lets the sender checks compare plain strings.
QString ipText(const QHostAddress &address)
{
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    return ok ? QHostAddress(v4).toString() : address.toString();
}

// Both databases start with empty settings and stay closed; setConf and ConnectCenterDB supply the
// real ones.
TSysset::TSysset(Prompter &prompter, const Clock &clock, ClockSetter &clockSetter, QObject *parent)
    : QObject(parent)
    , m_prompter(prompter)
    , m_clock(clock)
    , m_clockSetter(clockSetter)
    , m_zuvor(std::make_unique<Db>(DbSettings{}))
    , m_center(std::make_unique<Db>(DbSettings{}))
    , m_udp(std::make_unique<ServerLink>())
{
    m_zuvor->keepFailureHistory(true);
    m_center->keepFailureHistory(true);
    connect(m_udp.get(), &ServerLink::datagram, this, &TSysset::udpMainUDPRead);
}

DbFailure TSysset::dbFailure() const
{
    return m_zuvor->lastFailure();
}

// Defined here because the header only forward-declares Db and ServerLink, and unique_ptr needs
// the complete types to delete them.
TSysset::~TSysset() = default;

void TSysset::setConf(const SysConf &conf)
{
    // Stored first because venueSettings below reads m_conf. The device fields that follow are
    // separate copies, so a later edit through conf() does not reach them.
    m_conf = conf;
    readerComPort = conf.readerComPort;
    visibleCardPrinter = conf.visibleCardPrinter;
    visibleCardPort = conf.visibleCardPort;
    visibleCardBaud = conf.visibleCardBaud;
    visibleCardTopMargin = conf.visibleCardTopMargin;
    visibleCardLeftMargin = conf.visibleCardLeftMargin;
    m_zuvor->reconfigure(venueSettings(conf.database.host, conf.database.catalog));
}

// Builds settings without touching the connection. It reads saPassword at the time of the call, so
// a changed password takes effect at the next connect.
DbSettings TSysset::venueSettings(const QString &host, const QString &catalog, bool hostIsFinal) const
{
    DbSettings s = m_conf.database;
    // A host named in the configuration wins over the main server's address;
    // the training database's own host wins over both.
    if (s.host.isEmpty() || hostIsFinal)
        s.host = host;
    // The venue catalog may be named otherwise in the configuration (a
    // PostgreSQL venue database, say); the training database never is.
    if (catalog != kVenueCatalog) {
        s.catalog = catalog;
        // For SQLite another catalog means another file, resolved against the configuration's
        // folder; an absolute path stays as it is.
        if (s.engine == Engine::Sqlite)
            s.file = QDir(m_conf.baseDir).absoluteFilePath(catalog);
    }
    const StoredLogin login = SplitStoredLogin(saPassword);
    s.password = login.password;
    // The stored text may carry a login as well as a password, separated by character 13. With a
    // single part, a user named in the configuration is kept; with two, the stored login replaces
    // it.
    if (SplitText(saPassword, QChar(13)).size() > 1 || m_conf.database.user.isEmpty())
        s.user = login.user;
    return s;
}

// connectionChanged goes out after a failed open too, so listeners must test the connection rather
// than assume it is up. It is also emitted before the caller shows its message or updates
// usingTrainingDb.
bool TSysset::connectVenueDb(const QString &host, const QString &catalog, QString *error, bool hostIsFinal)
{
    m_zuvor->reconfigure(venueSettings(host, catalog, hostIsFinal));
    const bool ok = m_zuvor->open(error);
    emit connectionChanged();
    return ok;
}

void TSysset::reportConnectFailure()
{
    ShowMsg(m_prompter, kConnectFailed);
}

// ---- parameters -----------------------------------------------------------

bool TSysset::LoadSystemParameters(QString *error)
{
    using Target = std::variant<bool *, int *, qint16 *, QString *>;
    // Maps a row's name to the member it fills; the pointer's type selects the conversion below. A
    // new parameter needs an entry here and a default in the reset further down.
    const QList<QPair<QString, Target>> names = {
        {QStringLiteral("启用培训库"), &params.trainingDbEnabled},
        {QStringLiteral("培训库主机名"), &params.trainingDbHost},
        {QStringLiteral("培训库数据库名"), &params.trainingDbName},
        {QStringLiteral("当前是否正在使用培训库"), &usingTrainingDb},
        {QStringLiteral("M1读卡器型号"), &params.m1ReaderModel},
        {QStringLiteral("存酒管理模式"), &params.storeWineMode},
        {QStringLiteral("存酒卡打印次数"), &params.cardPrintCount},
        {QStringLiteral("存酒登记卡号生成方式"), &params.cardNoAutoMode},
        {QStringLiteral("存酒卡号生成方式"), &params.wineNoAutoMode},
        {QStringLiteral("修改存酒到期日期授权"), &params.expiryChangeAuth},
        {QStringLiteral("存酒兑换授权模式"), &params.exchangeAuthMode},
        {QStringLiteral("存酒时需存酒员工刷卡"), &params.depositNeedsStaffCard},
        {QStringLiteral("微信存酒确认时是否需存酒员工刷卡"), &params.wxConfirmNeedsStaffCard},
        {QStringLiteral("取酒时需取酒员工刷卡"), &params.retrieveNeedsStaffCard},
        {QStringLiteral("可视卡存酒无卡取酒授权模式"), &params.noCardRetrieveAuthMode},
        {QStringLiteral("存酒汇总开封酒统计方式"), &params.openedWineTotalsMode},
        {QStringLiteral("取酒时需要动态密码"), &params.retrieveNeedsDynamicPassword},
        {QStringLiteral("存酒到期短信提醒功能默认打开"), &params.expirySmsDefaultOn},
        {QStringLiteral("存酒短信提醒开始时间"), &params.smsHintBeginHour},
        {QStringLiteral("存酒短信提醒结束时间"), &params.smsHintEndHour},
        {QStringLiteral("存酒履历"), &params.lineHistory},
    };
    Db &db = *m_zuvor;
    QSqlError e;
    auto fail = [&](const QSqlQuery &q) {
        if (error)
            *error = db.lastError(q).text();
        return false;
    };
    QSqlQuery q;
    // A read that fails leaves the parameters in force as they were (a
    // re-login on a flaky link must not switch the retrieval password off).
    if (!db.read(q, QStringLiteral("Select * from OK_SYSPARA")))
        return fail(q);
    // Then defaults, so a parameter whose row is missing keeps its default.
    params.trainingDbEnabled = usingTrainingDb = params.retrieveNeedsDynamicPassword = params.expirySmsDefaultOn
        = params.lineHistory = false;
    params.trainingDbHost.clear();
    params.trainingDbName.clear();
    params.m1ReaderModel = 0;
    params.storeWineMode = params.cardNoAutoMode = params.wineNoAutoMode = params.depositNeedsStaffCard = 0;
    params.wxConfirmNeedsStaffCard = params.retrieveNeedsStaffCard = params.noCardRetrieveAuthMode
        = params.openedWineTotalsMode = 0;
    // These repeat the initial values in VenueParameters. A default changed there alone would be
    // overwritten at the first load.
    params.cardPrintCount = params.expiryChangeAuth = params.exchangeAuthMode = 1;
    params.smsHintBeginHour = 15;
    params.smsHintEndHour = 16;

    // Names without an entry are ignored, and if a name occurs twice the row read last wins.
    while (q.next()) {
        const QString name = field(q, "SP_Name").trimmed();
        const QString value = field(q, "SP_Value");
        for (const auto &[key, target] : names) {
            if (key != name)
                continue;
            std::visit(
                [&](auto *p) {
                    using T = std::remove_pointer_t<decltype(p)>;
                    // Texts are kept untrimmed. A bool looks at the low byte only: "1" is true,
                    // "256" is false (256 & 0xFF = 0). A row that exists but holds no number gives
                    // 0 or false, not the default.
                    if constexpr (std::is_same_v<T, QString>)
                        *p = value;
                    else if constexpr (std::is_same_v<T, bool>)
                        *p = (value.trimmed().toInt() & 0xFF) != 0;
                    else
                        *p = T(value.trimmed().toInt());
                },
                target);
        }
    }
    if (!db.read(q, QStringLiteral("Select * from Sys_SysInfo ")))
        return fail(q);
    // Only the first row counts. These fields were not reset above, so an empty table leaves the
    // earlier values in force.
    if (q.next()) {
        params.centerServer = field(q, "SI_CenterServer");
        params.centerDb = field(q, "SI_CenterDB");
        params.centerSaPasswordCipher = field(q, "SI_SaPassWord");
        params.branchNo = field(q, "SI_BranchNo");
        params.branchName = field(q, "SI_BranchName");
        params.vipWithCenter = intField(q, "SI_VIPWithCenter") != 0;
        params.vipId = field(q, "SI_VIPID");
        params.vipVenueShortName = field(q, "SI_VIP_ChangSuoJianCheng");
    }
    if (!db.read(q, QStringLiteral("Select * from MobileMsgSet")))
        return fail(q);
    while (q.next()) {
        const QString no = field(q, "MMS_No");
        if (no == QLatin1String("14")) {
            params.depositSmsEnabled = intField(q, "MMS_UsedFlag") != 0;
            params.depositSmsTemplate = field(q, "MMS_Msgs");
        } else if (no == QLatin1String("15")) {
            params.retrieveSmsEnabled = intField(q, "MMS_UsedFlag") != 0;
            params.retrieveSmsTemplate = field(q, "MMS_Msgs");
        }
    }
    if (!db.read(q, QStringLiteral("Select SWM_Monad from StoreWineMonad where SWM_IfWhole=0")))
        return fail(q);
    // With no such row the unit stays what it was, "CM" at first.
    if (q.next())
        params.spareMonad = q.value(0).toString();
    return true;
}

int TSysset::GetDatabaseVersion(QString *error)
{
    if (!m_zuvor->isOpen()) {
        if (error)
            *error = kConnectFailed;
        return -1;
    }
    QSqlQuery q;
    if (!m_zuvor->read(q, QStringLiteral("Select SP_Value from OK_SysPara Where SP_Name=:name"),
                       {{QStringLiteral("name"), QStringLiteral("收银系统版本号")}})) {
        if (error)
            *error = m_zuvor->lastError(q).text();
        return -1;
    }
    if (!q.next())
        return 600;
    bool ok = false;
    // The flag separates a real 0 from unreadable text: " 612 " gives 612, while "6.1" or an empty
    // value gives -1 and a message quoting the stored text.
    const int version = q.value(0).toString().trimmed().toInt(&ok);
    if (!ok) {
        if (error)
            *error = QStringLiteral("数据库版本号\"%1\"不是数字!").arg(q.value(0).toString());
        return -1;
    }
    return version;
}

QString TSysset::GetSystemDate()
{
    // Today's date is the fallback for a missing row or a statement that cannot be run. A stored
    // value is trimmed but not checked for its format.
    QString date = m_clock.now().date().toString(QStringLiteral("yyyy-MM-dd"));
    // Asked on every queue tick: prepared once.
    if (QSqlQuery *q = m_zuvor->openPrepared(QStringLiteral("Select SP_Value from Ok_SysPara \nWhere SP_Name=:name"),
                                             {{QStringLiteral("name"), QStringLiteral("系统日期")}})) {
        if (q->next())
            date = q->value(0).toString().trimmed();
        // Releases the result set so the same prepared statement can run again at the next tick.
        q->finish();
    }
    return date;
}

Session TSysset::session()
{
    return session(GetSystemDate());
}

// Takes the date as an argument so a caller that has just read it avoids a second query and works
// with one date throughout.
Session TSysset::session(const QString &businessDate)
{
    Session s;
    s.operatorNo = operatorNo;
    s.operatorName = operatorName;
    s.barNo = barNo;
    s.barName = barName;
    s.businessDate = businessDate;
    s.rights = rights;
    s.storeWineMode = params.storeWineMode;
    s.lineHistory = params.lineHistory;
    return s;
}

QDateTime TSysset::GetServerNow()
{
    return m_zuvor->serverNow();
}

void TSysset::SyncLocalClock()
{
    const QDateTime now = GetServerNow();
    // An unreachable server yields an invalid time, and the PC's clock is then left alone.
    if (now.isValid())
        m_clockSetter.setLocalTime(now);
}

bool TSysset::ConnectCenterDB()
{
    // Closed before the settings are built, so an unreadable login leaves no connection to the
    // previous centre behind. The server and login come from params.
    m_center->close();
    DbSettings s;
    if (!CenterDbSettings(m_conf, params, &s))
        return false;
    m_center->reconfigure(s);
    return m_center->open();
}

// ---- notices --------------------------------------------------------------

void TSysset::setServerInUse(const QString &ip)
{
    m_serverInUse = ip;
}

bool TSysset::isTrustedServer(const QString &ip) const
{
    // The empty test keeps a sender without an address from matching while no server is in use
    // yet. The comparison is textual, so trustedServers entries must be written the way ipText
    // prints them.
    return (!m_serverInUse.isEmpty() && ip == m_serverInUse) || m_conf.trustedServers.contains(ip);
}

// Once a server is in use, the ordinary trust rule applies. Before that, a question sent to one
// host accepts that host alone, and a broadcast accepts the listed servers, or any sender if the
// list is empty.
bool TSysset::acceptsDiscoveryReply(const QString &from) const
{
    if (!m_serverInUse.isEmpty())
        return isTrustedServer(from);
    // A subnet's broadcast address cannot be recognised without its netmask, so the target is
    // compared with the broadcast address of each local interface.
    bool broadcast = m_discoveryTarget.isNull() || m_discoveryTarget == QHostAddress(QHostAddress::Broadcast);
    for (const QNetworkInterface &nic : QNetworkInterface::allInterfaces())
        for (const QNetworkAddressEntry &entry : nic.addressEntries())
            if (!entry.broadcast().isNull() && entry.broadcast() == m_discoveryTarget)
                broadcast = true;
    if (!broadcast)
        return from == ipText(m_discoveryTarget);
    return m_conf.trustedServers.isEmpty() || m_conf.trustedServers.contains(from);
}

void TSysset::logIgnored(const QString &from, const QByteArray &code)
{
    // A sender that keeps trying must not fill the log.
    static QElapsedTimer clock;
    // An elapsed timer rather than the time of day, because SyncLocalClock can move the latter.
    // After an entry at 10000 ms, the sender is silent until 70000 ms.
    if (!clock.isValid())
        clock.start();
    const auto last = m_ignoredLogged.constFind(from);
    if (last != m_ignoredLogged.cend() && clock.elapsed() - *last < 60000)
        return;
    // Updated only when a line is written, so a sender that never pauses still shows up once a
    // minute. The key is the sender alone, so different codes share one limit.
    m_ignoredLogged.insert(from, clock.elapsed());
    qWarning().noquote() << "ignored" << QString::fromLatin1(code) << "from untrusted address" << from
                         << "(logged once a minute)";
}

void TSysset::udpMainUDPRead(const QByteArray &datagram, const QHostAddress &sender)
{
    if (datagram.size() < 3)
        return;
    const QByteArray code = datagram.left(3);
    const QString from = ipText(sender);
    if (code == "910") {
        // During discovery only the asked server (or a trusted one after a
        // broadcast) may answer; once the desk runs, only the server in use.
        if (acceptsDiscoveryReply(from)) {
            // Set before the signal so that slots already see the new address.
            mainServerIp = from;
            emit mainServerFound(from);
        } else {
            logIgnored(from, code);
        }
        return;
    }
    // Other codes are dropped before the trust check and therefore leave no log entry.
    if (code != "202" && code != "130" && code != "131")
        return;
    if (!isTrustedServer(from)) {
        logIgnored(from, code);
        return;
    }
    if (code == "202") {
        mainServerIp = from;
        // A listed server that sends this notice becomes the one in use; the former one is then
        // obeyed only if it is listed too.
        m_serverInUse = from;
        // A notice from the server already connected changes nothing. One from another server
        // closes the connection, and the block below reopens it there.
        if (mainServerIp != connectedDbServer && m_zuvor->isOpen())
            m_zuvor->close();
        if (!m_zuvor->isOpen()) {
            // Recorded before the attempt. If that fails the database stays closed, so the next
            // notice from the same server tries again.
            connectedDbServer = mainServerIp;
            if (connectVenueDb(mainServerIp, kVenueCatalog))
                ShowMsg(m_prompter, kReconnected);
            else
                reportConnectFailure();
        }
    } else if (code == "130") {
        // A repeated notice must not drop and reopen a connection that is already on the training
        // database.
        if (!usingTrainingDb)
            SwitchToTrainingDb();
    } else if (usingTrainingDb) {
        SwitchBackFromTrainingDb();
    }
}

void TSysset::SwitchToTrainingDb()
{
    if (!params.trainingDbEnabled)
        return;
    m_zuvor->close();
    // The final argument makes the training host win over a host named in the configuration.
    if (!connectVenueDb(params.trainingDbHost, params.trainingDbName, nullptr, true))
        reportConnectFailure();
    // Set even when the connection failed, so that a later "131" still leads back to the venue
    // database.
    usingTrainingDb = true;
}

void TSysset::SwitchBackFromTrainingDb()
{
    m_zuvor->close();
    // mainServerIp may have changed in the meantime, so this returns to the latest known server,
    // with a configured host taking precedence again.
    if (!connectVenueDb(mainServerIp, kVenueCatalog))
        reportConnectFailure();
    usingTrainingDb = false;
}

} // namespace sw
