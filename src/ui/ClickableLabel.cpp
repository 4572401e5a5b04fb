/*
 * Turns a left-button release inside the label into clicked(), then passes the event on to QLabel.
 */
#include "ui/ClickableLabel.h"

#include <QMouseEvent>

namespace sw {

void ClickableLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

} // namespace sw
