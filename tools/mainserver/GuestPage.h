#pragma once
#include <QByteArray>
#include <QString>

#include <memory>

namespace sw {

class Db;

// The page behind a slip's QR code: the bottles of one card, as a small
// mobile page. The venue's database and secret come from a sysconf.ini.
class GuestPage
{
public:
    GuestPage();
    ~GuestPage();

    bool load(const QString &configPath, QString *error);
    // The page for a token; empty when the token is not the venue's (the
    // server answers 404 then, with no word on why).
    QByteArray page(const QString &token);
    // The venue's database answers (the server's health check).
    bool healthy(QString *why);

private:
    std::unique_ptr<Db> m_db;
    QByteArray m_secret;
};

} // namespace sw
