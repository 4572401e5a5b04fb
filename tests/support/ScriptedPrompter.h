#pragma once
#include "base/Prompter.h"

#include <QList>
#include <QQueue>

namespace sw::test {

// Answers Yes/No questions from a queue (Yes when it runs dry) and keeps
// every message shown, in order.
class ScriptedPrompter : public Prompter
{
public:
    struct Shown
    {
        QString caption;
        QString text;
        int flags;
    };

    int showMessage(const QString &caption, const QString &text, int flags) override;

    void answer(int button) { m_answers.enqueue(button); }
    const QList<Shown> &shown() const { return m_shown; }
    QStringList texts() const;
    void clear() { m_shown.clear(); }

private:
    QQueue<int> m_answers;
    QList<Shown> m_shown;
};

} // namespace sw::test
