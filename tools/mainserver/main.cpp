/*
 * Runs the main server as a process, or does one of two short jobs instead: sends a notice
 * datagram to a desk, or asks a running server for its health. In server mode the command line
 * fills SiteServer::Options and loadStreams turns the site file into a table of named byte
 * streams; both go to SiteServer, which is started before the signal handlers are installed and
 * the event loop runs. A failed check on that path returns through fail, giving one line on
 * standard error and exit code 1. Once the loop runs, signals come in over g_signalPipe: SIGHUP
 * reads the guest page's settings again, SIGTERM and SIGINT end the loop.
 */
#include "SiteServer.h"

#include "app/SiteRecord.h"
#include "base/Codecs.h"
#include "base/IniFile.h"
#include "base/RuntimeDir.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTextStream>
#include <QUdpSocket>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The limit is inclusive: a file of exactly 4194304 bytes is served, one byte more is refused.
constexpr qint64 kMaxImageBytes = 4 * 1024 * 1024;

// Returns the exit code, so that a caller can report and leave in one statement.
int fail(const QString &message)
{
    QTextStream(stderr) << "storewine-mainserver: " << message << Qt::endl;
    return 1;
}

// The site file: the texts of the site record and the image files.
//   [Site] UserName (plain; sent encoded), Title, Field3, Field4, Field5,
//          Options (character 41: card reader kind), DbPasswordCipher
//          (storewinectl encrypt-db-password), BigLogo, SmallLogo,
//          LoginImage, UserLogo (files, relative to the site file)
bool loadStreams(const QString &path, bool emptySite, QHash<QString, QByteArray> *streams, QString *error)
{
    sw::IniFile ini;
    // An empty path skips the load and leaves ini empty, so a server without a site file still
    // starts, with default texts and no images. On failure *error already holds the loader's
    // message, which is wrapped with the path; error must therefore not be null.
    if (!path.isEmpty() && !ini.load(path, error)) {
        *error = QStringLiteral("%1: %2").arg(path, *error);
        return false;
    }
    const QString site = QStringLiteral("Site");
    sw::SiteRecord record;
    record.setText(sw::SiteRecord::UserName, sw::EncodePassword(ini.value(site, QStringLiteral("UserName"))));
    record.setText(sw::SiteRecord::Title, ini.value(site, QStringLiteral("Title")));
    record.setText(sw::SiteRecord::Field3, ini.value(site, QStringLiteral("Field3")));
    record.setText(sw::SiteRecord::Field4, ini.value(site, QStringLiteral("Field4")));
    record.setText(sw::SiteRecord::Field5, ini.value(site, QStringLiteral("Field5")));
    // Without the key the record gets fifty '1' characters, enough for position 41 to be filled. A
    // value from the file is passed on at its own length.
    record.setText(sw::SiteRecord::Options, ini.value(site, QStringLiteral("Options"), QString(50, QLatin1Char('1'))));
    // Handed to every desk as it stands: a value that is no cipher would
    // only fail there, at each PC, with no word of the file.
    const QString cipher = ini.value(site, QStringLiteral("DbPasswordCipher"));
    // Whole pairs of hex digits only: "A1F0" passes, "A1F" fails on its odd digit. Zero pairs
    // match too, so a site file without the key is accepted.
    static const QRegularExpression hex(QRegularExpression::anchoredPattern(QStringLiteral("(?:[0-9A-Fa-f]{2})*")));
    if (!hex.match(cipher).hasMatch()) {
        *error = QStringLiteral("%1: [Site] DbPasswordCipher is not a cipher (hex digits, as "
                                "storewinectl encrypt-db-password writes it)")
                     .arg(path);
        return false;
    }
    record.setText(sw::SiteRecord::DbPassword, cipher);
    // The record is left out only after the cipher was checked, so an empty site does not excuse a
    // bad DbPasswordCipher. The images below are loaded either way.
    if (!emptySite)
        streams->insert(QStringLiteral("STREAM_CLIENTINFO"), record.bytes());

    // Relative image names start from the site file's folder, not from the working directory; an
    // absolute name is taken as it is.
    const QDir base = QFileInfo(path).absoluteDir();
    const QList<QPair<const char *, const char *>> images = {{"BigLogo", "STREAM_COMPANY_BIGLOGO"},
                                                             {"SmallLogo", "STREAM_COMPANY_SMALLLOGO"},
                                                             {"LoginImage", "STREAM_COMPANY_LOGINIMAGE"},
                                                             {"UserLogo", "STREAM_USER_LOGO"}};
    for (const auto &[key, stream] : images) {
        const QString file = ini.value(site, QLatin1String(key));
        if (file.isEmpty())
            continue;
        // Only a picture the server can hold: a device or a pipe named here
        // would be read without end.
        QFile f(base.absoluteFilePath(file));
        const QFileInfo info(f.fileName());
        // The reason also steers what follows: open is the last branch, reached only when the
        // earlier tests pass, so an empty reason means that f is open and may be read.
        QString why;
        if (!info.exists())
            why = QStringLiteral("no such file");
        else if (!info.isFile())
            why = QStringLiteral("not a regular file");
        else if (info.size() > kMaxImageBytes)
            why = QStringLiteral("%1 bytes, more than the %2 an image may have").arg(info.size()).arg(kMaxImageBytes);
        else if (!f.open(QIODevice::ReadOnly))
            why = f.errorString();
        if (why.isEmpty()) {
            // The file may have grown since its size was taken. Asking for one byte over the limit
            // shows this without reading the rest: 4194305 bytes back means too big.
            const QByteArray bytes = f.read(kMaxImageBytes + 1);
            if (bytes.size() > kMaxImageBytes)
                why = QStringLiteral("more than the %1 bytes an image may have").arg(kMaxImageBytes);
            else
                streams->insert(QLatin1String(stream), bytes);
        }
        // One bad image fails the whole load. Entries already put into streams stay there, so the
        // caller must not use the table after false.
        if (!why.isEmpty()) {
            *error = QStringLiteral("%1: [Site] %2=%3: %4").arg(path, QLatin1String(key), f.fileName(), why);
            return false;
        }
    }
    return true;
}

// Sends the code's text as the payload of a single UDP datagram and does not wait for an answer.
// Exit code 0 means that the system took the datagram, not that a desk received it.
int notify(const QStringList &args)
{
    QCommandLineParser p;
    p.addPositionalArgument(QStringLiteral("notify"), QString());
    p.addPositionalArgument(QStringLiteral("code"), QStringLiteral("202, 130, 131 or 910"));
    p.addOption({QStringLiteral("to"), QStringLiteral("the desk's UDP listener"), QStringLiteral("host:port")});
    p.addOption({QStringLiteral("from"), QStringLiteral("local address to send from"), QStringLiteral("address"),
                 QStringLiteral("127.0.0.1")});
    p.process(args);
    const QStringList pos = p.positionalArguments();
    const QString to = p.value(QStringLiteral("to"));
    const qsizetype colon = to.lastIndexOf(QLatin1Char(':'));
    if (pos.size() < 2 || colon <= 0)
        return fail(QStringLiteral("usage: storewine-mainserver notify CODE --to HOST:PORT"));
    bool ok = false;
    const quint16 port = quint16(to.mid(colon + 1).toUInt(&ok));
    // Only a literal address is parsed and no name is looked up, so "localhost" gives a null
    // address and is refused.
    const QHostAddress host(to.left(colon));
    if (!ok || port == 0 || host.isNull())
        return fail(QStringLiteral("--to needs an address and a port, such as 127.0.0.1:23456"));
    QUdpSocket socket;
    // Port 0 lets the system choose the sending port, so a notice can go out while a server holds
    // the discovery port on the same machine.
    if (!socket.bind(QHostAddress(p.value(QStringLiteral("from"))), 0))
        return fail(socket.errorString());
    if (socket.writeDatagram(pos[1].toLatin1(), host, port) < 0)
        return fail(socket.errorString());
    return 0;
}

// A plain GET of /health on loopback, for the service manager or a
// monitor: no library, so that it works where the server runs.
int checkHealth(quint16 port)
{
    // Text that is no number arrives here as 0 too, since toUInt gives 0 for it.
    if (port == 0)
        return fail(QStringLiteral("--check needs the server's HTTP port"));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(3000))
        return fail(QStringLiteral("health: %1").arg(socket.errorString()));
    socket.write("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QByteArray reply;
    // Ends when the server closes the connection, as the request asks, or when 3 seconds pass
    // without new data. The limit holds for each wait, not for the whole reply.
    while (socket.waitForReadyRead(3000))
        reply += socket.readAll();
    reply += socket.readAll();
    const QByteArray status = reply.left(reply.indexOf('\r'));
    const QByteArray body = reply.mid(reply.indexOf("\r\n\r\n") + 4).trimmed();
    QTextStream(stdout) << QString::fromUtf8(body) << Qt::endl;
    // The spaces tie the match to the code field of a status line such as "HTTP/1.1 200 OK". The
    // body has been printed by now in either case, so a monitor sees the server's own words on a
    // failure too.
    return status.contains(" 200 ") ? 0 : fail(QString::fromUtf8(status));
}

// SIGHUP, SIGTERM and SIGINT reach the event loop through a socket pair:
// the handler only writes the signal's number.
int g_signalPipe[2] = {-1, -1};

// Runs in signal context, where logging, allocation and Qt calls are not allowed but write is. The
// numbers caught here fit in one byte, and a failed write is ignored because nothing could be done
// about it at this point.
void onSignal(int number)
{
    const char byte = char(number);
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[0], &byte, 1);
}

// The lambda keeps references to server and app, so both must live as long as the event loop runs.
// On false errno still tells the cause, and the caller reads it.
bool catchSignals(SiteServer &server, QCoreApplication &app)
{
    // The pair must exist before the first handler is installed: a signal arriving earlier would
    // be written to descriptor -1 and lost.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return false;
    auto *notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&server, &app] {
        char byte = 0;
        // Takes one signal a call. If more bytes wait, the socket stays readable and the notifier
        // fires again.
        if (::read(g_signalPipe[1], &byte, 1) != 1)
            return;
        if (byte == SIGHUP) {
            QString error;
            if (server.reloadGuestPage(&error))
                server.log(QStringLiteral("reloaded the guest page's settings"));
            else
                server.log(QStringLiteral("reload failed, the previous settings stay: %1").arg(error),
                           SiteServer::Warning);
            return;
        }
        server.log(QStringLiteral("stopping on signal %1").arg(int(byte)));
        app.quit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    ::sigemptyset(&action.sa_mask);
    // System calls that can be restarted resume after a signal instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int number : {SIGHUP, SIGTERM, SIGINT})
        if (::sigaction(number, &action, nullptr) != 0)
            return false;
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    sw::NameRuntimeDir();
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("storewine-mainserver"));
    const QStringList args = app.arguments();
    // Must come before the server's parser, which does not know --to and would end the process
    // with an error.
    if (args.size() > 1 && args[1] == QLatin1String("notify"))
        return notify(args);

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Reference main server of the stored-wine desk: answers discovery, serves the site record and "
        "images, and deposit photos.\n  storewine-mainserver notify CODE --to HOST:PORT sends a notice."));
    p.addHelpOption();
    p.addOption({QStringLiteral("site"), QStringLiteral("site file (INI)"), QStringLiteral("file")});
    p.addOption({QStringLiteral("bind"), QStringLiteral("address to listen on"), QStringLiteral("address"),
                 QStringLiteral("127.0.0.1")});
    p.addOption({QStringLiteral("udp-port"), QStringLiteral("discovery port"), QStringLiteral("port"),
                 QStringLiteral("23456")});
    p.addOption({QStringLiteral("tcp-port"), QStringLiteral("stream port (0: any free one)"), QStringLiteral("port"),
                 QStringLiteral("34567")});
    p.addOption({QStringLiteral("no-streams"), QStringLiteral("refuse stream connections")});
    p.addOption({QStringLiteral("http-port"), QStringLiteral("photo port, with --photos (0: any free one)"),
                 QStringLiteral("port"), QStringLiteral("0")});
    p.addOption({QStringLiteral("photos"), QStringLiteral("folder of deposit photos"), QStringLiteral("folder")});
    p.addOption({QStringLiteral("guest-page"),
                 QStringLiteral("serve the guests' page (GetWine.aspx) of the venue this sysconf.ini names"),
                 QStringLiteral("file")});
    p.addOption({QStringLiteral("empty-site"), QStringLiteral("answer the site record with no data")});
    p.addOption(
        {QStringLiteral("chunk"), QStringLiteral("chunk size"), QStringLiteral("bytes"), QStringLiteral("20481")});
    p.addOption(
        {QStringLiteral("check"),
         QStringLiteral("ask a running server's /health on this port of 127.0.0.1 and exit 0 when it answers ok"),
         QStringLiteral("port")});
    p.addOption({QStringLiteral("idle-timeout"), QStringLiteral("close a stream connection idle this long"),
                 QStringLiteral("ms"), QStringLiteral("60000")});
    p.process(app);
    // Leaves before the site file is read or a port is opened, so the check can run beside a live
    // server.
    if (p.isSet(QStringLiteral("check")))
        return checkHealth(quint16(p.value(QStringLiteral("check")).toUInt()));

    SiteServer::Options o;
    o.bind = QHostAddress(p.value(QStringLiteral("bind")));
    o.udpPort = quint16(p.value(QStringLiteral("udp-port")).toUInt());
    o.tcpPort = quint16(p.value(QStringLiteral("tcp-port")).toUInt());
    o.streams = !p.isSet(QStringLiteral("no-streams"));
    o.httpPort = quint16(p.value(QStringLiteral("http-port")).toUInt());
    o.photoFolder = p.value(QStringLiteral("photos"));
    o.guestConfig = p.value(QStringLiteral("guest-page"));
    // Clamped to 1 up to 1048576 bytes; text that is no number counts as 0 and becomes 1. The idle
    // timeout below is clamped the same way, to 100 ms up to 24 hours.
    o.chunkSize = qBound(1, p.value(QStringLiteral("chunk")).toInt(), 1 << 20);
    o.idleTimeoutMs = qBound(100, p.value(QStringLiteral("idle-timeout")).toInt(), 24 * 3600 * 1000);
    if (o.bind.isNull())
        return fail(QStringLiteral("--bind needs an IP address"));

    QHash<QString, QByteArray> streams;
    QString error;
    // Loaded before the server is built, so a mistake in the site file is reported before any port
    // is opened.
    if (!loadStreams(p.value(QStringLiteral("site")), p.isSet(QStringLiteral("empty-site")), &streams, &error))
        return fail(error);
    SiteServer server(o, streams);
    if (!server.start(&error))
        return fail(error);
    if (!catchSignals(server, app))
        return fail(QStringLiteral("cannot catch signals: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    // Returns 0 after a stop by signal, because the handler ends the loop with a plain quit.
    const int status = app.exec();
    server.log(QStringLiteral("stopped"));
    return status;
}
