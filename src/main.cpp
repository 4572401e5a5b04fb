#include "app/Clock.h"
#include "app/RunOnce.h"
#include "app/StartUp.h"
#include "app/Sysset.h"
#include "ui/MessageBoxPrompter.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>

namespace {

QString configPath(const QStringList &args)
{
    const qsizetype at = args.indexOf(QStringLiteral("--config"));
    if (at >= 0 && at + 1 < args.size())
        return QFileInfo(args[at + 1]).absoluteFilePath();
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("sysconf.ini"));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setApplicationName(QString());
    app.setQuitOnLastWindowClosed(true);

    sw::RunOnce guard;
    if (guard.IsAlreadyRunning())
        return 0;

    sw::MessageBoxPrompter prompter;
    sw::Clock clock;
    sw::SystemClockSetter clockSetter;
    sw::TSysset sysset(prompter, clock, clockSetter);
    sw::StartUp startUp(sysset, configPath(app.arguments()));
    if (!startUp.RunStartUp())
        return 0;

    // The session (main window and login) starts here.
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("存酒管理"));
    window.resize(1024, 700);
    QObject::connect(&guard, &sw::RunOnce::activationRequested, &window, [&window] {
        window.showNormal();
        window.raise();
        window.activateWindow();
    });
    window.show();
    return app.exec();
}
