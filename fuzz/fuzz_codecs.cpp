// The codecs meet text from the database and the settings file: cipher
// texts of passwords, scrambled card ids, packed report designs, GBK bytes.
#include "base/Codecs.h"
#include "base/Gbk.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const QString text = QString::fromLatin1(bytes);
    QString error;
    switch (data[0] % 6) {
    case 0: {
        QString plain;
        sw::TryDecodePassword(text, {}, &plain);
        sw::DecodePassword(text);
        break;
    }
    case 1: {
        bool ok = false;
        sw::UnscrambleCardId(text, QStringLiteral("key"), &ok);
        break;
    }
    case 2:
        sw::UnpackDesign(bytes, &error);
        break;
    case 3:
        sw::DecryptStoredPassword(text, QStringLiteral("ZUVor"), 16, &error);
        break;
    case 4:
        sw::fromGbk(bytes);
        break;
    case 5:
        sw::Crc16(bytes.constData(), bytes.size(), 0xFFFF);
        break;
    }
    return 0;
}
