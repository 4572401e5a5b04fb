#pragma once
#include <QString>

namespace sw {

class IniFile;

// Keys shared with every program of the venue suite. They are settings so a
// venue whose suite was built with other values can still read its data.
struct CodecKeys
{
    QString cardKey = QStringLiteral("星河酒窖"); // member-card id scramble
    QString dbPasswordKey = QStringLiteral("9D4C7F"); // stored database passwords
    quint16 k0 = 0x6B3D; // password cipher: initial key
    quint16 c1 = 52845; // password cipher: multiplier
    quint16 c2 = 22719; // password cipher: addend

    // Reads the [Codec] group; missing or non-numeric values keep the defaults.
    static CodecKeys fromIni(const IniFile &ini);
};

} // namespace sw
