#include "app/RunOnce.h"
#include "app/StartUp.h"
#include "app/Sysset.h"
#include "base/Clock.h"
#include "devices/M1Driver.h"
#include "reports/PdfFolderSink.h"
#include "session/Mainfrm.h"
#include "ui/MessageBoxPrompter.h"
#include "ui/ModalRunner.h"
#include "ui/PrinterSink.h"
#include "ui/Translations.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostInfo>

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
    sw::InstallChineseTranslations(app);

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

    // Slips go to the venue's printer, or to numbered PDF files where the
    // configuration names a folder (the demo, a venue without a printer).
    sw::PrinterSink printer(sysset.conf().printerName);
    sw::PdfFolderSink pdfFolder(sysset.conf().pdfFolder);
    sysset.setPrintSink(sysset.conf().pdfFolder.isEmpty() ? static_cast<sw::PrintSink *>(&printer) : &pdfFolder);
    const auto reader = sw::createM1Driver(sysset.conf());
    sw::ExecModalRunner runner;
    sw::TfrmMain window(sysset, runner, reader.get(), QHostInfo::localHostName());
    QObject::connect(&guard, &sw::RunOnce::activationRequested, &window, [&window] {
        window.showNormal();
        window.raise();
        window.activateWindow();
    });
    if (!window.StartSession())
        return 0;
    return app.exec();
}
