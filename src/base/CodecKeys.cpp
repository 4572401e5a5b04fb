/*
 * Reads the codec keys from the configuration, starting from the built-in defaults so that an
 * absent entry changes nothing.
 */
#include "base/CodecKeys.h"

#include "base/IniFile.h"

namespace sw {
namespace {

quint16 readWord(const IniFile &ini, const char *key, quint16 fallback)
{
    const QString text = ini.value(QStringLiteral("Codec"), QLatin1String(key)).trimmed();
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    // Accepts both notations: "0x1F" and "31" give the same key.
    const uint v = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toUInt(&ok, 16)
                                                                             : text.toUInt(&ok, 10);
    // Values beyond 16 bits are refused, not cut: "70000" yields the fallback, not 4464.
    return ok && v <= 0xFFFF ? quint16(v) : fallback;
}

} // namespace

CodecKeys CodecKeys::fromIni(const IniFile &ini)
{
    CodecKeys keys;
    const QString group = QStringLiteral("Codec");
    keys.cardKey = ini.value(group, QStringLiteral("CardKey"), keys.cardKey);
    keys.dbPasswordKey = ini.value(group, QStringLiteral("DbPasswordKey"), keys.dbPasswordKey);
    keys.k0 = readWord(ini, "K0", keys.k0);
    keys.c1 = readWord(ini, "C1", keys.c1);
    keys.c2 = readWord(ini, "C2", keys.c2);
    return keys;
}

} // namespace sw
