#pragma once
#include <QString>

namespace sw {

class TSysset;

// A staff card swiped where a screen asks for the clerk: true with the
// clerk's number and name. Otherwise the operator is told: "你的卡未经授权!"
// for a card of no clerk, the read failure when the staff could not be read.
bool ClerkOfSwipedCard(TSysset &sys, const QString &cardNo, QString *clerkNo, QString *clerkName);

} // namespace sw
