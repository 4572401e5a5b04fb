// How long the member centre takes to answer "this member's bottles at
// every branch", as the bar's card editor asks it: ChainBranches::heldFor,
// one branch after another through postgres_fdw.
//
//   chainbench --config centre.ini --members FILE [--rounds 3] [--except NO] [--retry-after MS]
//
// FILE holds one member id a line. --retry-after: how long a branch that
// did not answer is named without being asked (the desk's 30 s by default;
// 0 asks it every time). Prints the latency of each lookup's
// median, 95th percentile and worst over every member and round, the lines
// found, and the branches named as not answering.

#include "BenchConfig.h"

#include "db/Db.h"
#include "storedwine/ChainBranches.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <vector>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto option = [&](const QString &name, const QString &fallback) { return bench::option(args, name, fallback); };
    QTextStream out(stdout);
    QString error;
    sw::DbSettings settings;
    if (!bench::databaseOf(option(QStringLiteral("--config"), QStringLiteral("centre.ini")), &settings, &error)) {
        out << "chainbench: " << error << Qt::endl;
        return 1;
    }
    QFile file(option(QStringLiteral("--members"), QStringLiteral("members.txt")));
    if (!file.open(QIODevice::ReadOnly)) {
        out << "chainbench: cannot read " << file.fileName() << Qt::endl;
        return 1;
    }
    QStringList members;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            members << QString::fromUtf8(line.trimmed());
    const int rounds = option(QStringLiteral("--rounds"), QStringLiteral("3")).toInt();
    const QString except = option(QStringLiteral("--except"), QString());
    sw::Db db(settings);
    if (!db.open(&error)) {
        out << "chainbench: " << error << Qt::endl;
        return 1;
    }
    sw::ChainBranches chain(db, sw::CodecKeys());
    if (const QString retry = option(QStringLiteral("--retry-after"), QString()); !retry.isEmpty())
        chain.setRetryAfter(retry.toInt());
    // The first lookup opens a connection to every branch, as a desk's first
    // card of the night does; it is reported apart.
    QElapsedTimer t;
    t.start();
    sw::ChainBranches::Held first = chain.heldFor(members.value(0), except);
    const double connectMs = double(t.nsecsElapsed()) / 1e6;
    std::vector<double> ms;
    qint64 lines = 0;
    QStringList unreachable = first.unreachable;
    for (int r = 0; r < rounds; ++r)
        for (const QString &m : std::as_const(members)) {
            t.restart();
            const sw::ChainBranches::Held held = chain.heldFor(m, except);
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
            lines += held.lines.size();
            for (const QString &u : held.unreachable)
                if (!unreachable.contains(u))
                    unreachable << u;
        }
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))]; };
    out << QStringLiteral("first %1 ms; median %2 ms, p95 %3 ms, worst %4 ms over %5 lookups; %6 lines a lookup; "
                          "not answering: %7")
               .arg(connectMs, 0, 'f', 1)
               .arg(at(0.5), 0, 'f', 1)
               .arg(at(0.95), 0, 'f', 1)
               .arg(ms.empty() ? 0.0 : ms.back(), 0, 'f', 1)
               .arg(ms.size())
               .arg(ms.empty() ? 0.0 : double(lines) / double(ms.size()), 0, 'f', 1)
               .arg(unreachable.isEmpty() ? QStringLiteral("none") : unreachable.join(QStringLiteral(", ")))
        << Qt::endl;
    return 0;
}
