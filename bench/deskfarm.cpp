// Many bar PCs in one process, for measuring what polling costs the
// database server: each desk is the real main window (its two 800 ms
// timers, its queue refresh code) with its own connection, as at the bar,
// only not shown. Built against any tree of the desk (see CMakeLists.txt).
//
//   deskfarm --config sysconf.ini [--desks 50] [--seconds 30] [--request-every MS]

#if __has_include("base/Prompter.h")
#include "base/Clock.h"
#include "base/IniFile.h"
#include "base/Prompter.h"
#else
#include "app/Clock.h"
#include "app/IniFile.h"
#include "app/Prompter.h"
#endif
#include "app/SysConf.h"
#include "app/Sysset.h"
#include "db/Db.h"
// The main window moved from session/ to desk/; a tree from before the move
// is still measured.
#if __has_include("desk/Mainfrm.h")
#include "desk/Mainfrm.h"
#else
#include "session/Mainfrm.h"
#endif
#include "ui/ModalRunner.h"

#include <QApplication>

#include <atomic>
#include <chrono>
#include <thread>

#include <QDateTime>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

#include <memory>
#include <vector>

namespace {

class NoClockSetter : public sw::ClockSetter
{
public:
    bool setLocalTime(const QDateTime &) override { return true; }
};

QString option(const QStringList &args, const QString &name, const QString &fallback)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
}

struct Desk
{
    sw::LogPrompter prompter;
    sw::Clock clock;
    NoClockSetter setter;
    sw::ExecModalRunner runner;
    std::unique_ptr<sw::TSysset> sys;
    std::unique_ptr<sw::TfrmMain> window;
};

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString config = option(args, QStringLiteral("--config"), QStringLiteral("sysconf.ini"));
    const int desks = option(args, QStringLiteral("--desks"), QStringLiteral("50")).toInt();
    const int seconds = option(args, QStringLiteral("--seconds"), QStringLiteral("30")).toInt();
    const int requestEvery = option(args, QStringLiteral("--request-every"), QStringLiteral("0")).toInt();
    QTextStream out(stdout), err(stderr);

    sw::IniFile ini;
    ini.load(config);
    sw::SysConf conf;
    QString error;
    if (!sw::loadSysConf(ini, QFileInfo(config).absolutePath(), &conf, &error)) {
        err << error << Qt::endl;
        return 1;
    }
    std::vector<std::unique_ptr<Desk>> farm;
    for (int i = 0; i < desks; ++i) {
        auto d = std::make_unique<Desk>();
        d->sys = std::make_unique<sw::TSysset>(d->prompter, d->clock, d->setter);
        d->sys->setConf(conf);
        if (!d->sys->acZuVor().open(&error) || !d->sys->LoadSystemParameters(&error)) {
            err << "desk " << i << ": " << error << Qt::endl;
            return 1;
        }
        d->sys->operatorName = QStringLiteral("测量");
        d->window = std::make_unique<sw::TfrmMain>(*d->sys, d->runner, nullptr, QStringLiteral("BENCH-%1").arg(i));
        farm.push_back(std::move(d));
    }

    // A room raising a retrieval request now and then, as a busy night does:
    // a terminal of its own, on a thread of its own, so that the desks'
    // event loop cannot hold it back.
    std::atomic<bool> stop{false};
    std::atomic<int> raised{0};
    std::thread room;
    if (requestEvery > 0) {
        const QString day = farm.front()->sys->GetSystemDate();
        room = std::thread([&, day] {
            sw::Db rooms(conf.database);
            QString why;
            if (!rooms.open(&why))
                return;
            while (!stop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(requestEvery));
                if (stop)
                    break;
                rooms.exec(QStringLiteral("INSERT INTO StoredWineCallFromRoom (SWM_No, SWCFR_RoomNo, SWCFR_CallClerk, "
                                          "SWCFR_CallTime, SWCFR_SysDate, SWCFR_IfPrinted) VALUES (:no, :room, :clerk, "
                                          ":at, :day, 1)"),
                           {{QStringLiteral("no"), QStringLiteral("1")},
                            {QStringLiteral("room"), QStringLiteral("V01")},
                            {QStringLiteral("clerk"), QStringLiteral("测量")},
                            {QStringLiteral("at"), QDateTime::currentDateTime()},
                            {QStringLiteral("day"), day}});
                ++raised;
            }
        });
    }
    out << "ready " << desks << Qt::endl; // the bench starts measuring here
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    stop = true;
    if (room.joinable())
        room.join();
    out << "done " << desks << " desks, " << seconds << " s, " << raised << " requests" << Qt::endl;
    return 0;
}
