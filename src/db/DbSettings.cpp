/*
 * Turns one group of a configuration file into connection settings, and those settings into an
 * ODBC connection string. Values are first gathered in a local copy backed by the struct's
 * defaults, then checked, and the password is decrypted, so the caller's object changes only when
 * everything has passed. The connection string is built from the same fields: on Windows the port
 * is joined to the server name, elsewhere it is an attribute of its own.
 */
#include "db/DbSettings.h"

#include "base/CodecKeys.h"
#include "base/Codecs.h"
#include "base/Pubs.h"

#include "base/IniFile.h"
#include <QDir>
#include <QRegularExpression>

namespace sw {
namespace {

// A braced ODBC value ends at the first single '}', so closing braces are doubled before wrapping:
// a}b;c becomes {a}}b;c}.
QString odbcValue(const QString &v)
{
    QString escaped = v;
    escaped.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
}

} // namespace

bool DbSettings::fromIni(const IniFile &ini, const QString &group, const QString &baseDir, const CodecKeys &keys,
                         DbSettings *out, QString *error)
{
    // A failed check returns before *out is assigned, so the caller keeps its previous settings.
    DbSettings d;
    const QString engine = ini.value(group, QStringLiteral("Engine"), QStringLiteral("sqlite"));
    const QString file = ini.value(group, QStringLiteral("File"), QStringLiteral("storewine.db"));
    d.host = ini.value(group, QStringLiteral("Host"));
    bool portOk = true;
    d.port = ini.intValue(group, QStringLiteral("Port"), 0, &portOk);
    d.catalog = ini.value(group, QStringLiteral("Catalog"), d.catalog);
    d.user = ini.value(group, QStringLiteral("User"));
    d.odbcDriver = ini.value(group, QStringLiteral("OdbcDriver"), d.odbcDriver);
    d.tdsVersion = ini.value(group, QStringLiteral("TdsVersion"), d.tdsVersion);
    d.schema = ini.value(group, QStringLiteral("Schema")).trimmed();
    // Anchored at both ends: sw_1 passes, while 1a and a;b are refused.
    static const QRegularExpression identifier(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*")));
    if (!d.schema.isEmpty() && !identifier.match(d.schema).hasMatch()) {
        *error = QStringLiteral("[%1] Schema must be a plain name").arg(group);
        return false;
    }
    const QString cipher = ini.value(group, QStringLiteral("PasswordCipher")).trimmed();
    // Empty stands for the engine's own port; anything else must be one.
    if (!portOk
        || (ini.contains(group, QStringLiteral("Port")) && !ini.value(group, QStringLiteral("Port")).isEmpty()
            && (d.port < 1 || d.port > 65535))) {
        *error = QStringLiteral("[%1] Port is not a port number (1-65535)").arg(group);
        // An explicit 0 ends here too; only a missing or empty Port may leave the value at 0.
        return false;
    }

    if (!engineFromName(engine, &d.engine)) {
        *error = QStringLiteral("未知的数据库类型\"%1\"(应为sqlite、postgres或sqlserver)").arg(engine);
        return false;
    }
    // An absolute path is kept as it is; only a relative one is joined to baseDir.
    d.file = QDir(baseDir).absoluteFilePath(file);
    if (!cipher.isEmpty()) {
        QString why;
        const QByteArray plain = DecryptStoredPassword(cipher, keys.dbPasswordKey, 0, &why);
        // Failure is told by the message and not by the result, so a cipher that decrypts to
        // nothing is still accepted.
        if (!why.isEmpty()) {
            *error = QStringLiteral("数据库密码密文无法解密: %1").arg(why);
            return false;
        }
        d.password = TrimBlanks(QString::fromUtf8(plain));
    }
    *out = d;
    return true;
}

QString DbSettings::odbcConnectionString() const
{
#ifdef Q_OS_WIN
    // The PC's own SQL Server driver ("SQL Server" comes with Windows, "ODBC
    // Driver 17 for SQL Server" is Microsoft's newer one): it takes the port
    // after a comma and speaks Unicode by itself.
    QString server = host;
    if (port > 0)
        server += QStringLiteral(",%1").arg(port);
    // One arg() call fills all places in a single pass, so a password containing %1 is not
    // expanded again.
    return QStringLiteral("DRIVER=%1;SERVER=%2;DATABASE=%3;UID=%4;PWD=%5;")
        .arg(odbcValue(odbcDriver), odbcValue(server), odbcValue(catalog), odbcValue(user), odbcValue(password));
#else
    QString text = QStringLiteral("DRIVER=%1;SERVER=%2;DATABASE=%3;UID=%4;PWD=%5;"
                                  "TDS_Version=%6;ClientCharset=UTF-8;")
                       .arg(odbcValue(odbcDriver), odbcValue(host), odbcValue(catalog), odbcValue(user),
                            odbcValue(password), odbcValue(tdsVersion));
    if (port > 0)
        text += QStringLiteral("PORT=%1;").arg(port);
    return text;
#endif
}

} // namespace sw
