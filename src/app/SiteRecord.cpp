/*
 * Keeps the site record as one zero-filled buffer whose size stays kSize, and reads and writes its
 * GBK fields in place by offset. presetOptions has to run before apply, or it would overwrite the
 * options that the reply brought.
 */
#include "app/SiteRecord.h"

#include "base/Gbk.h"

#include <cstring>

namespace sw {

SiteRecord::SiteRecord()
    : m_bytes(kSize, '\0')
{
}

void SiteRecord::presetOptions()
{
    std::memset(m_bytes.data() + Options, '1', 50);
}

void SiteRecord::apply(const QByteArray &reply)
{
    std::memcpy(m_bytes.data(), reply.constData(), size_t(qMin<qsizetype>(reply.size(), kSize)));
}

QString SiteRecord::text(Offset at) const
{
    const int length = qMin(kFieldSize, kSize - int(at));
    const char *start = m_bytes.constData() + at;
    const void *zero = std::memchr(start, 0, size_t(length));
    const int n = zero ? int(static_cast<const char *>(zero) - start) : length;
    return fromGbk(QByteArray(start, n));
}

void SiteRecord::setText(Offset at, const QString &text)
{
    const int area = qMin(kFieldSize, kSize - int(at));
    // At most 600 bytes are kept, so the cleared area still ends the text with a zero.
    QByteArray bytes = toGbk(text).left(area - 1);
    std::memset(m_bytes.data() + at, 0, size_t(area));
    std::memcpy(m_bytes.data() + at, bytes.constData(), size_t(bytes.size()));
}

int SiteRecord::readerKind() const
{
    const char c = m_bytes.at(Options + 40);
    // Anything but a digit counts as kind 1, the same as the preset.
    return c >= '0' && c <= '9' ? c - '0' : 1;
}

} // namespace sw
