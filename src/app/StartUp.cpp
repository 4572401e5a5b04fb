#include "app/StartUp.h"

#include "app/ServerLink.h"
#include "app/Sysset.h"
#include "base/Codecs.h"
#include "base/IniFile.h"
#include "base/Prompter.h"
#include "base/Pubs.h"
#include "db/Db.h"
#include "db/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTcpSocket>

namespace sw {
namespace {

// "." is the suite's name for this PC.
QString hostOf(const QString &address)
{
    // Applied only where a connection is made; mainServerIp itself keeps the address as it was
    // given.
    return address == QLatin1String(".") ? QStringLiteral("127.0.0.1") : address;
}

} // namespace

StartUp::StartUp(TSysset &sys, const QString &configPath)
    : m_sys(sys)
    , m_configPath(configPath)
{
}

QString StartUp::versionMessage(int version)
{
    QString text = QString::number(version);
    // The version is kept in hundredths, so 599 is shown as 5.99.
    text.insert(1, QLatin1Char('.'));
    return QStringLiteral("该Exe文件需(6.00)版本的数据库,\r当前数据库的版本为(") + text + QStringLiteral("),")
        + QStringLiteral("\r") + QStringLiteral("请与供应商联系!");
}

// The result is false in every case, so a caller can leave with "return stop(...)". An empty
// message ends the start without a window.
bool StartUp::stop(const QString &message)
{
    if (!message.isEmpty())
        ShowMsg(m_sys.prompter(), message);
    return false;
}

void StartUp::say(const QString &step) const
{
    if (m_progress)
        m_progress(step);
}

bool StartUp::findMainServer()
{
    const SysConf &conf = m_sys.conf();
    if (conf.designatedServer != 0) {
        m_sys.mainServerIp = conf.dataServerIp;
        return true;
    }
    const quint16 port = quint16(conf.discoveryPort > 0 ? conf.discoveryPort : conf.udpPort);
    const QHostAddress target(conf.discoveryAddress);
    m_sys.setDiscoveryTarget(target);
    QString error;
    if (!m_sys.udpMain().sendDiscovery(target, port, &error))
        return stop(
            QStringLiteral("连接主服务器失败,无法向%1发送查找主服务器的消息: %2").arg(conf.discoveryAddress, error));
    const double most = conf.discoveryWaits * conf.discoveryWaitMs / 1000.0;
    for (int wait = 0; m_sys.mainServerIp.isEmpty() && wait < conf.discoveryWaits; ++wait) {
        if (wait > 0)
            say(QStringLiteral("正在查找主服务器(%1)…已等%2秒,最多%3秒")
                    .arg(conf.discoveryAddress, QString::number(wait * conf.discoveryWaitMs / 1000.0, 'f', 1),
                         QString::number(most, 'f', 1)));
        DelayWithMessages(conf.discoveryWaitMs);
    }
    if (!m_sys.mainServerIp.isEmpty())
        return true;
    return stop(QStringLiteral("连接主服务器失败,请检查主服务器程序是否开启。"));
}

bool StartUp::RunStartUp()
{
    // 1-2: the program folder and the configuration.
    m_sys.exePath = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    IniFile ini;
    SysConf conf;
    QString error;
    // A missing file leaves every default, as on Windows.
    if (!ini.loadOptional(m_configPath, &error))
        return stop(QStringLiteral("无法读取配置文件%1: %2").arg(QDir::toNativeSeparators(m_configPath), error));
    if (!loadSysConf(ini, QFileInfo(m_configPath).absolutePath(), &conf, &error))
        return stop(error);
    m_sys.setConf(conf);

    // 3
    m_sys.companyBigLogo.clear();
    m_sys.companySmallLogo.clear();
    m_sys.companyLoginImage.clear();
    m_sys.userLogo.clear();

    // 4: the listener, unless the server is named in the configuration.
    if (conf.designatedServer == 0) {
        switch (m_sys.udpMain().open(quint16(conf.udpPort), conf.udpBindAddress)) {
        case ServerLink::OpenResult::Ok:
            break;
        case ServerLink::OpenResult::PortInUse:
            return stop(QStringLiteral("Udp端口已被占用，请重新选择!"));
        case ServerLink::OpenResult::Failed:
            return stop(QStringLiteral("初始化UDP通讯协议失败!"));
        }
    }

    // 5
    say(QStringLiteral("正在查找主服务器(%1)…")
            .arg(conf.designatedServer != 0 ? conf.dataServerIp : conf.discoveryAddress));
    if (!findMainServer())
        return false;
    m_sys.setServerInUse(m_sys.mainServerIp);

    // 6: the stream connection. Other socket errors are not reported here;
    // the first request then fails with their own text.
    QTcpSocket tcp;
    tcp.connectToHost(hostOf(m_sys.mainServerIp), quint16(conf.tcpPort));
    if (!tcp.waitForConnected(conf.tcpTimeoutMs)) {
        switch (tcp.error()) {
        case QAbstractSocket::ConnectionRefusedError:
            return stop(QStringLiteral("连接主服务器失败,请检查主服务器程序是否开启."));
        case QAbstractSocket::AddressInUseError:
        case QAbstractSocket::SocketAddressNotAvailableError:
            return stop(QStringLiteral("TCP端口已被占用，请重新选择!"));
        case QAbstractSocket::UnsupportedSocketOperationError:
        case QAbstractSocket::SocketResourceError:
            return stop(QStringLiteral("初始化TCP通讯协议失败!"));
        default:
            break;
        }
    }

    // 7: the site record.
    say(QStringLiteral("正在从主服务器%1读取场所信息…").arg(m_sys.mainServerIp));
    m_sys.clientInfo.presetOptions();
    QByteArray reply;
    StreamResult r
        = FetchServerStream(tcp, QStringLiteral("STREAM_CLIENTINFO"), &reply, conf.tcpTimeoutMs, conf.streamDeadlineMs);
    if (!r.ok && !r.chunkFailure)
        return stop(r.error);
    if (r.chunkFailure)
        ShowMsg(m_sys.prompter(), r.error);
    m_sys.clientInfo.apply(reply);
    m_sys.saPasswordCipher = m_sys.clientInfo.text(SiteRecord::DbPassword);

    // 8: the database password.
    m_sys.acZuVor().close();
    const QByteArray plain = DecryptStoredPassword(m_sys.saPasswordCipher, conf.keys.dbPasswordKey, 0, &error);
    if (!error.isEmpty())
        return stop(QStringLiteral("SQL Server登录密码不对!"));
    m_sys.saPassword = TrimBlanks(QString::fromUtf8(plain));

    // 9: the venue database; the desk goes on without it.
    say(QStringLiteral("正在连接场所数据库…"));
    m_sys.connectedDbServer = m_sys.mainServerIp;
    if (!m_sys.connectVenueDb(hostOf(m_sys.mainServerIp), QStringLiteral("ZUVor"))) {
        const QString refusal = m_sys.acZuVor().serverRefusal();
        ShowMsg(m_sys.prompter(),
                refusal.isEmpty() ? QStringLiteral("连接网络数据库失败，有部分功能暂时不能使用!") : refusal);
    }

    // 10: the images, then the stream connection is done with.
    say(QStringLiteral("正在读取场所图片…"));
    const QList<QPair<const char *, QByteArray *>> images = {{"STREAM_COMPANY_BIGLOGO", &m_sys.companyBigLogo},
                                                             {"STREAM_COMPANY_SMALLLOGO", &m_sys.companySmallLogo},
                                                             {"STREAM_COMPANY_LOGINIMAGE", &m_sys.companyLoginImage},
                                                             {"STREAM_USER_LOGO", &m_sys.userLogo}};
    for (const auto &[name, target] : images) {
        r = FetchServerStream(tcp, QLatin1String(name), target, conf.tcpTimeoutMs, conf.streamDeadlineMs);
        if (!r.ok && !r.chunkFailure)
            return stop(r.error);
        if (r.chunkFailure)
            ShowMsg(m_sys.prompter(), r.error);
    }
    tcp.disconnectFromHost();

    // 11
    const int version = m_sys.GetDatabaseVersion(&error);
    if (version < 0)
        return stop(error);
    if (version < 600)
        return stop(versionMessage(version));
    // The desk's own tables: the desk never upgrades the shared database by
    // itself, other PCs may still run the version it was made for.
    const int own = schemaVersion(m_sys.acZuVor(), &error);
    if (own < 0)
        return stop(error);
    if (const QString problem = schemaVersionProblem(own); !problem.isEmpty())
        return stop(problem);

    // 12-14
    say(QStringLiteral("正在读取系统参数…"));
    if (!m_sys.LoadSystemParameters(&error))
        return stop(error);
    // Member cards and the chain's other branches are read on the member
    // centre. The desk works without it (its reads say it cannot be
    // reached, and open it again when asked), so a centre that does not
    // answer now stops nothing.
    if (m_sys.params.vipWithCenter) {
        say(QStringLiteral("正在连接会员中心…"));
        m_sys.ConnectCenterDB();
    }
    m_sys.readerKind = m_sys.clientInfo.readerKind();
    if (conf.syncClock)
        m_sys.SyncLocalClock();
    return true;
}

} // namespace sw
