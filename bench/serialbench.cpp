// How long a bar PC waits for a number: the daily bill number (drawn in a
// transaction of its own, on a second connection) and the running serial.
//
//   serialbench --config sysconf.ini [--draws 500]

#include "BenchConfig.h"

#include "app/Serials.h"
#include "base/Clock.h"
#include "db/Db.h"
#include "db/DbSettings.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto option = [&](const QString &name, const QString &fallback) { return bench::option(args, name, fallback); };
    QTextStream out(stdout);
    const QString config = option(QStringLiteral("--config"), QStringLiteral("sysconf.ini"));
    const int draws = option(QStringLiteral("--draws"), QStringLiteral("500")).toInt();
    QString error;
    sw::DbSettings settings;
    if (!bench::databaseOf(config, &settings, &error)) {
        out << "serialbench: " << error << Qt::endl;
        return 1;
    }
    sw::Db db(settings);
    if (!db.open(&error)) {
        out << "serialbench: " << error << Qt::endl;
        return 1;
    }
    sw::Clock clock;
    // Handed to each daily draw as its log directory and deleted when main returns, so the run
    // leaves no log files behind in a venue's own directories.
    QTemporaryDir logs;
    // Taken once, so that a run crossing midnight still asks for the numbers of one day.
    const QString day = QDate::currentDate().toString(Qt::ISODate);
    QElapsedTimer t;
    // The clock starts after the connection is open, so connecting is not charged to the draws.
    t.start();
    // Zero counts as a failed draw and ends the run with exit code 1, so a mean is printed only
    // when every draw succeeded.
    for (int i = 0; i < draws; ++i)
        if (sw::GetIdentityID(db, QStringLiteral("BENCH"), day, clock, logs.path()) == 0) {
            out << "serialbench: a daily draw failed" << Qt::endl;
            return 1;
        }
    // Nanoseconds to milliseconds, then the mean: 500 draws in 1,000,000,000 ns are 1000 ms, or
    // 2.00 ms a draw.
    const double daily = double(t.nsecsElapsed()) / 1e6 / draws;
    t.restart();
    for (int i = 0; i < draws; ++i)
        if (sw::NextSerial(db, QStringLiteral("BENCH")) == 0) {
            out << "serialbench: a serial draw failed" << Qt::endl;
            return 1;
        }
    const double running = double(t.nsecsElapsed()) / 1e6 / draws;
    out << QStringLiteral("daily %1 ms/draw, running %2 ms/draw (%3 draws each)")
               .arg(daily, 0, 'f', 2)
               .arg(running, 0, 'f', 2)
               .arg(draws)
        << Qt::endl;
    return 0;
}
