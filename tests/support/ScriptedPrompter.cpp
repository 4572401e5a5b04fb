/*
 * Records each message before answering it; flags other than exactly MsgYesNo get AnswerOk and
 * leave the queue of answers untouched.
 */
#include "support/ScriptedPrompter.h"

namespace sw::test {

int ScriptedPrompter::showMessage(const QString &caption, const QString &text, int flags)
{
    m_shown.append({caption, text, flags});
    if (flags != MsgYesNo)
        return AnswerOk;
    return m_answers.isEmpty() ? AnswerYes : m_answers.dequeue();
}

QStringList ScriptedPrompter::texts() const
{
    QStringList list;
    for (const Shown &s : m_shown)
        list << s.text;
    return list;
}

} // namespace sw::test
