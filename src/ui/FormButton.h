#pragma once
#include <QString>

class QPushButton;
class QWidget;

namespace sw {

// A screen's push button under the name its tests find it by. It never
// takes Enter for itself: Enter walks the boxes, and runs only a button the
// operator has reached.
QPushButton *FormButton(QWidget *parent, const char *name, const QString &caption);

} // namespace sw
