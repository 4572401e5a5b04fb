#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

namespace sw {

class Db;

// The designs shipped with the desk: one for every report number it prints
// and the free-standing reports of its module ("17").
struct DefaultDesign
{
    QString number;
    QString name;
    QByteArray xml;
    bool moduleReport; // listed under "报表打印"
};

QList<DefaultDesign> defaultDesigns();

// Stores a design packed under its number, replacing any design there.
bool storeDesign(Db &db, const QString &number, const QString &name, const QByteArray &xml, QString *error);

// Stores every shipped design whose number has none yet, and links the
// module's reports. A design a venue already has is left as it is, unless
// it is exactly the default an earlier version shipped (never edited): that
// one becomes this version's default, and its number goes to *refreshed.
bool installDefaultDesigns(Db &db, QString *error, QStringList *refreshed = nullptr);

inline const QString kModuleNo = QStringLiteral("17");

} // namespace sw
