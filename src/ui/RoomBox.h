#pragma once
#include <QString>

class QComboBox;

namespace sw {

// A room box takes the rooms of the venue only: a room typed that is none of
// them would be stored as no room, or as a room no program knows.
// The text typed when it names no room of the list; empty when it does or
// nothing is typed.
QString UnknownRoom(const QComboBox *box);
// What the bar is told of it.
QString UnknownRoomText(const QString &room);

} // namespace sw
