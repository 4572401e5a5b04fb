#include "app/RunOnce.h"
#include "app/StartUp.h"
#include "app/Sysset.h"
#include "base/Clock.h"
#include "base/DeskLog.h"
#include "base/Prompter.h"
#include "base/RuntimeDir.h"
#include "desk/DeskServices.h"
#include "desk/Mainfrm.h"
#include "devices/CardPrinterDriver.h"
#include "devices/M1Driver.h"
#include "reports/PdfFolderSink.h"
#include "ui/ButtonLetters.h"
#include "ui/MessageBoxPrompter.h"
#include "ui/ModalRunner.h"
#include "ui/PrinterSink.h"
#include "ui/StartProgress.h"
#include "ui/Translations.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostInfo>

#include <cstdio>

namespace {

// A "--config" without a value after it falls back to the default. applicationDirPath needs the
// application object, so this can be called only once app exists.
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
    // Answered before any window system is needed.
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--help") == 0 || qstrcmp(argv[i], "-h") == 0) {
            std::fputs("用法: storewine [--config sysconf.ini]\n"
                       "存酒管理: 酒吧台的存酒、取酒、确认存酒、借酒。\n"
                       "\n"
                       "  --config 文件   配置文件(默认: 程序目录下的sysconf.ini)\n"
                       "  -h, --help      显示本说明\n"
                       "\n"
                       "配置项见README.md; 场所的数据库与报表设计用storewinectl管理。\n",
                       stdout);
            return 0;
        }
    sw::NameRuntimeDir();
    QApplication app(argc, argv);
    sw::InstallButtonLetters(&app);
    app.setApplicationName(QString());
    sw::InstallChineseTranslations(app);

    sw::MessageBoxPrompter prompter;
    const QString config = QFileInfo(configPath(app.arguments())).absoluteFilePath();
    // Where the platform keeps a program's logs elsewhere than the working
    // folder and stderr (Windows), all of the desk's go there; the paths in
    // the configuration are its own folder's, never the working folder's.
    if (const QString logs = sw::DeskLogFolder(); sw::LogMessagesTo(logs)) {
        QDir::setCurrent(logs);
        qInfo().noquote() << "storewine started with" << config;
    }
    sw::RunOnce guard;
    const QString display = qEnvironmentVariable("DISPLAY", qEnvironmentVariable("WAYLAND_DISPLAY"));
    guard.setDescription(sw::DeskInstance{QCoreApplication::applicationPid(), display, config}.toLine());
    if (QByteArray running; guard.IsAlreadyRunning(&running)) {
        // The other window may be on another display or serve another venue.
        bool otherVenue = false;
        const QString notice = sw::OtherDeskNotice(sw::DeskInstance::fromLine(running), config, &otherVenue);
        std::fputs((notice + QLatin1Char('\n')).toUtf8().constData(), stderr);
        if (otherVenue) {
            sw::ShowMsg(prompter, notice);
            return 1;
        }
        return 0;
    }

    sw::Clock clock;
    sw::SystemClockSetter clockSetter;
    sw::TSysset sysset(prompter, clock, clockSetter);
    sw::StartUp startUp(sysset, config);
    sw::StartProgress progress;
    startUp.setProgress([&progress](const QString &step) { progress.step(step); });
    if (!startUp.RunStartUp())
        return 0;
    progress.step(QStringLiteral("正在打开存取酒台…"));

    // Slips go to the venue's printer, or to numbered PDF files where the
    // configuration names a folder (the demo, a venue without a printer).
    sw::PrinterSink printer(sysset.conf().printerName, &prompter);
    sw::PdfFolderSink pdfFolder(sysset.conf().pdfFolder);
    sysset.setPrintSink(sysset.conf().pdfFolder.isEmpty() ? static_cast<sw::PrintSink *>(&printer) : &pdfFolder);
    const auto reader = sw::createM1Driver(sysset.conf());
    const auto cardPrinter = sw::createCardPrinterDriver(sysset.conf());
    sysset.setCardPrinter(cardPrinter.get());
    sw::ExecModalRunner runner;
    // Every screen's services, on the venue connection the start-up opened.
    sw::DeskServices services(sysset);
    sw::TfrmMain window(sysset, services, runner, reader.get(), QHostInfo::localHostName());
    QObject::connect(&guard, &sw::RunOnce::activationRequested, &window, [&window] {
        window.showNormal();
        window.raise();
        window.activateWindow();
    });
    progress.close();
    if (!window.StartSession())
        return 0;
    return app.exec();
}
