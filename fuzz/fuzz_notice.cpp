// Datagrams on the desk's UDP port: anyone on the venue's network can send
// one, from any address; a notice may move the database connection only
// when it comes from the trusted server.
#include "app/SysConf.h"
#include "app/Sysset.h"
#include "base/Clock.h"
#include "base/Prompter.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdint>

namespace {

class Silent : public sw::Prompter
{
public:
    int showMessage(const QString &, const QString &, int) override { return sw::AnswerOk; }
};

class NoClockSetter : public sw::ClockSetter
{
public:
    bool setLocalTime(const QDateTime &) override { return false; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_notice";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir dir;
    static Silent prompter;
    static sw::Clock clock;
    static NoClockSetter setter;
    static sw::TSysset *sys = [] {
        auto *s = new sw::TSysset(prompter, clock, setter);
        sw::SysConf conf;
        conf.baseDir = dir.path();
        conf.database.engine = sw::Engine::Sqlite;
        conf.database.file = dir.filePath(QStringLiteral("venue.db"));
        conf.trustedServers = {QStringLiteral("127.0.0.1")};
        s->setConf(conf);
        s->setDiscoveryTarget(QHostAddress(QStringLiteral("127.0.0.1")));
        return s;
    }();
    if (size < 1)
        return 0;
    static const QHostAddress senders[]
        = {QHostAddress(QStringLiteral("127.0.0.1")), QHostAddress(QStringLiteral("127.0.0.2")),
           QHostAddress(QStringLiteral("::ffff:127.0.0.1")), QHostAddress()};
    const QHostAddress &sender = senders[data[0] % 4];
    sys->udpMainUDPRead(QByteArray(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1)), sender);
    // Whatever arrived, only the trusted server may have become the one in use.
    if (!sys->mainServerIp.isEmpty() && sys->mainServerIp != QLatin1String("127.0.0.1"))
        abort();
    return 0;
}
