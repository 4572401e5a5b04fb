/*
 * Finds whether a typed room is in the box's list, comparing trimmed texts with case respected,
 * and words the refusal.
 */
#include "ui/RoomBox.h"

#include <QComboBox>

namespace sw {

QString UnknownRoom(const QComboBox *box)
{
    const QString typed = box->currentText().trimmed();
    if (typed.isEmpty())
        return {};
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i).trimmed() == typed)
            return {};
    return typed;
}

QString UnknownRoomText(const QString &room)
{
    return QStringLiteral("没有房台%1,请从列表中选择房台!").arg(room);
}

} // namespace sw
