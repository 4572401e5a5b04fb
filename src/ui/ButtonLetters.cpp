#include "ui/ButtonLetters.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcutEvent>

namespace sw {
namespace {

bool ownWindow(const QWidget *window)
{
    return QByteArray(window->metaObject()->className()).startsWith("sw::");
}

// The desk's own screens; Qt's and the platform's dialogs keep their ways.
bool ownScreen(const QWidget *window)
{
    return qobject_cast<const QDialog *>(window) && ownWindow(window);
}

// How deep the nearest widget holding both lies: the part of the window two
// buttons share with the focus.
int sharedDepth(const QWidget *a, const QWidget *b)
{
    const QWidget *shared = a;
    while (shared && b && shared != b && !shared->isAncestorOf(b))
        shared = shared->parentWidget();
    int depth = 0;
    for (; b && shared; shared = shared->parentWidget())
        ++depth;
    return depth;
}

class ButtonLetters final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            if (auto *w = qobject_cast<QWidget *>(watched); w && w->isWindow() && ownWindow(w)) {
                // The focus is drawn from the first moment, not only after a
                // Tab: Enter's target is seen wherever a click or a screen
                // put the focus.
                w->setAttribute(Qt::WA_KeyboardFocusChange);
                if (ownScreen(w))
                    keepEnterToTheDefault(w);
            }
            return false;
        case QEvent::Shortcut:
            return runLetter(watched, static_cast<QShortcutEvent *>(event));
        case QEvent::KeyPress:
            return runFocusedButton(watched, static_cast<QKeyEvent *>(event));
        default:
            return false;
        }
    }

private:
    // Qt makes the first button that may take Enter the default when the
    // screen is shown; only a default the screen chose stays.
    static void keepEnterToTheDefault(QWidget *screen)
    {
        for (QPushButton *b : screen->findChildren<QPushButton *>())
            if (!b->isDefault())
                b->setAutoDefault(false);
    }

    static bool runLetter(QObject *watched, QShortcutEvent *event)
    {
        auto *owner = qobject_cast<QWidget *>(watched);
        QWidget *window = owner ? owner->window() : nullptr;
        if (!window || !ownScreen(window))
            return false;
        QAbstractButton *chosen = nullptr;
        int chosenDepth = -1;
        const QWidget *focus = window->focusWidget();
        for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
            if (!b->isVisible() || !b->isEnabled() || b->window() != window
                || QKeySequence::mnemonic(b->text()) != event->key())
                continue;
            const int depth = sharedDepth(b, focus);
            if (depth > chosenDepth) {
                chosen = b;
                chosenDepth = depth;
            }
        }
        if (!chosen)
            return false; // a group box or a label alone: Qt moves the focus
        chosen->animateClick();
        return true;
    }

    static bool runFocusedButton(QObject *watched, QKeyEvent *event)
    {
        auto *button = qobject_cast<QPushButton *>(watched);
        if (!button || (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
            || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !button->hasFocus()
            || !button->isEnabled() || !ownScreen(button->window()))
            return false;
        button->click();
        return true;
    }
};

} // namespace

void InstallButtonLetters(QObject *application)
{
    static ButtonLetters *installed = nullptr;
    if (installed)
        return;
    installed = new ButtonLetters(application);
    application->installEventFilter(installed);
}

} // namespace sw
