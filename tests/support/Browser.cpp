/*
 * Runs one browser process and exchanges JSON messages with it, each ended by a zero byte. start()
 * spawns it, finds its page and attaches a session, whose id call() then puts into page commands,
 * so start() must succeed before open(), evaluate(), waitFor() or screenshot(). Those all go
 * through call(), which writes one command and blocks until the answer with the same id arrives.
 * stop(), which the destructor also runs, asks the browser to close and kills it if it lingers.
 */
#include "support/Browser.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace sw::test {

Browser::~Browser()
{
    stop();
}

QString Browser::program()
{
    for (const char *name : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
        if (QFile::exists(QString::fromLatin1(name)))
            return QString::fromLatin1(name);
    return {};
}

// A failure after the spawn leaves the process running with m_pid set, so stop() or the destructor
// is still needed to end it. error must not be null.
bool Browser::start(const QString &profileDir, int width, int height, QString *error)
{
    const QString binary = program();
    if (binary.isEmpty()) {
        *error = QStringLiteral("chromium is not installed");
        return false;
    }
    // A browser that went away must fail the test, not end it.
    signal(SIGPIPE, SIG_IGN);
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) {
        *error = QStringLiteral("pipe: %1").arg(errno);
        return false;
    }
    // The browser reads commands on its descriptor 3 and answers on 4: the
    // ends are first moved above them, so that the moves cannot collide.
    auto high = [](int fd) {
        // The copy is the lowest free descriptor from 10 up and closes on exec, so the browser
        // inherits none of these four; the dup2 copies on 3 and 4 lack that flag and survive.
        const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 10);
        ::close(fd);
        return moved;
    };
    const int childIn = high(in[0]), parentOut = high(in[1]), parentIn = high(out[0]), childOut = high(out[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, childIn, 3);
    posix_spawn_file_actions_adddup2(&actions, childOut, 4);
    // Its chatter would fill the test's log.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    QList<QByteArray> args{binary.toLocal8Bit(),
                           "--headless",
                           "--remote-debugging-pipe",
                           "--no-sandbox",
                           "--disable-gpu",
                           "--disable-quic",
                           "--no-first-run",
                           "--disable-background-networking",
                           "--disable-component-update",
                           "--disable-sync",
                           "--disable-extensions",
                           "--hide-scrollbars",
                           "--user-data-dir=" + profileDir.toLocal8Bit(),
                           QByteArray("--window-size=%1,%2")
                               .replace("%1", QByteArray::number(width))
                               .replace("%2", QByteArray::number(height)),
                           "about:blank"};
    // argv only points into the byte arrays of args, so args must stay alive and unchanged until
    // posix_spawn has returned.
    QList<char *> argv;
    for (QByteArray &a : args)
        argv << a.data();
    argv << nullptr;
    const int spawned = posix_spawn(&m_pid, args[0].constData(), &actions, nullptr, argv.data(), environ);
    // The parent must give up its copies of the browser's ends: while it held the write end
    // itself, read() in call() would never see the end of the pipe after the browser exits.
    posix_spawn_file_actions_destroy(&actions);
    ::close(childIn);
    ::close(childOut);
    if (spawned != 0) {
        ::close(parentOut);
        ::close(parentIn);
        m_pid = -1;
        *error = QStringLiteral("spawn %1: %2").arg(binary).arg(spawned);
        return false;
    }
    m_toBrowser = parentOut;
    m_fromBrowser = parentIn;

    QJsonObject targets = call(QStringLiteral("Target.getTargets"), {}, error, false);
    QString page;
    for (const QJsonValue &t : targets.value(QStringLiteral("targetInfos")).toArray())
        if (t.toObject().value(QStringLiteral("type")).toString() == QLatin1String("page"))
            page = t.toObject().value(QStringLiteral("targetId")).toString();
    if (page.isEmpty()) {
        if (error->isEmpty())
            *error = QStringLiteral("the browser shows no page");
        return false;
    }
    const QJsonObject attached
        = call(QStringLiteral("Target.attachToTarget"),
               {{QStringLiteral("targetId"), page}, {QStringLiteral("flatten"), true}}, error, false);
    m_session = attached.value(QStringLiteral("sessionId")).toString();
    if (m_session.isEmpty())
        return false;
    // Scale 2 doubles the picture, not the layout: a 400 × 800 viewport gives a screenshot of 800
    // × 1600 pixels.
    call(QStringLiteral("Emulation.setDeviceMetricsOverride"),
         {{QStringLiteral("width"), width},
          {QStringLiteral("height"), height},
          {QStringLiteral("deviceScaleFactor"), 2},
          {QStringLiteral("mobile"), true}},
         error);
    return error->isEmpty();
}

bool Browser::open(const QString &url, QString *error)
{
    call(QStringLiteral("Page.navigate"), {{QStringLiteral("url"), url}}, error);
    if (!error->isEmpty())
        return false;
    // The starting about:blank is already complete, so readyState alone would pass before the
    // first navigation has replaced it.
    if (!waitFor(QStringLiteral("document.readyState === 'complete' && location.href !== 'about:blank'"))) {
        *error = QStringLiteral("%1 did not load").arg(url);
        return false;
    }
    return true;
}

QVariant Browser::evaluate(const QString &expression, QString *error)
{
    // Failures come in two ways: call() reports a refused or unanswered command, while a script
    // that throws is answered normally, with exceptionDetails. Both are gathered in why, since
    // error may be null here and call() needs a real string. On success *error is left as it was.
    QString why;
    const QJsonObject r
        = call(QStringLiteral("Runtime.evaluate"),
               {{QStringLiteral("expression"), expression}, {QStringLiteral("returnByValue"), true}}, &why);
    if (r.contains(QStringLiteral("exceptionDetails")))
        why = QJsonDocument(r.value(QStringLiteral("exceptionDetails")).toObject()).toJson(QJsonDocument::Compact);
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return {};
    }
    return r.value(QStringLiteral("result")).toObject().value(QStringLiteral("value")).toVariant();
}

bool Browser::waitFor(const QString &expression, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        // A page being replaced answers with an error: asked again.
        QString error;
        // The !! applies JavaScript's own truth inside the page: the text "0" is true there, but
        // toBool() of a QVariant holding it is false.
        if (evaluate(QStringLiteral("!!(%1)").arg(expression), &error).toBool())
            return true;
        QThread::msleep(50);
    }
    return false;
}

bool Browser::screenshot(const QString &path, QString *error)
{
    const QJsonObject r
        = call(QStringLiteral("Page.captureScreenshot"), {{QStringLiteral("format"), QStringLiteral("png")}}, error);
    const QByteArray png = QByteArray::fromBase64(r.value(QStringLiteral("data")).toString().toLatin1());
    if (png.isEmpty())
        return false;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(png) != png.size()) {
        *error = f.errorString();
        return false;
    }
    return true;
}

void Browser::stop()
{
    // After a failed spawn or an earlier stop() m_pid is -1, and kill() with -1 would signal every
    // process the user may signal.
    if (m_pid <= 0)
        return;
    QString ignored;
    call(QStringLiteral("Browser.close"), {}, &ignored, false, 5000);
    ::close(m_toBrowser);
    ::close(m_fromBrowser);
    // The browser gets 100 × 50 ms, about 5 s, to exit; then it is killed, and the blocking
    // waitpid() reaps it so that no zombie stays.
    for (int i = 0; i < 100; ++i) {
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = -1;
            return;
        }
        QThread::msleep(50);
    }
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

QJsonObject Browser::call(const QString &method, const QJsonObject &params, QString *error, bool inPage, int timeoutMs)
{
    error->clear();
    const int id = ++m_nextId;
    QJsonObject message{
        {QStringLiteral("id"), id}, {QStringLiteral("method"), method}, {QStringLiteral("params"), params}};
    if (inPage)
        message.insert(QStringLiteral("sessionId"), m_session);
    QByteArray bytes = QJsonDocument(message).toJson(QJsonDocument::Compact);
    bytes.append('\0');
    for (qsizetype sent = 0; sent < bytes.size();) {
        const ssize_t n = ::write(m_toBrowser, bytes.constData() + sent, size_t(bytes.size() - sent));
        if (n <= 0) {
            *error = QStringLiteral("the browser took no command");
            return {};
        }
        sent += n;
    }
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        // Every whole message read so far; events are passed over.
        for (qsizetype end; (end = m_pending.indexOf('\0')) >= 0;) {
            const QJsonObject answer = QJsonDocument::fromJson(m_pending.left(end)).object();
            m_pending.remove(0, end + 1);
            // Events carry no id, which reads as 0, and ids start at 1, so they never match.
            // Neither does a late answer to a call that timed out, say 7 while 8 is awaited.
            if (answer.value(QStringLiteral("id")).toInt() != id)
                continue;
            if (answer.contains(QStringLiteral("error"))) {
                *error = QJsonDocument(answer.value(QStringLiteral("error")).toObject()).toJson(QJsonDocument::Compact);
                return {};
            }
            return answer.value(QStringLiteral("result")).toObject();
        }
        // Counted anew each round, so that a stream of events cannot stretch the limit. left <= 0
        // is tested before poll(), which takes a negative time as no limit.
        const int left = int(timeoutMs - timer.elapsed());
        pollfd p{m_fromBrowser, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, left) <= 0) {
            *error = QStringLiteral("%1: no answer").arg(method);
            return {};
        }
        char buffer[65536];
        const ssize_t n = ::read(m_fromBrowser, buffer, sizeof buffer);
        if (n <= 0) {
            *error = QStringLiteral("%1: the browser went away").arg(method);
            return {};
        }
        m_pending.append(buffer, n);
    }
}

} // namespace sw::test
