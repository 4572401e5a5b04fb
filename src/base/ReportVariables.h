#pragma once
#include <QMap>
#include <QString>

namespace sw {

// The report variables every design loaded afterwards sees: names start
// with "rm", values are texts. Callers that do not clear them keep earlier
// ones and overwrite only what they set.
class ReportVariables
{
public:
    void set(const QString &name, const QString &value) { m_values.insert(name.toLower(), value); }
    void clear() { m_values.clear(); }
    QString value(const QString &name) const { return m_values.value(name.toLower()); }
    bool contains(const QString &name) const { return m_values.contains(name.toLower()); }

private:
    QMap<QString, QString> m_values;
};

} // namespace sw
