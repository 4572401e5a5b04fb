/*
 * Turns an ini text into one flat hash and answers lookups from it. loadOptional passes an
 * existing file on to load, load passes the bytes to parse, and parse replaces whatever an earlier
 * file left. After a failed load the hash is empty, so lookups give their fallbacks and only the
 * returned bool tells a failure from an empty file.
 */
#include "base/IniFile.h"

#include "base/Gbk.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace sw {

bool IniFile::load(const QString &path, QString *error)
{
    m_path = path;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        m_values.clear();
        return false;
    }
    // A configuration file is a few kilobytes; never read an unbounded one.
    const QByteArray raw = f.read(1024 * 1024);
    // GBK and UTF-8 never hold a zero byte; UTF-16 and binary files do.
    if (raw.contains('\0')) {
        if (error)
            *error = QStringLiteral("不是GBK或UTF-8文本(UTF-16或二进制文件)");
        m_values.clear();
        return false;
    }
    parse(raw);
    return true;
}

bool IniFile::loadOptional(const QString &path, QString *error)
{
    if (!QFileInfo::exists(path)) {
        m_path = path;
        m_values.clear();
        return true;
    }
    if (QFileInfo(path).isDir()) {
        if (error)
            *error = QStringLiteral("是一个文件夹");
        m_values.clear();
        return false;
    }
    return load(path, error);
}

void IniFile::parse(const QByteArray &raw)
{
    m_values.clear();
    QByteArray bytes = raw;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Stateless makes a multi-byte sequence cut off at the end of the input count as an error, so
    // such a text is read as GBK too.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    m_gbk = utf8.hasError();
    if (m_gbk)
        text = fromGbk(bytes);

    QString section;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips lines without "=" (-1) and lines with nothing before it (0).
        if (eq <= 0)
            continue;
        QString value = line.mid(eq + 1).trimmed();
        // A trailing comment after a blank, as in "Port=5432 ; the server".
        const qsizetype comment = value.indexOf(QLatin1String(" ;"));
        // The blank is required, so "Key=a;b" keeps its semicolon.
        if (comment >= 0)
            value = value.left(comment).trimmed();
        // A key that occurs twice in a section keeps its last value; lines above the first header
        // go under the empty section.
        m_values.insert(keyOf(section, line.left(eq).trimmed()), value);
    }
}

QString IniFile::keyOf(const QString &section, const QString &key)
{
    // The separator keeps section "a" with key "bc" apart from section "ab" with key "c".
    return section.toLower() + QLatin1Char('\x1f') + key.toLower();
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    return m_values.contains(keyOf(section, key));
}

QString IniFile::value(const QString &section, const QString &key, const QString &fallback) const
{
    return m_values.value(keyOf(section, key), fallback);
}

int IniFile::intValue(const QString &section, const QString &key, int fallback, bool *ok) const
{
    if (ok)
        *ok = true;
    const QString text = value(section, key);
    // Missing and empty both end here, with *ok still true.
    if (text.isEmpty())
        return fallback;
    bool parsed = false;
    const int v = text.toInt(&parsed);
    if (!parsed) {
        if (ok)
            *ok = false;
        return fallback;
    }
    return v;
}

} // namespace sw
