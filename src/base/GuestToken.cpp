#include "base/GuestToken.h"

#include <QMessageAuthenticationCode>
#include <QRegularExpression>

namespace sw {

namespace {

QByteArray mac(const QString &cardNo, const QByteArray &secret)
{
    return QMessageAuthenticationCode::hash(cardNo.toUtf8(), secret, QCryptographicHash::Sha256).toHex().left(32);
}

constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

bool plainCardNo(const QString &cardNo)
{
    static const QRegularExpression plain(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9]{1,12}")));
    return plain.match(cardNo).hasMatch();
}

} // namespace

QString GuestToken(const QString &cardNo, const QByteArray &secret)
{
    // Letters and digits stand as they are, so the links on slips already
    // printed keep working; any other number travels in base64url.
    const QString name
        = plainCardNo(cardNo) ? cardNo : QLatin1Char('~') + QString::fromLatin1(cardNo.toUtf8().toBase64(kBase64Url));
    return name + QLatin1Char('.') + QString::fromLatin1(mac(cardNo, secret));
}

QString GuestTokenCard(const QString &token, const QByteArray &secret)
{
    // Twelve characters of up to four UTF-8 bytes each, in base64.
    static const QRegularExpression shape(
        QRegularExpression::anchoredPattern(QStringLiteral("([A-Za-z0-9]{1,12}|~[A-Za-z0-9_-]{2,64})\\.[0-9a-f]{32}")));
    const QRegularExpressionMatch m = shape.match(token);
    if (secret.isEmpty() || !m.hasMatch())
        return {};
    QString card = m.captured(1);
    if (card.startsWith(QLatin1Char('~'))) {
        const auto decoded = QByteArray::fromBase64Encoding(card.mid(1).toLatin1(),
                                                            kBase64Url | QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return {};
        card = QString::fromUtf8(*decoded);
        if (card.isEmpty() || card.size() > 12)
            return {};
    }
    // The whole token is compared, so each number has one token; in full
    // whatever differs, so the time taken tells nothing.
    return SameSecret(GuestToken(card, secret).toUtf8(), token.toUtf8()) ? card : QString();
}

bool SameSecret(const QByteArray &a, const QByteArray &b)
{
    unsigned diff = unsigned(a.size() ^ b.size());
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= unsigned(uchar(a.at(i)) ^ uchar(i < b.size() ? b.at(i) : 0));
    return diff == 0;
}

} // namespace sw
