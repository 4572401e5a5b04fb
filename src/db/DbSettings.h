#pragma once
#include "db/Dialect.h"

#include <QString>

namespace sw {

struct CodecKeys;
class IniFile;

// Where the venue database lives. SQLite takes a file; the servers take host,
// port, catalog and login. The password is never kept in the clear in a
// configuration file: it is the same hex cipher text the main server stores.
struct DbSettings
{
    Engine engine = Engine::Sqlite;
    QString file; // SQLite
    QString host; // empty: the main server's address
    int port = 0; // 0: the engine's default
    QString catalog = QStringLiteral("ZUVor");
    QString user;
    QString password; // plain, in memory only
#ifdef Q_OS_WIN
    QString odbcDriver = QStringLiteral("SQL Server");
#else
    QString odbcDriver = QStringLiteral("FreeTDS");
#endif
    QString tdsVersion = QStringLiteral("7.4"); // FreeTDS: the protocol the server speaks
    QString schema; // PostgreSQL: search path, empty for the default
    int busyTimeoutMs = 15000; // SQLite: how long to wait for another writer

    // Reads a group such as [Database]. Relative SQLite paths are taken from
    // baseDir. Returns false with *error for an unknown engine, a port that is
    // not a number or a password cipher that does not decrypt.
    static bool fromIni(const IniFile &ini, const QString &group, const QString &baseDir, const CodecKeys &keys,
                        DbSettings *out, QString *error);

    // ODBC connection text with every value quoted, so a password holding ';'
    // or '}' cannot add or change connection attributes.
    QString odbcConnectionString() const;
};

} // namespace sw
