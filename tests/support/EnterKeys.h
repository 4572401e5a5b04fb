#pragma once
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <functional>

namespace sw::test {

// Presses Enter `steps` times from `start`, shown on screen, and gives the
// objectName of the widget that has the focus after each press. `typeInto`
// may type into a box the walk reaches before the next press.
inline QStringList walkWithEnter(QWidget &screen, QWidget *start, int steps,
                                 const std::function<void(QWidget *)> &typeInto = {})
{
    screen.show();
    if (!QTest::qWaitForWindowActive(&screen))
        return {QStringLiteral("(the screen did not become active)")};
    start->setFocus();
    if (typeInto)
        typeInto(start);
    QStringList seen;
    for (int step = 0; step < steps; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QWidget *now = QApplication::focusWidget();
        seen << (now ? now->objectName() : QString());
        if (now && typeInto)
            typeInto(now);
    }
    return seen;
}

} // namespace sw::test
