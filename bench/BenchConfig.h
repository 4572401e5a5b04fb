#pragma once
// What every benchmark program starts with: its options and the venue
// database named by a settings file.
#include "base/CodecKeys.h"
#include "base/IniFile.h"
#include "db/DbSettings.h"

#include <QFileInfo>
#include <QStringList>

namespace bench {

inline QString option(const QStringList &args, const QString &name, const QString &fallback)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
}

// The [Database] section of the settings file, as the desk reads it.
inline bool databaseOf(const QString &config, sw::DbSettings *settings, QString *error)
{
    sw::IniFile ini;
    return ini.load(config, error)
        && sw::DbSettings::fromIni(ini, QStringLiteral("Database"), QFileInfo(config).absolutePath(),
                                   sw::CodecKeys::fromIni(ini), settings, error);
}

} // namespace bench
