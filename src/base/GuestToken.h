#pragma once
#include <QByteArray>
#include <QString>

namespace sw {

// The guest page's token of a card: the card number and the first 128 bits
// of an HMAC-SHA256 of it under the venue's secret, so only cards the venue
// printed open a page and no other card number can be made up.
QString GuestToken(const QString &cardNo, const QByteArray &secret);
// The card a token names; empty when the token is not one of the venue's.
QString GuestTokenCard(const QString &token, const QByteArray &secret);
// Whether two secrets are equal, compared in full whatever differs, so that
// the time taken tells nothing.
bool SameSecret(const QByteArray &a, const QByteArray &b);

} // namespace sw
