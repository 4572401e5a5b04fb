// How long the stock dashboard's figures take to load on a venue's history:
// a fresh connection's first load (the dashboard opening) and the loads
// after it (a refresh), median and worst of the rounds; and the change
// check the desk asks on every tick while the dashboard is shown.
//
//   dashboardbench --config sysconf.ini [--rounds 5]

#include "BenchConfig.h"

#include "db/Db.h"
#include "db/DbSettings.h"
#include "queries/StockDashboard.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto option = [&](const QString &name, const QString &fallback) { return bench::option(args, name, fallback); };
    QTextStream out(stdout);
    const QString config = option(QStringLiteral("--config"), QStringLiteral("sysconf.ini"));
    const int rounds = qMax(1, option(QStringLiteral("--rounds"), QStringLiteral("5")).toInt());
    QString error;
    sw::DbSettings settings;
    if (!bench::databaseOf(config, &settings, &error)) {
        out << "dashboardbench: " << error << Qt::endl;
        return 1;
    }
    sw::Db db(settings);
    QElapsedTimer t;
    t.start();
    if (!db.open(&error)) {
        out << "dashboardbench: " << error << Qt::endl;
        return 1;
    }
    sw::DashboardFigures f;
    if (!sw::StockDashboard(db).load(QDate::currentDate(), &f, &error)) {
        out << "dashboardbench: " << error << Qt::endl;
        return 1;
    }
    const double first = double(t.nsecsElapsed()) / 1e6;
    QList<double> times;
    for (int i = 0; i < rounds; ++i) {
        t.restart();
        sw::StockDashboard(db).load(QDate::currentDate(), &f, &error);
        times << double(t.nsecsElapsed()) / 1e6;
    }
    std::sort(times.begin(), times.end());
    // The tick's question, with the history head as a venue keeping it asks.
    QList<double> checks;
    sw::StockDashboard::Signature signature;
    for (int i = 0; i < 200; ++i) {
        t.restart();
        if (!sw::StockDashboard(db).signature(QDate::currentDate(), true, &signature)) {
            out << "dashboardbench: the change check failed" << Qt::endl;
            return 1;
        }
        checks << double(t.nsecsElapsed()) / 1e6;
    }
    std::sort(checks.begin(), checks.end());
    const qint64 lines = db.scalar(QStringLiteral("Select Count(*) From StoredWine")).toLongLong();
    out << QStringLiteral("%1: %2 lines; opening %3 ms; refresh median %4 ms, worst %5 ms; %6 expiring, %7 bars, "
                          "%8 drinks; change check median %9 ms, worst %10 ms")
               .arg(settings.engine == sw::Engine::Sqlite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL"))
               .arg(lines)
               .arg(first, 0, 'f', 1)
               .arg(times.at(times.size() / 2), 0, 'f', 1)
               .arg(times.last(), 0, 'f', 1)
               .arg(f.expiring.size())
               .arg(f.bottlesPerBar.size())
               .arg(f.bottlesPerDrink.size())
               .arg(checks.at(checks.size() / 2), 0, 'f', 2)
               .arg(checks.last(), 0, 'f', 2)
        << Qt::endl;
    return 0;
}
