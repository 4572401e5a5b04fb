// Slips through the real print system: a CUPS server of the test's own on
// loopback with a queue of Debian's cups-pdf printer, whose output is read
// back as PDF.
#include "reports/DefaultDesigns.h"
#include "reports/ReportPrinter.h"
#include "ui/PrinterSink.h"

#include "support/PdfText.h"
#include "support/TestSysset.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace sw;
using namespace sw::test;

namespace {

// The server, the backend and the printer description must all be present; initTestCase() checks
// the three before anything is started.
const QString kCupsd = QStringLiteral("/usr/sbin/cupsd");
const QString kBackend = QStringLiteral("/usr/lib/cups/backend/cups-pdf");
const QString kPpd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd");

// False when the file cannot be opened, which is how start() learns that the user running the test
// may not write to /etc/cups.
bool writeFile(const QString &path, const QString &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}

// cupsd in the foreground with everything under one folder, listening on
// loopback only; cups-pdf reads its settings from a file named after the
// queue's device in /etc/cups, which points its output into that folder.
class CupsServer
{
public:
    bool start(QString *why)
    {
        const QString d = m_dir.path();
        for (const char *sub : {"spool", "cache", "state", "ppd", "out"})
            QDir(d).mkpath(QString::fromLatin1(sub));
        QDir(d).mkpath(QStringLiteral("tmp"));
        // QFileDevice flags are hexadecimal digits per class of user, not octal: 0x7777 grants
        // read, write and execute to everyone, so a process under another account can use the
        // folder too.
        QFile::setPermissions(d + QStringLiteral("/tmp"), QFileDevice::Permissions(0x7777));
        {
            // Port 0 lets the system pick a free port. The inner block closes the probe again,
            // since cupsd could not bind a port still held here.
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            m_port = probe.serverPort();
        }
        // The process number keeps runs side by side apart. The same name goes into the queue's
        // device and into the name of the settings file, and cups-pdf finds its settings only if
        // the two agree.
        m_instance = QStringLiteral("storewine-test-%1").arg(QCoreApplication::applicationPid());
        // Writing stops at the first file that fails. "Label 1" makes cups-pdf put the job number
        // into the file name, so two slips with the same title do not overwrite each other.
        const bool written
            = writeFile(d + QStringLiteral("/cupsd.conf"),
                        QStringLiteral("Listen 127.0.0.1:%1\nBrowsing No\nWebInterface No\nLogLevel info\n"
                                       "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow from "
                                       "127.0.0.1\n</Location>\n<Policy default>\n  <Limit All>\n    Order "
                                       "deny,allow\n  </Limit>\n</Policy>\n")
                            .arg(m_port))
            && writeFile(d + QStringLiteral("/cups-files.conf"),
                         QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/tmp\nCacheDir %1/cache\n"
                                        "StateDir %1/state\nErrorLog %1/error_log\nAccessLog %1/access_log\n"
                                        "PageLog %1/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n")
                             .arg(d))
            && writeFile(pdfConf(), QStringLiteral("Out %1/out\nLabel 1\n").arg(d));
        if (!written) {
            *why = QStringLiteral("cannot write the server's settings (%1)").arg(pdfConf());
            return false;
        }
        m_server.setProgram(kCupsd);
        // -f keeps cupsd in the foreground, so the process held by m_server is the server itself
        // and terminate() reaches it.
        m_server.setArguments({QStringLiteral("-f"), QStringLiteral("-c"), d + QStringLiteral("/cupsd.conf"),
                               QStringLiteral("-s"), d + QStringLiteral("/cups-files.conf")});
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.start();
        // cupsd needs a moment before it listens. Up to 100 attempts are made, each waiting at
        // most 100 ms for the connection and then pausing 50 ms.
        for (int i = 0; i < 100; ++i) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, m_port);
            if (s.waitForConnected(100))
                break;
            QTest::qWait(50);
        }
        // Directs CUPS clients in this process, and the tools it starts, to the test's server
        // instead of the machine's own.
        qputenv("CUPS_SERVER", server().toLatin1());
        return true;
    }

    ~CupsServer()
    {
        // The server is stopped before its settings file goes; the temporary folder is removed
        // later still, when the members are destroyed.
        m_server.terminate();
        m_server.waitForFinished(5000);
        QFile::remove(pdfConf());
    }

    QString server() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

    // lpadmin and friends against this server; their error text, or empty.
    QString admin(const QString &tool, const QStringList &args)
    {
        // The tool's name is appended to its error output, so a non-zero exit gives a non-empty
        // text even if the tool printed nothing. Callers compare the result with an empty string.
        QProcess p;
        p.start(tool, QStringList{QStringLiteral("-h"), server()} + args);
        p.waitForFinished(20000);
        return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError()) + tool;
    }

    QString addQueue(const QString &name)
    {
        // The part after "cups-pdf:/" selects the settings file written by start(). The closing -E
        // enables the queue and lets it accept jobs, so a new queue starts out ready.
        return admin(QStringLiteral("lpadmin"),
                     {QStringLiteral("-p"), name, QStringLiteral("-v"), QStringLiteral("cups-pdf:/") + m_instance,
                      QStringLiteral("-P"), kPpd, QStringLiteral("-E")});
    }

    // lpstat -o prints one line for each unfinished job, so counting line ends counts the jobs.
    int pendingJobs(const QString &queue) const
    {
        QProcess lpstat;
        lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-h"), server(), QStringLiteral("-o"), queue});
        lpstat.waitForFinished(20000);
        return int(lpstat.readAllStandardOutput().count('\n'));
    }

    QStringList pdfs() const
    {
        QDir out(m_dir.path() + QStringLiteral("/out"));
        QStringList all;
        // QDir::Time puts the newest first and Reversed turns that round, so new files come at the
        // end. queues() relies on it when it skips the ones it has seen.
        for (const QString &f : out.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time | QDir::Reversed))
            all << out.filePath(f);
        return all;
    }

    QString log() const
    {
        QFile f(m_dir.path() + QStringLiteral("/error_log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll().right(3000)) : QString();
    }

private:
    QString pdfConf() const { return QStringLiteral("/etc/cups/cups-pdf-%1.conf").arg(m_instance); }

    // Declared before m_server and therefore destroyed after it, so the folder outlives the
    // process that writes there.
    QTemporaryDir m_dir;
    QProcess m_server;
    quint16 m_port = 0;
    QString m_instance;
};

// The numbers 0000001 and 0000012 are those that queues() prints with, and the second is also the
// bar code it looks for.
bool venue(TestSysset &t)
{
    QString error;
    return installDefaultDesigns(t.db.db(), &error)
        && t.db.insert(QStringLiteral("PrintFoodSet"),
                       {{{"PFS_No", "01"}, {"PFS_Name", "一楼吧台"}, {"PFS_CanStoreWine", 1}}})
        && t.db.insert(QStringLiteral("StoredWineMain"),
                       {{{"SWM_No", "0000001"}, {"SWM_GuestName", "孙先生"}, {"SWM_TelNo", "13900000001"}}})
        && t.db.insert(QStringLiteral("StoredWine"),
                       {{{"SW_No", "0000012"},
                         {"SWM_No", "0000001"},
                         {"SW_FoodName", "芝华士12年"},
                         {"SW_Quantity", 3},
                         {"SW_StoreDate", "2026-12-13"},
                         {"SW_EndDate", "2027-03-13"},
                         {"SW_StorePrintSetNo", "01"}}});
}

} // namespace

// One server serves all the rows, while m_queues gives each row a queue of its own, so a paused or
// refusing queue does not affect the next row.
class TestCups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void queues_data();
    void queues();

private:
    std::unique_ptr<CupsServer> m_cups;
    int m_queues = 0;
};

void TestCups::initTestCase()
{
    const bool ci = qEnvironmentVariableIsSet("CI");
    // Under CI a missing printer setup is a failure, so the test cannot drop out unnoticed;
    // elsewhere it is skipped. Either macro returns from the function, and after a skip here no
    // row is run.
    if (!QFile::exists(kCupsd) || !QFile::exists(kBackend) || !QFile::exists(kPpd)) {
        if (ci)
            QFAIL("cupsd or cups-pdf is not installed (scripts/install-deps)");
        QSKIP("cupsd or cups-pdf is not installed");
    }
    m_cups = std::make_unique<CupsServer>();
    QString why;
    if (!m_cups->start(&why)) {
        if (ci)
            QFAIL(qPrintable(why));
        QSKIP(qPrintable(why));
    }
}

// Each row is the state of the slip printer's queue when a deposit slip is
// printed, and what the bar sees.
void TestCups::queues_data()
{
    QTest::addColumn<QString>("state"); // "ready", "paused", "refusing", "missing"
    // "Printed" means accepted by the queue, so a paused printer counts as printed although no
    // paper has come out yet.
    QTest::addColumn<bool>("printed");
    QTest::addColumn<QString>("message");
    QTest::newRow("ready") << "ready" << true << QString();
    QTest::newRow("paused: kept until resumed, said once")
        << "paused" << true << QStringLiteral("已暂停,单据在打印队列中等候,恢复打印机后会打印出来");
    QTest::newRow("refusing jobs") << "refusing" << false << QStringLiteral("不接收打印任务,单据没有打印出来");
    QTest::newRow("missing") << "missing" << false << QStringLiteral("找不到打印机");
}

void TestCups::queues()
{
    QFETCH(QString, state);
    QFETCH(bool, printed);
    QFETCH(QString, message);
    // For "missing" the name is made up but no queue is added under it.
    const QString queue = QStringLiteral("slip%1").arg(++m_queues);
    if (state != QLatin1String("missing"))
        QCOMPARE(m_cups->addQueue(queue), QString());
    if (state == QLatin1String("paused"))
        QCOMPARE(m_cups->admin(QStringLiteral("cupsdisable"), {queue}), QString());
    if (state == QLatin1String("refusing"))
        QCOMPARE(m_cups->admin(QStringLiteral("cupsreject"), {queue}), QString());

    TestSysset t(Engine::Sqlite);
    QVERIFY(venue(t));
    PrinterSink sink(queue, &t.prompter);
    t.sys.setPrintSink(&sink);
    // The output folder is shared by all rows, so only the growth from this count belongs to the
    // current one.
    const int before = m_cups->pdfs().size();
    QString error;
    const auto outcome = PrintDepositItemSlip(t.sys, QStringLiteral("0000001"), QStringLiteral("0000012"), &error);
    QCOMPARE(outcome == ReportPrinter::Outcome::Printed, printed);
    // A slip that was accepted can only warn through the prompter, while a failed one returns its
    // reason in error.
    const QString said = printed ? t.prompter.texts().join(QLatin1Char('\n')) : error;
    if (message.isEmpty())
        QCOMPARE(said, QString());
    else
        QVERIFY2(said.contains(message), qPrintable(said));

    if (state == QLatin1String("paused")) {
        // A second slip meanwhile is queued too, without a second message.
        QCOMPARE(PrintDepositItemSlip(t.sys, QStringLiteral("0000001"), QStringLiteral("0000012"), &error),
                 ReportPrinter::Outcome::Printed);
        QCOMPARE(t.prompter.shown().size(), 1);
        // Time for a job to come out if the pause did not hold it; the unchanged file count then
        // means something.
        QTest::qWait(1500);
        QCOMPARE(m_cups->pdfs().size(), before);
        QCOMPARE(m_cups->pendingJobs(queue), 2); // both held by the server
        QCOMPARE(m_cups->admin(QStringLiteral("cupsenable"), {queue}), QString());
    }
    if (!printed) {
        QTest::qWait(1500);
        QCOMPARE(m_cups->pdfs().size(), before);
        return;
    }
    // After a pause both held slips are due: with 1 file there before, 3 are expected.
    const int expected = before + (state == QLatin1String("paused") ? 2 : 1);
    // The files are counted only once the queue is empty, as a job still running may not have
    // written its PDF. On a timeout the end of the server's log is shown.
    QTRY_VERIFY2_WITH_TIMEOUT(m_cups->pendingJobs(queue) == 0, qPrintable(m_cups->log()), 30000);
    QCOMPARE(m_cups->pdfs().size(), expected);
    // The printer's PDF went through PostScript, which keeps no text to
    // read back; the slip's bar code of the wine number survives it.
    for (const QString &pdf : m_cups->pdfs().mid(before))
        QVERIFY2(pdfBarcodes(pdf).contains(QStringLiteral("CODE-128:0000012")), qPrintable(pdf));
}

QTEST_MAIN(TestCups)
#include "tst_cups.moc"
