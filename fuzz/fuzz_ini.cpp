// sysconf.ini is edited by hand at venues, in GBK or UTF-8.
#include "base/IniFile.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    sw::IniFile ini;
    ini.parse(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    bool ok = false;
    ini.value(QStringLiteral("Database"), QStringLiteral("Engine"));
    ini.intValue(QStringLiteral("存酒"), QStringLiteral("可视卡打印机"), 0, &ok);
    ini.contains(QStringLiteral("Printing"), QStringLiteral("Printer"));
    return 0;
}
