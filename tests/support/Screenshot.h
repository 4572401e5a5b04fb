#pragma once
#include <QDir>
#include <QTest>
#include <QWidget>

namespace sw::test {

// With STOREWINE_SCREENSHOT_DIR set (scripts/screenshots), a screen as the
// test left it is shown and saved there as NAME.png; otherwise nothing.
inline void saveScreenshot(QWidget &screen, const QString &name)
{
    const QString dir = qEnvironmentVariable("STOREWINE_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    screen.show();
    if (!QTest::qWaitForWindowExposed(&screen))
        return;
    QTest::qWait(200);
    QDir().mkpath(dir);
    screen.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

} // namespace sw::test
