/*
 * Runs the server binary as a child process and learns its ports by reading what it prints.
 * start() must succeed before the port getters mean anything; until then they give 0. start(),
 * terminate() and output() append to one text, so lines read while waiting for readiness still
 * appear in output().
 */
#include "support/MainServerProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QRegularExpression>

namespace sw::test {

QString MainServerProcess::program()
{
    return QDir(qEnvironmentVariable("STOREWINE_BIN_DIR"))
        .absoluteFilePath(QStringLiteral("tools/storewine-mainserver"));
}

MainServerProcess::~MainServerProcess()
{
    stop();
}

bool MainServerProcess::start(const QStringList &args, QString *error)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(program(),
                    QStringList{QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--udp-port"),
                                QStringLiteral("0"), QStringLiteral("--tcp-port"), QStringLiteral("0")}
                        + args);
    static const QRegularExpression ready(QStringLiteral("listening on \\S+ udp (\\d+) tcp (\\d+) http (\\d+)"));
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        if (!m_process.waitForReadyRead(200) && m_process.state() == QProcess::NotRunning)
            break;
        // Matching runs on the whole text, since a line may arrive in pieces.
        m_output += QString::fromUtf8(m_process.readAll());
        const auto m = ready.match(m_output);
        if (m.hasMatch()) {
            m_udp = quint16(m.captured(1).toUInt());
            m_tcp = quint16(m.captured(2).toUInt());
            m_http = quint16(m.captured(3).toUInt());
            return true;
        }
    }
    *error = QStringLiteral("the main server did not start: ") + m_output;
    return false;
}

void MainServerProcess::stop()
{
    // Does nothing once the process has ended, so the destructor may follow terminate().
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

int MainServerProcess::terminate()
{
    m_process.terminate();
    if (!m_process.waitForFinished(10000) || m_process.exitStatus() != QProcess::NormalExit)
        return -1;
    m_output += QString::fromUtf8(m_process.readAll());
    return m_process.exitCode();
}

QString MainServerProcess::output()
{
    m_process.waitForReadyRead(100);
    m_output += QString::fromUtf8(m_process.readAll());
    return m_output;
}

bool MainServerProcess::notify(const QString &code, quint16 port, const QString &from)
{
    QProcess p;
    p.start(program(),
            {QStringLiteral("notify"), code, QStringLiteral("--to"), QStringLiteral("127.0.0.1:%1").arg(port),
             QStringLiteral("--from"), from});
    // True needs exit code 0 within ten seconds.
    return p.waitForFinished(10000) && p.exitCode() == 0;
}

} // namespace sw::test
