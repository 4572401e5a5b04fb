#include "db/DbSettings.h"

#include "app/CodecKeys.h"
#include "app/Codecs.h"
#include "app/Pubs.h"

#include <QDir>
#include <QSettings>

namespace sw {
namespace {

QString odbcValue(const QString &v)
{
    QString escaped = v;
    escaped.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
}

} // namespace

bool DbSettings::fromSettings(QSettings &s, const QString &baseDir, const CodecKeys &keys,
                              DbSettings *out, QString *error)
{
    DbSettings d;
    s.beginGroup(QStringLiteral("Database"));
    const QString engine = s.value(QStringLiteral("Engine"), QStringLiteral("sqlite")).toString();
    const QString file = s.value(QStringLiteral("File"), QStringLiteral("storewine.db")).toString();
    d.host = s.value(QStringLiteral("Host"), d.host).toString();
    d.port = s.value(QStringLiteral("Port"), 0).toString().toInt();
    d.catalog = s.value(QStringLiteral("Catalog"), d.catalog).toString();
    d.user = s.value(QStringLiteral("User")).toString();
    d.odbcDriver = s.value(QStringLiteral("OdbcDriver"), d.odbcDriver).toString();
    const QString cipher = s.value(QStringLiteral("PasswordCipher")).toString().trimmed();
    s.endGroup();

    if (!engineFromName(engine, &d.engine)) {
        *error = QStringLiteral("unknown database engine \"%1\" (sqlite, postgres or sqlserver)")
                     .arg(engine);
        return false;
    }
    d.file = QDir(baseDir).absoluteFilePath(file);
    if (!cipher.isEmpty()) {
        QString why;
        const QByteArray plain = DecryptStoredPassword(cipher, keys.dbPasswordKey, 0, &why);
        if (!why.isEmpty()) {
            *error = QStringLiteral("the database password cipher does not decrypt: %1").arg(why);
            return false;
        }
        d.password = TrimBlanks(QString::fromUtf8(plain));
    }
    *out = d;
    return true;
}

QString DbSettings::odbcConnectionString() const
{
    QString text = QStringLiteral("DRIVER=%1;SERVER=%2;DATABASE=%3;UID=%4;PWD=%5;"
                                  "TDS_Version=7.4;ClientCharset=UTF-8;")
                       .arg(odbcValue(odbcDriver), odbcValue(host), odbcValue(catalog),
                            odbcValue(user), odbcValue(password));
    if (port > 0)
        text += QStringLiteral("PORT=%1;").arg(port);
    return text;
}

} // namespace sw
