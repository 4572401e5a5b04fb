#pragma once
#include "storedwine/StoredWineRules.h"

#include <QVariant>

class QHBoxLayout;
class QWidget;

namespace sw {

// The background of a line in its state; invalid for a plain line.
QVariant LineToneBrush(LineTone tone);
// The key to those colours, as a row of labels.
QHBoxLayout *NewLineToneLegend(QWidget *parent);

} // namespace sw
