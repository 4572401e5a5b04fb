#include "base/Gbk.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <iconv.h>

#include <cerrno>
#endif

namespace sw {
namespace {

#ifdef Q_OS_WIN
// GB18030 is code page 54936; a system without it (Wine) has GBK, 936,
// which holds every character of the suite's own texts.
UINT gbCodePage()
{
    static const UINT page = IsValidCodePage(54936) ? 54936 : 936;
    return page;
}

QByteArray encode(const QString &text)
{
    if (text.isEmpty())
        return {};
    const auto *wide = reinterpret_cast<const wchar_t *>(text.utf16());
    const int size = WideCharToMultiByte(gbCodePage(), 0, wide, int(text.size()), nullptr, 0, nullptr, nullptr);
    QByteArray out(qMax(0, size), Qt::Uninitialized);
    if (size > 0)
        WideCharToMultiByte(gbCodePage(), 0, wide, int(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

QString decode(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    const int size = MultiByteToWideChar(gbCodePage(), 0, bytes.constData(), int(bytes.size()), nullptr, 0);
    QString out(qMax(0, size), Qt::Uninitialized);
    if (size > 0)
        MultiByteToWideChar(gbCodePage(), 0, bytes.constData(), int(bytes.size()),
                            reinterpret_cast<wchar_t *>(out.data()), size);
    // An undecodable byte reads as '?', as it does on Linux.
    out.replace(QChar(0xFFFD), QLatin1Char('?'));
    return out;
}
#else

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

QByteArray encode(const QString &text)
{
    return convert("GB18030", "UTF-8", text.toUtf8());
}

QString decode(const QByteArray &bytes)
{
    return QString::fromUtf8(convert("UTF-8", "GB18030", bytes));
}
#endif

} // namespace

QByteArray toGbk(const QString &text)
{
    return encode(text);
}

QString fromGbk(const QByteArray &bytes)
{
    return decode(bytes);
}

} // namespace sw
