#pragma once
#include <QByteArray>
#include <QString>

namespace sw {

// The suite's Windows programs store texts in the Chinese code page (GBK);
// keys, card ids and passwords must be turned into the same bytes as theirs.
QByteArray toGbk(const QString &text);
QString fromGbk(const QByteArray &bytes);

} // namespace sw
