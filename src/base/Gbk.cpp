#include "base/Gbk.h"

#include <iconv.h>

#include <cerrno>

namespace sw {
namespace {

// GB18030 is a superset of GBK that also round-trips characters GBK lacks,
// so nothing a guest types is silently dropped.
QByteArray convert(const char *to, const char *from, const QByteArray &in)
{
    if (in.isEmpty())
        return {};
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    QByteArray out;
    out.resize(in.size() * 4 + 16);
    char *src = const_cast<char *>(in.constData());
    size_t srcLeft = size_t(in.size());
    char *dst = out.data();
    size_t dstLeft = size_t(out.size());
    while (srcLeft > 0) {
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != size_t(-1))
            break;
        if (errno == EILSEQ || errno == EINVAL) {
            // Skip one undecodable byte instead of losing the rest of the text.
            ++src;
            --srcLeft;
            if (dstLeft > 0) {
                *dst++ = '?';
                --dstLeft;
            }
            continue;
        }
        break;
    }
    iconv_close(cd);
    out.truncate(int(dst - out.data()));
    return out;
}

} // namespace

QByteArray toGbk(const QString &text)
{
    return convert("GB18030", "UTF-8", text.toUtf8());
}

QString fromGbk(const QByteArray &bytes)
{
    return QString::fromUtf8(convert("UTF-8", "GB18030", bytes));
}

} // namespace sw
