#pragma once
#include "base/Prompter.h"

class QWidget;

namespace sw {

// The system's message box: application modal, caption "系统提示".
class MessageBoxPrompter : public Prompter
{
public:
    explicit MessageBoxPrompter(QWidget *parent = nullptr)
        : m_parent(parent)
    {
    }
    int showMessage(const QString &caption, const QString &text, int flags) override;

private:
    QWidget *m_parent;
};

} // namespace sw
