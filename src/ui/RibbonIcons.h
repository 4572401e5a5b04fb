#pragma once
#include <QIcon>

namespace sw {

// The desk's own ribbon icon for "存取酒", the button the bar presses most:
// a wine bottle beside a registration card, drawn at the ribbon's size.
QIcon StoredWineIcon(int size);
// "存酒看板": three bars and a trend line, in the same colours.
QIcon DashboardIcon(int size);

} // namespace sw
