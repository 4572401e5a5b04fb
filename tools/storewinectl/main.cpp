/*
 * Runs one store command from the shell without a display, handing its arguments and both output
 * streams to runCommand and exiting with the code that returns.
 */
#include "Commands.h"

#include "base/RuntimeDir.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Painting slips needs a GUI application object but never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    sw::NameRuntimeDir();
    QGuiApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("storewinectl"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = app.arguments();
    // Drops the program's own name, so the command word comes first in the list.
    args.removeFirst();
    const int rc = sw::ctl::runCommand(args, out, err);
    out.flush();
    err.flush();
    return rc;
}
