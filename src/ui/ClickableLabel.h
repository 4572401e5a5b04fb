/*
 * A QLabel that reports a left click through a signal and keeps QLabel's constructors.
 */
#pragma once
#include <QLabel>

namespace sw {

class ClickableLabel : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

} // namespace sw
