#pragma once
#include <QString>

#include <functional>

namespace sw {

class TSysset;

// Everything between the program's start and its first window: read
// sysconf.ini, find the main server, fetch the site record and images,
// connect to the venue database, check its version, load the parameters and
// set the clock. Any failure on the way is shown and ends the start.
class StartUp
{
public:
    StartUp(TSysset &sys, const QString &configPath);

    // True when the session may start (the main window and the login).
    bool RunStartUp();

    // Told each step as it begins, and each second of the wait for the main
    // server: a start that waits says on what.
    using Progress = std::function<void(const QString &step)>;
    void setProgress(Progress progress) { m_progress = std::move(progress); }

    // "该Exe文件需(6.00)版本的数据库…" for a version below 600.
    static QString versionMessage(int version);

private:
    bool stop(const QString &message);
    bool findMainServer();
    void say(const QString &step) const;

    TSysset &m_sys;
    QString m_configPath;
    Progress m_progress;
};

} // namespace sw
