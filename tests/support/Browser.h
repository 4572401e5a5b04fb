#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <sys/types.h>

namespace sw::test {

// Headless Chromium driven over its DevTools protocol on a pair of pipes
// (--remote-debugging-pipe), so that a test fills a page's form as a phone
// would: no port is opened and nothing but the page's own address is asked.
class Browser
{
public:
    ~Browser();

    // The installed Chromium, or empty.
    static QString program();
    // Starts it with a profile of its own in profileDir and a viewport of a
    // phone (width × height CSS pixels).
    bool start(const QString &profileDir, int width, int height, QString *error);
    // Loads url and waits until the page is complete.
    bool open(const QString &url, QString *error);
    // Evaluates an expression in the page; its value (strings, numbers,
    // booleans) or an invalid QVariant with *error.
    QVariant evaluate(const QString &expression, QString *error = nullptr);
    // Waits until the expression is true (after a form was sent, a new page).
    bool waitFor(const QString &expression, int timeoutMs = 20000);
    bool screenshot(const QString &path, QString *error);
    void stop();

private:
    QJsonObject call(const QString &method, const QJsonObject &params, QString *error, bool inPage = true,
                     int timeoutMs = 30000);

    pid_t m_pid = -1;
    int m_toBrowser = -1, m_fromBrowser = -1;
    QByteArray m_pending; // read but not yet a whole message
    QString m_session; // the page's session
    int m_nextId = 0;
};

} // namespace sw::test
