/*
 * A named local socket both detects a running desk and wakes it. IsAlreadyRunning first connects
 * to the name as a client; if that succeeds it asks for the window and reads one line back,
 * otherwise it listens on the name itself. From then on a later launch that connects gets
 * m_description and raises activationRequested. That line is built by toLine, read by fromLine and
 * put into words by OtherDeskNotice.
 */
#include "app/RunOnce.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace sw {

QByteArray DeskInstance::toLine() const
{
    // Tab separates the fields and newline ends the answer, so both are taken out of the texts; a
    // tab left in display would shift config into the wrong field.
    QString line
        = QString::number(pid) + u'\t' + QString(display).remove(u'\t') + u'\t' + QString(config).remove(u'\t');
    return line.remove(u'\n').toUtf8();
}

DeskInstance DeskInstance::fromLine(const QByteArray &line)
{
    const QStringList parts = QString::fromUtf8(line).split(u'\t');
    // Missing or unreadable fields become 0 or empty, so an empty answer gives pid 0 and
    // OtherDeskNotice falls back to its short text.
    return {parts.value(0).toLongLong(), parts.value(1), parts.value(2)};
}

QString OtherDeskNotice(const DeskInstance &running, const QString &ourConfig, bool *otherVenue)
{
    *otherVenue = !running.config.isEmpty() && running.config != ourConfig;
    if (running.pid <= 0)
        return QStringLiteral("存酒程序已经在运行,已请它的窗口到前面来。");
    QString where = QStringLiteral("进程%1").arg(running.pid);
    if (!running.display.isEmpty())
        where += QStringLiteral(",显示器%1").arg(running.display);
    where += QStringLiteral(",配置文件%1").arg(running.config);
    QString text = QStringLiteral("存酒程序已经在运行(%1),已请它的窗口到前面来。").arg(where);
    if (*otherVenue)
        text += QStringLiteral("\n它用的不是%1:要打开这个配置的存酒程序,请先关闭正在运行的那一个。").arg(ourConfig);
    return text;
}

RunOnce::RunOnce(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
{
    if (m_name.isEmpty()) {
        QString user = qEnvironmentVariable("USER");
        if (user.isEmpty())
            user = qEnvironmentVariable("USERNAME");
        m_name = QStringLiteral("storewine-desk-") + user;
        // A desk started by a test or a script beside the user's own desk
        // is an instance of its own.
        QString instance = qEnvironmentVariable("STOREWINE_INSTANCE");
        instance.removeIf([](QChar c) { return !c.isLetterOrNumber() && c != u'-' && c != u'_'; });
        if (!instance.isEmpty())
            m_name += u'-' + instance.left(64);
    }
}

RunOnce::~RunOnce() = default;

bool RunOnce::IsAlreadyRunning(QByteArray *other)
{
    // The owner must not probe its own name, or it would find itself and report another desk.
    if (m_server)
        return false;
    QLocalSocket probe;
    probe.connectToServer(m_name);
    if (probe.waitForConnected(1000)) {
        probe.write("show\n");
        probe.waitForBytesWritten(1000);
        // The answer may already be in while the request is being written.
        QByteArray answer = probe.readAll();
        while (!answer.contains('\n') && answer.size() < 4096 && probe.waitForReadyRead(1000))
            answer += probe.readAll();
        // Without a newline indexOf gives -1 and left then returns nothing, so a line cut short is
        // not passed on.
        if (other)
            *other = answer.left(answer.indexOf('\n'));
        probe.disconnectFromServer();
        return true;
    }
    // Nobody answers: a name left by a crashed desk is taken over.
    QLocalServer::removeServer(m_name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        delete m_server;
        m_server = nullptr;
        return false; // the guard is inactive, as when the mapping fails
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *s = m_server->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            // The description is read at each connection, so one set after listening began still
            // counts.
            s->write(m_description + '\n');
            s->flush();
            emit activationRequested();
        }
    });
    return false;
}

} // namespace sw
