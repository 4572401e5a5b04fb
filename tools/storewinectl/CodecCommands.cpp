// The suite's ciphers and packed designs, by hand.
#include "CommandSet.h"

#include "base/Codecs.h"
#include "base/Pubs.h"

#include <QFile>

namespace sw::ctl {

// runCommand() has checked that args[0] exists, for this and the other commands here. keys() reads
// the configuration file again at each call.
int encodePassword(const Context &c)
{
    QString error;
    const QString cipher = EncodePassword(c.args[0], c.keys(), QDateTime::currentDateTime(), &error);
    if (!error.isEmpty())
        return c.fail(error);
    c.out << cipher << Qt::endl;
    return 0;
}

int decodePassword(const Context &c)
{
    QString plain;
    // Trimmed because a pasted cipher may bring blanks or a line end along. encodePassword() takes
    // its text as given, since a blank can be part of a password.
    if (!TryDecodePassword(c.args[0].trimmed(), c.keys(), &plain))
        return c.fail(QStringLiteral("\"%1\"不是密码密文").arg(c.args[0]));
    c.out << plain << Qt::endl;
    return 0;
}

int scrambleCard(const Context &c)
{
    if (c.args[0].isEmpty())
        return c.fail(QStringLiteral("卡号为空"));
    c.out << ScrambleCardId(c.args[0], c.keys().cardKey) << Qt::endl;
    return 0;
}

int unscrambleCard(const Context &c)
{
    const QString hex = c.args[0].trimmed();
    // Two digits make one byte, so an odd length cannot be a stored number and is refused before
    // decoding. The ok flag below covers text of the right length that is not hexadecimal.
    if (hex.isEmpty() || hex.size() % 2 != 0)
        return c.fail(QStringLiteral("卡号的存储形式应为偶数个十六进制数字"));
    bool ok = false;
    const QString number = UnscrambleCardId(hex, c.keys().cardKey, &ok);
    if (!ok)
        return c.fail(QStringLiteral("\"%1\"不是十六进制数").arg(hex));
    c.out << number << Qt::endl;
    return 0;
}

int crc16(const Context &c)
{
    QByteArray data;
    if (!readInput(c, c.args[0], &data))
        return 1;
    const quint16 crc = Crc16(data.constData(), data.size(), 0);
    // Padded to four digits, so a CRC of 1F prints as 0x001F.
    c.out << "0x" << QString::number(crc, 16).toUpper().rightJustified(4, QLatin1Char('0')) << Qt::endl;
    return 0;
}

int unpackDesign(const Context &c)
{
    QByteArray blob;
    // readInput() has already printed why it failed, so just the exit status is left to return.
    if (!readInput(c, c.args[0], &blob))
        return 1;
    QString error;
    const QByteArray plain = UnpackDesign(blob, &error);
    if (!error.isEmpty())
        return c.fail(error);
    // An empty result without an error text is a second kind of failure, reported as a failed CRC
    // check.
    if (plain.isEmpty())
        return c.fail(QStringLiteral("压缩的设计未通过CRC校验"));
    const qsizetype at = c.args.indexOf(QStringLiteral("--out"));
    if (at >= 0) {
        if (at + 1 >= c.args.size())
            return c.fail(QStringLiteral("--out后面需要文件名"));
        QFile f(c.args[at + 1]);
        if (!f.open(QIODevice::WriteOnly) || f.write(plain) != plain.size())
            return c.fail(QStringLiteral("无法写入%1: %2").arg(f.fileName(), f.errorString()));
        return 0;
    }
    // The design goes out as raw bytes through a second handle, since a text stream would
    // re-encode it. Flushing first keeps anything already written to c.out ahead of it.
    c.out.flush();
    QFile stdoutFile;
    stdoutFile.open(stdout, QIODevice::WriteOnly);
    stdoutFile.write(plain);
    return 0;
}

int encryptDbPassword(const Context &c)
{
    QString error;
    // Encrypted as UTF-8 and read back as UTF-8 by decryptDbPassword(). Both take the key from the
    // configuration, so a cipher can be read back where the same key is set.
    const QString hex = EncryptStoredPassword(c.args[0].toUtf8(), c.keys().dbPasswordKey, 0, &error);
    if (!error.isEmpty())
        return c.fail(error);
    c.out << hex << Qt::endl;
    return 0;
}

int decryptDbPassword(const Context &c)
{
    QString error;
    const QByteArray plain = DecryptStoredPassword(c.args[0].trimmed(), c.keys().dbPasswordKey, 0, &error);
    if (!error.isEmpty())
        return c.fail(QStringLiteral("不是数据库密码密文: %1").arg(error));
    c.out << TrimBlanks(QString::fromUtf8(plain)) << Qt::endl;
    return 0;
}

} // namespace sw::ctl
