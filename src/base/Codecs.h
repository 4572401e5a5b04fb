#pragma once
#include "base/CodecKeys.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace sw {

// Operator and staff passwords as the suite stores them: decimal digits, a
// 39-character header of per-text parameters, then the enciphered bytes.
// Passwords longer than 255 bytes cannot be encoded; the result is then empty
// and *error says why.
QString EncodePassword(const QString &plain, const CodecKeys &keys = {},
                       const QDateTime &now = QDateTime::currentDateTime(), QString *error = nullptr);
// Never fails: a damaged cipher text decodes to an empty password.
QString DecodePassword(const QString &cipher, const CodecKeys &keys = {});
// The same, telling a damaged cipher text from an encoded empty password.
bool TryDecodePassword(const QString &cipher, const CodecKeys &keys, QString *plain);

// Member-card chip numbers are stored XOR-scrambled with the key's GBK bytes.
QString ScrambleCardId(const QString &cardNumber, const QString &keyText);
// Odd-length input gives an empty text; non-hex input sets *ok to false.
QString UnscrambleCardId(const QString &hex, const QString &keyText, bool *ok = nullptr);

// CRC-16/ARC, table driven, no final XOR.
quint16 Crc16(const char *data, qsizetype count, quint16 crc);

// Report designs: a plain design comes back unchanged, a packed one inflated.
// A failed check gives an empty result with *error empty (as the suite does);
// a blob too short or too damaged to read gives an empty result and *error.
QByteArray UnpackDesign(const QByteArray &blob, QString *error = nullptr);
// The inverse, so designs we ship are stored the way the suite packs them.
QByteArray PackDesign(const QByteArray &plain);

// Database passwords kept by the main server and in Sys_SysInfo: hex text of
// an 8-byte length and AES-ECB blocks. keySize: 0 = 128 bits, 1 = 192, 2 = 256.
// Padding is not removed; callers trim.
QByteArray DecryptStoredPassword(const QString &hex, const QString &keyText, int keySize, QString *error = nullptr);
QString EncryptStoredPassword(const QByteArray &plain, const QString &keyText, int keySize, QString *error = nullptr);

} // namespace sw
