#pragma once
#include <QObject>
#include <QString>

class QTcpSocket;
class QTimer;

namespace sw {

// Whether the main server still answers, asked now and then while the desk
// runs: its stream port takes a connection or not. The guest page and the
// deposit photos live on it; the desk tells the bar when they are gone and
// when they are back.
class ServerWatch : public QObject
{
    Q_OBJECT

public:
    explicit ServerWatch(QObject *parent = nullptr);
    ~ServerWatch() override;

    // One question; the answer comes as changed() when it differs from the
    // last one. A question still open is not asked again.
    void probe(const QString &host, quint16 port, int timeoutMs);
    bool up() const { return m_up; }

signals:
    void changed(bool up);

private:
    void answer(bool up);

    QTcpSocket *m_socket;
    QTimer *m_timeout;
    bool m_up = true;
    bool m_asking = false;
};

} // namespace sw
