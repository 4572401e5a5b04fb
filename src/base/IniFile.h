#pragma once
#include <QHash>
#include <QString>

namespace sw {

// sysconf.ini as the suite writes it: on Windows in the GBK code page, on
// Linux in UTF-8. The encoding is decided per file: text that is valid UTF-8
// is read as UTF-8, anything else as GBK. Sections and keys are matched
// without regard to ASCII case, as Windows does.
class IniFile
{
public:
    IniFile() = default;

    bool load(const QString &path, QString *error = nullptr);
    // A missing file leaves every default; one that is there but cannot be
    // read as text (a folder, no right to read it, UTF-16 or binary) is an
    // error, never a silent set of defaults.
    bool loadOptional(const QString &path, QString *error = nullptr);
    void parse(const QByteArray &bytes);

    bool contains(const QString &section, const QString &key) const;
    QString value(const QString &section, const QString &key, const QString &fallback = {}) const;
    // A whole number, or the fallback when the key is missing or empty.
    // A value that is not a number makes *ok false.
    int intValue(const QString &section, const QString &key, int fallback, bool *ok = nullptr) const;

    QString path() const { return m_path; }
    bool wasGbk() const { return m_gbk; }

private:
    static QString keyOf(const QString &section, const QString &key);

    QHash<QString, QString> m_values;
    QString m_path;
    bool m_gbk = false;
};

} // namespace sw
