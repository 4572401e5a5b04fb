#pragma once
#include <QCoreApplication>
#include <QDir>
#include <QtDebug>
#include <QTest>
#include <QHeaderView>
#include <QPushButton>
#include <QWidget>

#include "ui/DataGrid.h"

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

// What the bar needs of every window: it fits the bar's 1024x768 screen as
// it opens, its layout's least size included, and can be made larger; every
// grid column shows its title and values whole; and no picker button ("...")
// takes the Enter that should move to the next box.
inline bool fitsTheBar(QWidget &screen)
{
    screen.show();
    QCoreApplication::processEvents();
    const QSize size = screen.size().expandedTo(screen.minimumSizeHint());
    if (size.width() > 1024 || size.height() > 768) {
        qWarning().noquote() << screen.objectName() << "opens at" << size.width() << "x" << size.height();
        return false;
    }
    // Every column shows its title and its values whole, up to the bound a
    // grid puts on a column.
    for (sw::DataGrid *grid : screen.findChildren<sw::DataGrid *>()) {
        if (!grid->isVisible() || !grid->model())
            continue;
        QHeaderView *titles = grid->horizontalHeader();
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            if (titles->isSectionHidden(c))
                continue;
            const int need = qMin(280, qMax(static_cast<QAbstractItemView *>(grid)->sizeHintForColumn(c), titles->sectionSizeHint(c)));
            if (titles->sectionSize(c) < need) {
                qWarning().noquote() << grid->objectName() << "column"
                                     << grid->model()->headerData(c, Qt::Horizontal).toString() << "is"
                                     << titles->sectionSize(c) << "wide, its values need" << need;
                return false;
            }
        }
    }
    for (QPushButton *button : screen.findChildren<QPushButton *>()) {
        const QString text = button->text();
        if ((text == QStringLiteral("...") || text == QStringLiteral("…")) && (button->isDefault() || button->autoDefault())) {
            qWarning().noquote() << button->objectName() << "takes Enter";
            return false;
        }
    }
    const QSize most = screen.maximumSize();
    if (most.width() <= size.width() && most.height() <= size.height()) {
        qWarning().noquote() << screen.objectName() << "cannot be resized";
        return false;
    }
    return true;
}

} // namespace sw::test

// For a dialog checked inside a handler that must still return its result:
// a window too large fails the test without leaving the handler.
#define SW_CHECK_FITS(screen)                                                                                          \
    QTest::qVerify(sw::test::fitsTheBar(screen), "fitsTheBar(" #screen ")", "", __FILE__, __LINE__)
