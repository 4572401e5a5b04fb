#pragma once
#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <QtDebug>

#include "ui/ButtonLetters.h"
#include "ui/DataGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QKeySequence>
#include <QSignalBlocker>

#include <memory>
#include <vector>

namespace sw::test {

// The screens under test take their letters and Enter as the desk's do.
inline void installButtonLettersForTests()
{
    sw::InstallButtonLetters(QCoreApplication::instance());
}
Q_COREAPP_STARTUP_FUNCTION(installButtonLettersForTests)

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

// Every letter a window shows, pressed with Alt as the staff press it: each
// runs a button (never only moves the focus), and Enter is no way to close
// the window. The buttons' own work is held back while the letters are
// pressed: a button run shows as a button pressed.
inline bool lettersRunButtons(QWidget &screen)
{
    // The main window scopes its letters to its queues itself.
    if (!qobject_cast<QDialog *>(&screen))
        return true;
    screen.show();
    QApplication::setActiveWindow(&screen);
    if (!QTest::qWaitForWindowActive(&screen))
        return true; // no window manager to give it the keys: nothing to press
    QList<QPair<QKeySequence, QString>> letters; // the letter and the caption that shows it
    auto shown = [&](QWidget *w, const QString &text) {
        const QKeySequence key = QKeySequence::mnemonic(text);
        const int letter = key.isEmpty() ? 0 : int(key[0].key());
        // Letters and digits, as a keyboard types them with Alt.
        const bool typed = (letter >= Qt::Key_A && letter <= Qt::Key_Z) || (letter >= Qt::Key_0 && letter <= Qt::Key_9);
        if (typed && w->isVisible() && w->isEnabled() && w->window() == &screen)
            letters << qMakePair(key, text);
    };
    const QList<QAbstractButton *> buttons = screen.findChildren<QAbstractButton *>();
    // A group's own letter takes the focus into the group, as it should; a
    // letter that a button shows too is the button's.
    for (QAbstractButton *b : buttons)
        shown(b, b->text());
    std::vector<std::unique_ptr<QSignalBlocker>> held;
    for (QAbstractButton *b : buttons)
        held.push_back(std::make_unique<QSignalBlocker>(b));
    bool good = true;
    for (const auto &[key, caption] : std::as_const(letters)) {
        if (!screen.isVisible())
            break;
        const QKeyCombination combination = key[0];
        QTest::keyClick(&screen, combination.key(), combination.keyboardModifiers());
        QAbstractButton *ran = nullptr;
        for (QAbstractButton *b : buttons)
            if (b->isDown())
                ran = b;
        if (!ran) {
            qWarning().noquote() << screen.objectName() << "letter" << key.toString() << "of" << caption
                                 << "runs no button";
            good = false;
        } else {
            ran->setDown(false);
        }
    }
    for (QPushButton *b : screen.findChildren<QPushButton *>()) {
        const QString text = b->text();
        const bool closes = text.contains(QStringLiteral("返回")) || text.contains(QStringLiteral("取消"))
            || text.contains(QStringLiteral("退出")) || text.contains(QStringLiteral("关闭"));
        if (closes && (b->isDefault() || (b->autoDefault() && !b->hasFocus()))) {
            qWarning().noquote() << screen.objectName() << b->objectName() << "takes Enter and closes the window";
            good = false;
        }
    }
    // Each button run ends on its own timer, its work still held back.
    QTest::qWait(150);
    held.clear();
    // Enter's target is seen: a button given the focus by the screen, not by
    // Tab, is drawn otherwise than without it (a default button is drawn as
    // Enter's target already).
    for (QPushButton *b : screen.findChildren<QPushButton *>()) {
        if (!b->isVisible() || !b->isEnabled() || b->focusPolicy() == Qt::NoFocus || b->window() != &screen
            || b->isDefault())
            continue;
        if (b->hasFocus())
            screen.setFocus(Qt::OtherFocusReason);
        b->clearFocus();
        const QImage plain = b->grab().toImage();
        b->setFocus(Qt::OtherFocusReason);
        if (b->hasFocus() && b->grab().toImage() == plain) {
            qWarning().noquote() << screen.objectName() << b->objectName() << "shows no focus";
            good = false;
        }
        break;
    }
    return good;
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
            const int need = qMin(
                280, qMax(static_cast<QAbstractItemView *>(grid)->sizeHintForColumn(c), titles->sectionSizeHint(c)));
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
        if ((text == QStringLiteral("...") || text == QStringLiteral("…"))
            && (button->isDefault() || button->autoDefault())) {
            qWarning().noquote() << button->objectName() << "takes Enter";
            return false;
        }
    }
    const QSize most = screen.maximumSize();
    if (most.width() <= size.width() && most.height() <= size.height()) {
        qWarning().noquote() << screen.objectName() << "cannot be resized";
        return false;
    }
    return lettersRunButtons(screen);
}

} // namespace sw::test

// For a dialog checked inside a handler that must still return its result:
// a window too large fails the test without leaving the handler.
#define SW_CHECK_FITS(screen)                                                                                          \
    QTest::qVerify(sw::test::fitsTheBar(screen), "fitsTheBar(" #screen ")", "", __FILE__, __LINE__)
