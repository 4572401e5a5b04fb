#pragma once
#include <QObject>

class QLocalServer;

namespace sw {

// Where a desk runs, as it tells a second launch.
struct DeskInstance
{
    qint64 pid = 0;
    QString display, config;

    QByteArray toLine() const;
    static DeskInstance fromLine(const QByteArray &line);
};

// What a second launch says: that a desk runs and where. *otherVenue when
// the running desk serves another configuration, so that the person who
// asked for that venue's desk is told in a window too.
QString OtherDeskNotice(const DeskInstance &running, const QString &ourConfig, bool *otherVenue);

// One desk per user on a PC: a second launch asks the first to come forward
// and ends.
class RunOnce : public QObject
{
    Q_OBJECT

public:
    // name defaults to one per user, and per $STOREWINE_INSTANCE where that
    // is set (a test's desk beside the user's own).
    explicit RunOnce(const QString &name = {}, QObject *parent = nullptr);
    ~RunOnce() override;

    // What this desk tells a second launch about itself (one line).
    void setDescription(const QByteArray &line) { m_description = line; }
    // True when another instance runs (it has been asked to come forward,
    // *other gets what it told of itself, empty from one that says nothing);
    // false when this one now owns the desk.
    bool IsAlreadyRunning(QByteArray *other = nullptr);

signals:
    void activationRequested();

private:
    QString m_name;
    QLocalServer *m_server = nullptr;
    QByteArray m_description;
};

} // namespace sw
