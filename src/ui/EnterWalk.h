#pragma once
#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace sw {

// Enter moves the focus through an entry screen's boxes in the bar's order,
// as the staff type without a mouse. A box that is hidden or disabled, and a
// spin box that is read only, is passed over; Enter on a button of the order
// clicks it. The key is
// left to the box first, so that a combo box takes its choice and a spin box
// its value before the focus moves on. Buttons of the screen lose their
// "press on Enter" role, which would otherwise take the key from the boxes.
class EnterWalk : public QObject
{
    Q_OBJECT

public:
    EnterWalk(QWidget *screen, const QList<QWidget *> &order);

    // The box after this one that can take the focus now (nullptr: none).
    QWidget *next(QWidget *from) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QPointer<QWidget>> m_order;
};

} // namespace sw
