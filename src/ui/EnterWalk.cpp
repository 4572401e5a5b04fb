/*
 * Moves the focus to the next usable box when Enter is pressed in an entry screen. The constructor
 * puts an event filter on each box in the given order, eventFilter() picks out the key, and next()
 * finds the target by its place in that order. Only a button's Enter is swallowed; the other
 * widgets still receive the key.
 */
#include "ui/EnterWalk.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

namespace sw {
namespace {

bool takesInput(const QWidget *w)
{
    if (!w || !w->isVisible() || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus)
        return false;
    // A count the flag made read only is passed over; a box filled by a
    // picker still takes the focus on the way.
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(w))
        return !spin->isReadOnly();
    return true;
}

} // namespace

EnterWalk::EnterWalk(QWidget *screen, const QList<QWidget *> &order)
    : QObject(screen)
{
    for (QWidget *w : order) {
        m_order << w;
        w->installEventFilter(this);
    }
    for (QPushButton *b : screen->findChildren<QPushButton *>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}

QWidget *EnterWalk::next(QWidget *from) const
{
    qsizetype at = -1;
    for (qsizetype i = 0; i < m_order.size(); ++i)
        if (m_order.at(i) == from)
            at = i;
    // A widget outside the order leaves at on -1 and gets nullptr. The search does not wrap round,
    // so the last box gives nullptr too.
    for (qsizetype i = at + 1; at >= 0 && i < m_order.size(); ++i)
        if (takesInput(m_order.at(i)))
            return m_order.at(i);
    return nullptr;
}

bool EnterWalk::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // Enter on the number pad carries KeypadModifier, so that one is allowed; Shift+Enter and the
    // like are left alone.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (auto *button = qobject_cast<QPushButton *>(widget)) {
        button->click();
        return true;
    }
    // An open list takes the key for its own choice.
    if (auto *combo = qobject_cast<QComboBox *>(widget); combo && combo->view()->isVisible())
        return false;
    QPointer<QWidget> target = next(widget);
    // The zero timer fires once the box has handled the key. The target may be deleted before
    // that, hence the QPointer.
    if (target)
        QTimer::singleShot(0, target, [target] {
            if (target)
                target->setFocus(Qt::TabFocusReason);
        });
    return false;
}

} // namespace sw
