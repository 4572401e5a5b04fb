/*
 * Converts between plain values and the suite's stored forms: passwords as decimal digits, card
 * numbers as scrambled hex, report designs as a compressed blob with a checksum, and database
 * passwords as AES-encrypted hex. Each direction undoes the other through shared helpers, so a
 * change to a layout, key rule or padding has to be made on both sides, and data already stored
 * would no longer read. Nothing is kept between calls; the only shared data is a constant checksum
 * table. Failures come back as an empty result or false, with a text where the function takes an
 * error pointer.
 */
#include "base/Codecs.h"

#include "base/Gbk.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <array>
#include <memory>

namespace sw {
namespace {

// ---- password cipher --------------------------------------------------------

struct CipherParams
{
    quint16 key;
    quint16 mul;
    quint16 add;
};

// The key's next value, modulo 2^16. Done in unsigned 32 bits: two 16-bit
// values multiplied as int overflow it (found by fuzzing).
quint16 step(quint16 k, quint8 byte, CipherParams p)
{
    // The sum wraps to 16 bits before the multiplication. The largest result, 65535 * 65535 +
    // 65535 = 4294901760, still fits 32 unsigned bits.
    return quint16(quint32(quint16(k + byte)) * quint32(p.mul) + quint32(p.add));
}

// Each byte is XORed with the high byte of the running key: with key 0x1234, 'A' (0x41) becomes
// 0x41 ^ 0x12 = 0x53. The length is taken modulo 256, so 256 bytes give an empty result;
// EncodePassword() refuses longer input before it gets here.
QByteArray encipher(const QByteArray &in, CipherParams p)
{
    const int n = in.size() % 256;
    QByteArray out(n, '\0');
    quint16 k = p.key;
    for (int i = 0; i < n; ++i) {
        const quint8 o = quint8(in[i]) ^ quint8(k >> 8);
        out[i] = char(o);
        // The key advances on the enciphered byte, which is the one decipher() also has at hand.
        // Feeding the plain byte on one side only would garble everything after the first
        // character.
        k = step(k, o, p);
    }
    return out;
}

QByteArray decipher(const QByteArray &in, CipherParams p)
{
    const int n = in.size() % 256;
    QByteArray out(n, '\0');
    quint16 k = p.key;
    for (int i = 0; i < n; ++i) {
        const quint8 b = quint8(in[i]);
        out[i] = char(b ^ quint8(k >> 8));
        k = step(k, b, p);
    }
    return out;
}

// Always three digits a byte, so that the text can be cut by position: 0x53 becomes "083".
QString digits3(const QByteArray &bytes)
{
    QString s;
    s.reserve(bytes.size() * 3);
    for (char c : bytes)
        s += QStringLiteral("%1").arg(uint(quint8(c)), 3, 10, QLatin1Char('0'));
    return s;
}

// Empty when the text is not groups of three decimal digits of byte values.
bool undigits3(QStringView text, QByteArray *out)
{
    // A length that is no multiple of three succeeds with empty output, so callers for whom that
    // is an error must check it themselves. False means a character that is not a digit, or a
    // group above 255.
    out->clear();
    if (text.size() % 3 != 0)
        return true; // the suite treats this as an empty field, not an error
    for (qsizetype i = 0; i < text.size(); i += 3) {
        uint v = 0;
        for (QChar c : text.mid(i, 3)) {
            if (c < u'0' || c > u'9')
                return false;
            v = v * 10 + uint(c.unicode() - u'0');
        }
        if (v > 255)
            return false;
        out->append(char(v));
    }
    return true;
}

// The width is a minimum, not a limit: 2816 padded to 5 gives "02816", but a longer number would
// come out longer and shift the fields behind it.
QString padNum(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// Reads one of the three numbers in front of a password. They are enciphered with the fixed keys,
// so the wrong keys usually show up here as characters that are not digits.
bool headerNumber(QStringView field, const CodecKeys &keys, int *value)
{
    QByteArray raw;
    if (!undigits3(field, &raw) || raw.isEmpty())
        return false;
    const QByteArray text = decipher(raw, {keys.k0, keys.c1, keys.c2});
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    bool ok = false;
    *value = QString::fromLatin1(text).toInt(&ok);
    return ok;
}

// ---- CRC-16/ARC ------------------------------------------------------------

constexpr std::array<quint16, 256> makeCrcTable()
{
    // Each entry is the effect of one byte on the checksum, worked out bit by bit at compile time,
    // lowest bit first; Crc16() then needs one lookup per byte.
    std::array<quint16, 256> t{};
    for (int i = 0; i < 256; ++i) {
        quint16 c = quint16(i);
        for (int b = 0; b < 8; ++b)
            c = (c & 1) ? quint16((c >> 1) ^ 0xA001) : quint16(c >> 1);
        t[size_t(i)] = c;
    }
    return t;
}
constexpr auto kCrcTable = makeCrcTable();

constexpr int kPackedHeader = 10;
constexpr int kPackedTrailer = 2;
// A design is a few hundred kilobytes at most; anything inflating past this is
// damaged or hostile and must not exhaust the bar PC's memory.
constexpr qsizetype kMaxDesignSize = 32 * 1024 * 1024;

quint32 readLe32(const QByteArray &b, int at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16
        | quint32(quint8(b[at + 3])) << 24;
}

// The count wraps at 65536: for a blob of 70000 bytes only the first 69998 - 65536 = 4462 are
// summed. Packing and unpacking both go through this function, which keeps them in agreement.
quint16 designCrc(const QByteArray &blob, quint32 length)
{
    // The suite passes the count as a 16-bit number.
    const quint16 count = quint16(length - kPackedTrailer);
    return Crc16(blob.constData(), count, 0);
}

// Inflates in 16 KB pieces and checks the total after each, so the output passes the limit by one
// piece at most before it stops. The error pointer must not be null, and every way out after
// initialisation has to call inflateEnd() to free zlib's state.
bool inflateBounded(const char *data, qsizetype size, QByteArray *out, QString *error)
{
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) {
        *error = QStringLiteral("zlib无法初始化");
        return false;
    }
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    zs.avail_in = uInt(size);
    char buf[16384];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        zs.next_out = reinterpret_cast<Bytef *>(buf);
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            *error = QStringLiteral("压缩的报表设计已损坏(%1)")
                         .arg(QString::fromLatin1(zs.msg ? zs.msg : "truncated stream"));
            inflateEnd(&zs);
            return false;
        }
        out->append(buf, qsizetype(sizeof buf - zs.avail_out));
        if (out->size() > kMaxDesignSize) {
            *error = QStringLiteral("压缩的报表设计解压后超过%1字节").arg(kMaxDesignSize);
            inflateEnd(&zs);
            return false;
        }
        // The input is used up and zlib still had room to write, so the stream ends early. With a
        // full buffer there may be more output waiting, and the loop goes round again.
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) {
            *error = QStringLiteral("压缩的报表设计已损坏(数据不完整)");
            inflateEnd(&zs);
            return false;
        }
    }
    inflateEnd(&zs);
    return true;
}

// Strict: QString::toUInt would let blanks and signs through.
bool parseHexPair(QStringView pair, uint *value)
{
    uint v = 0;
    for (QChar c : pair) {
        const int d = c >= u'0' && c <= u'9' ? c.unicode() - u'0'
            : c >= u'a' && c <= u'f'         ? c.unicode() - u'a' + 10
            : c >= u'A' && c <= u'F'         ? c.unicode() - u'A' + 10
                                             : -1;
        if (d < 0)
            return false;
        v = v * 16 + uint(d);
    }
    *value = v;
    return !pair.isEmpty();
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// ---- AES-ECB ---------------------------------------------------------------

const EVP_CIPHER *aesEcb(int keySize)
{
    switch (keySize) {
    case 0:
        return EVP_aes_128_ecb();
    case 1:
        return EVP_aes_192_ecb();
    case 2:
        return EVP_aes_256_ecb();
    default:
        return nullptr;
    }
}

// The key is cut or filled with zero bytes to 16, 24 or 32 bytes for key sizes 0, 1 and 2. A
// six-byte key text at size 0 therefore gets ten zero bytes.
QByteArray aesKey(const QString &keyText, int keySize)
{
    QByteArray key = toGbk(keyText);
    key.resize(16 + 8 * keySize, '\0');
    return key;
}

// Padding is switched off, so the input must be a multiple of 16 bytes or the final step fails.
// Both callers see to that beforehand.
bool aesRun(bool encrypt, const QByteArray &in, const QString &keyText, int keySize, QByteArray *out, QString *error)
{
    const EVP_CIPHER *cipher = aesEcb(keySize);
    if (!cipher) {
        setError(error, QStringLiteral("密钥长度选择只能是0、1或2"));
        return false;
    }
    const QByteArray key = aesKey(keyText, keySize);
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // Leaves a spare block, as the cipher interface may write up to one block more than it is
    // given; the size is corrected once both steps have reported their lengths.
    out->resize(in.size() + 16);
    int n1 = 0, n2 = 0;
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const bool ok = ctx && EVP_CipherInit_ex(ctx.get(), cipher, nullptr, k, nullptr, encrypt ? 1 : 0) == 1
        && EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1
        && EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char *>(out->data()), &n1,
                            reinterpret_cast<const unsigned char *>(in.constData()), int(in.size()))
            == 1
        && EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(out->data()) + n1, &n2) == 1;
    if (!ok) {
        setError(error, QStringLiteral("AES failed"));
        return false;
    }
    out->resize(n1 + n2);
    return true;
}

} // namespace

// ---- passwords ----------------------------------------------------------------

QString EncodePassword(const QString &plain, const CodecKeys &keys, const QDateTime &now, QString *error)
{
    // The limit counts GBK bytes, not characters, so a Chinese character usually uses two of the
    // 255.
    const QByteArray bytes = toGbk(plain);
    if (bytes.size() > 255) {
        setError(error, QStringLiteral("密码最多255字节"));
        return {};
    }
    const QDate d = now.date();
    const QTime t = now.time();
    // Three numbers made from the current time become the key for the text, so the same password
    // gives different digits each time. f lies between 256 and 999 and so always has three digits.
    // On 2024-01-01 with f = 256, h is (124 * 12 + 1) * 30 + 1 + 2816 = 47487.
    const int z = t.msec();
    const int f = z < 256 ? z + 256 : z;
    const int h = ((d.year() - 1900) * 12 + d.month()) * 30 + d.day() + 11 * f;
    const int a = (t.hour() * 23 + t.minute()) * 60 + t.second() + 11 * f;
    const CipherParams fixed{keys.k0, keys.c1, keys.c2};
    // The numbers travel in front of the text, under the fixed keys: 3, 5 and 5 characters make 9,
    // 15 and 15 digits. Those 39 digits are what TryDecodePassword() cuts off by position.
    return digits3(encipher(padNum(f, 3).toLatin1(), fixed)) + digits3(encipher(padNum(h, 5).toLatin1(), fixed))
        + digits3(encipher(padNum(a, 5).toLatin1(), fixed))
        + digits3(encipher(bytes, {quint16(f), quint16(h), quint16(a)}));
}

// An empty cipher text is a valid empty password. False is returned for a header shorter than 39
// digits or not numeric, and for a body that is not whole groups of three, leaving *plain empty.
bool TryDecodePassword(const QString &cipher, const CodecKeys &keys, QString *plain)
{
    plain->clear();
    if (cipher.isEmpty())
        return true;
    const QStringView c(cipher);
    int f = 0, h = 0, a = 0;
    if (c.size() < 39 || !headerNumber(c.mid(0, 9), keys, &f) || !headerNumber(c.mid(9, 15), keys, &h)
        || !headerNumber(c.mid(24, 15), keys, &a))
        return false;
    QByteArray body;
    if (!undigits3(c.mid(39), &body) || (c.size() - 39) % 3 != 0)
        return false;
    *plain = fromGbk(decipher(body, {quint16(f), quint16(h), quint16(a)}));
    return true;
}

// A damaged text and an empty password both give an empty string; a caller that must tell them
// apart needs TryDecodePassword().
QString DecodePassword(const QString &cipher, const CodecKeys &keys)
{
    QString plain;
    return TryDecodePassword(cipher, keys, &plain) ? plain : QString();
}

// ---- member cards -----------------------------------------------------------

QString ScrambleCardId(const QString &cardNumber, const QString &keyText)
{
    // Every byte is XORed with each key byte in turn: 0x31 with key bytes 01 and 02 becomes 0x32.
    QByteArray bytes = toGbk(cardNumber);
    for (char k : toGbk(keyText))
        for (char &b : bytes)
            b = char(b ^ k);
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QString UnscrambleCardId(const QString &hex, const QString &keyText, bool *ok)
{
    if (ok)
        *ok = true;
    // An odd number of digits gives an empty result with *ok still true; only a character that is
    // not hexadecimal sets it to false.
    if (hex.size() % 2 != 0)
        return {};
    QByteArray bytes;
    bytes.reserve(hex.size() / 2);
    for (qsizetype i = 0; i < hex.size(); i += 2) {
        uint v = 0;
        if (!parseHexPair(QStringView(hex).mid(i, 2), &v)) {
            if (ok)
                *ok = false;
            return {};
        }
        bytes.append(char(v));
    }
    const QByteArray key = toGbk(keyText);
    for (qsizetype i = key.size() - 1; i >= 0; --i)
        for (char &b : bytes)
            b = char(b ^ key[i]);
    return fromGbk(bytes);
}

// ---- report designs ---------------------------------------------------------

quint16 Crc16(const char *data, qsizetype count, quint16 crc)
{
    for (qsizetype i = 0; i < count; ++i)
        crc = quint16(kCrcTable[(quint8(data[i]) ^ crc) & 0xFF] ^ (crc >> 8));
    return crc;
}

// Accepts a plain design, recognised by its signature at offset 2, or a packed one. The 15-byte
// minimum is the 2 + 13 bytes the signature test needs.
QByteArray UnpackDesign(const QByteArray &blob, QString *error)
{
    setError(error, {});
    if (blob.size() < 15) {
        setError(error, QStringLiteral("报表设计只有%1字节").arg(blob.size()));
        return {};
    }
    if (blob.mid(2, 13) == "ReportMachine")
        return blob;
    const quint32 length = readLe32(blob, 1);
    // The declared length includes header and trailer and may be smaller than the blob, in which
    // case the bytes after it are ignored. This check must come before the checksum is read, since
    // that is found by counting back from the declared length.
    if (length < quint32(kPackedHeader + kPackedTrailer) || length > quint32(blob.size())) {
        setError(error, QStringLiteral("压缩的报表设计声明%1字节,实际只有%2字节").arg(length).arg(blob.size()));
        return {};
    }
    const quint16 stored = quint16(quint8(blob[int(length) - 2]) | quint8(blob[int(length) - 1]) << 8);
    if (designCrc(blob, length) != stored)
        return {};
    QByteArray out;
    QString why;
    if (!inflateBounded(blob.constData() + kPackedHeader, qsizetype(length) - 12, &out, &why)) {
        setError(error, why);
        return {};
    }
    return out;
}

// The layout is 'P', the total length as four bytes with the lowest first, five zero bytes, the
// zlib stream, then the checksum with its low byte first.
QByteArray PackDesign(const QByteArray &plain)
{
    uLongf size = compressBound(uLong(plain.size()));
    QByteArray z(qsizetype(size), '\0');
    compress2(reinterpret_cast<Bytef *>(z.data()), &size, reinterpret_cast<const Bytef *>(plain.constData()),
              uLong(plain.size()), 9);
    z.truncate(qsizetype(size));
    const quint32 length = quint32(kPackedHeader + z.size() + kPackedTrailer);
    QByteArray blob(kPackedHeader, '\0');
    blob[0] = 'P';
    for (int i = 0; i < 4; ++i)
        blob[1 + i] = char((length >> (8 * i)) & 0xFF);
    blob.append(z);
    // The two zero bytes hold the trailer's place so the buffer matches the declared length; they
    // are not part of the sum.
    const quint16 crc = designCrc(blob + QByteArray(2, '\0'), length);
    blob.append(char(crc & 0xFF));
    blob.append(char(crc >> 8));
    return blob;
}

// ---- database passwords -------------------------------------------------------

QByteArray DecryptStoredPassword(const QString &hex, const QString &keyText, int keySize, QString *error)
{
    setError(error, {});
    QByteArray bytes;
    bytes.reserve(hex.size() / 2 + 1);
    for (qsizetype i = 0; i < hex.size(); i += 2) {
        // With an odd number of digits the last one stands alone: "ABC" gives 0xAB and 0x0C.
        const QStringView pair = QStringView(hex).mid(i, 2);
        uint v = 0;
        if (!parseHexPair(pair, &v)) {
            setError(error, QStringLiteral("'%1' is not a hexadecimal number").arg(pair));
            return {};
        }
        bytes.append(char(v));
    }
    if (bytes.size() < 8) {
        setError(error, QStringLiteral("Stream read error"));
        return {};
    }
    const QByteArray body = bytes.mid(8);
    if (body.size() % 16 != 0) {
        setError(error, QStringLiteral("Invalid buffer size for decryption"));
        return {};
    }
    if (body.isEmpty())
        return {};
    QByteArray plain;
    if (!aesRun(false, body, keyText, keySize, &plain, error))
        return {};
    return plain;
}

QString EncryptStoredPassword(const QByteArray &plain, const QString &keyText, int keySize, QString *error)
{
    setError(error, {});
    // The first eight bytes hold the unpadded length, lowest byte first. An empty password is just
    // these eight, that is sixteen zero digits.
    QByteArray out(8, '\0');
    const quint64 n = quint64(plain.size());
    for (int i = 0; i < 8; ++i)
        out[i] = char((n >> (8 * i)) & 0xFF);
    if (!plain.isEmpty()) {
        QByteArray padded = plain;
        // Rounds up to whole blocks: 10 bytes become 16, 16 stay 16, 17 become 32.
        padded.resize((plain.size() + 15) / 16 * 16, '\0');
        QByteArray body;
        if (!aesRun(true, padded, keyText, keySize, &body, error))
            return {};
        out.append(body);
    }
    return QString::fromLatin1(out.toHex().toUpper());
}

} // namespace sw
