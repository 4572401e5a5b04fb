#pragma once
#include <QWidget>

class QLabel;

namespace sw {

// The desk's first window, shown while the start-up finds the main server
// and reads the venue: what it is waiting for, instead of nothing at all.
class StartProgress : public QWidget
{
public:
    explicit StartProgress(QWidget *parent = nullptr);

    void step(const QString &text);
    QString text() const;

private:
    QLabel *m_text;
};

} // namespace sw
