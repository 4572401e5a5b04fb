#pragma once
#include <QString>

#include <initializer_list>

class QLayout;
class QPushButton;
class QWidget;

namespace sw {

// A screen's push button under the name its tests find it by. It never
// takes Enter for itself: Enter walks the boxes, and runs only a button the
// operator has reached.
QPushButton *FormButton(QWidget *parent, const char *name, const QString &caption);

// A dialog's body above its buttons, which stand to the right; bodyStretch:
// the share of the dialog's height the body takes when it grows.
void LayOutDialog(QWidget *dialog, QLayout *body, std::initializer_list<QPushButton *> buttons, int bodyStretch = 0);

} // namespace sw
