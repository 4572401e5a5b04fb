#pragma once

class QObject;

namespace sw {

// The letter a screen's button shows runs that button. Qt only moves the
// focus when two widgets of a window show the same letter, as a group box
// and a button of the suite's screens often do; and it lets the first
// button of a dialog take Enter, which closed whole screens on "返回(&X)".
// Installed once on the application, for the desk's own screens:
// - Alt+letter runs the one button of the window that shows it; of two, the
//   one in the part of the window that holds the focus;
// - Enter runs the button that has the focus, and otherwise only the button
//   a screen names as its default; no other button takes it;
// - the focus is drawn on a button however it got there, so Enter's target
//   is seen.
void InstallButtonLetters(QObject *application);

} // namespace sw
