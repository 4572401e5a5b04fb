#include "base/GuestToken.h"

#include <QMessageAuthenticationCode>
#include <QRegularExpression>

namespace sw {

namespace {

QByteArray mac(const QString &cardNo, const QByteArray &secret)
{
    return QMessageAuthenticationCode::hash(cardNo.toUtf8(), secret, QCryptographicHash::Sha256).toHex().left(32);
}

} // namespace

QString GuestToken(const QString &cardNo, const QByteArray &secret)
{
    return cardNo + QLatin1Char('.') + QString::fromLatin1(mac(cardNo, secret));
}

QString GuestTokenCard(const QString &token, const QByteArray &secret)
{
    static const QRegularExpression shape(
        QRegularExpression::anchoredPattern(QStringLiteral("([A-Za-z0-9]{1,12})\\.([0-9a-f]{32})")));
    const QRegularExpressionMatch m = shape.match(token);
    if (secret.isEmpty() || !m.hasMatch())
        return {};
    // Compared in full whatever differs, so the time taken tells nothing.
    const QByteArray expected = mac(m.captured(1), secret);
    const QByteArray given = m.captured(2).toLatin1();
    int diff = 0;
    for (int i = 0; i < 32; ++i)
        diff |= expected[i] ^ given[i];
    return diff == 0 ? m.captured(1) : QString();
}

} // namespace sw
