#pragma once
#include <QObject>

class QLocalServer;

namespace sw {

// One desk per user on a PC: a second launch asks the first to come forward
// and ends.
class RunOnce : public QObject
{
    Q_OBJECT

public:
    // name defaults to one per user.
    explicit RunOnce(const QString &name = {}, QObject *parent = nullptr);
    ~RunOnce() override;

    // True when another instance runs (it has been asked to come forward);
    // false when this one now owns the desk.
    bool IsAlreadyRunning();

signals:
    void activationRequested();

private:
    QString m_name;
    QLocalServer *m_server = nullptr;
};

} // namespace sw
