/*
 * Reads the codec keys from the Codec group of the settings. It starts from a default CodecKeys,
 * and an absent entry keeps its default.
 */
#include "app/CodecKeys.h"

#include <QSettings>

namespace sw {
namespace {

// Takes decimal or 0x-prefixed hex: "0x1F" gives 31. Blank text, "abc" or 65536, which no longer
// fits 16 bits, gives the fallback.
quint16 readWord(QSettings &s, const char *key, quint16 fallback)
{
    const QString text = s.value(QLatin1String(key)).toString().trimmed();
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    const uint v = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                       ? text.mid(2).toUInt(&ok, 16)
                       : text.toUInt(&ok, 10);
    return ok && v <= 0xFFFF ? quint16(v) : fallback;
}

} // namespace

CodecKeys CodecKeys::fromSettings(QSettings &settings)
{
    CodecKeys keys;
    settings.beginGroup(QStringLiteral("Codec"));
    keys.cardKey = settings.value(QStringLiteral("CardKey"), keys.cardKey).toString();
    keys.dbPasswordKey = settings.value(QStringLiteral("DbPasswordKey"), keys.dbPasswordKey).toString();
    keys.k0 = readWord(settings, "K0", keys.k0);
    keys.c1 = readWord(settings, "C1", keys.c1);
    keys.c2 = readWord(settings, "C2", keys.c2);
    settings.endGroup();
    return keys;
}

} // namespace sw
