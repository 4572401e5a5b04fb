#pragma once
#include "ui/ModalRunner.h"

#include <QList>
#include <QString>

#include <functional>

namespace sw::test {

// Takes over every modal screen: the handler drives the dialog (type, click)
// and returns its result; nothing blocks. Without a handler the dialog is
// rejected.
class TestModalRunner : public ModalRunner
{
public:
    using Handler = std::function<int(QDialog &)>;

    int run(QDialog &dialog) override;
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    const QStringList &opened() const { return m_opened; } // class names, in order
    void clearOpened() { m_opened.clear(); }

private:
    Handler m_handler;
    QStringList m_opened;
};

} // namespace sw::test
