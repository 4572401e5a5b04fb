#pragma once
#include <QString>

namespace sw {

// Button sets and answers of the system's message box, with the values the
// suite's screens compare against.
enum MsgFlags : int { MsgOk = 0, MsgYesNo = 4 };
enum MsgAnswer : int { AnswerOk = 1, AnswerCancel = 2, AnswerYes = 6, AnswerNo = 7 };

// Every message the operator sees goes through here, so tests can answer the
// questions and read what was said without a window.
class Prompter
{
public:
    virtual ~Prompter() = default;
    virtual int showMessage(const QString &caption, const QString &text, int flags) = 0;
};

// Writes to the log and answers Yes/OK: for the tools, which have no screen.
class LogPrompter : public Prompter
{
public:
    int showMessage(const QString &caption, const QString &text, int flags) override;
};

inline const QString kMsgCaption = QStringLiteral("系统提示");

// Shows text with the caption "系统提示". Flags 0: OK with the information
// icon; 4: Yes/No with the question icon. Returns the pressed button.
int ShowMsg(Prompter &prompter, const QString &text, int flags = MsgOk);

} // namespace sw
