#pragma once
#include "base/CodecKeys.h"

#include <QDate>
#include <QList>
#include <QString>

namespace sw {

class Db;

struct DemoLogin
{
    QString operatorNo;
    QString name;
    QString password;
};

struct DemoResult
{
    QList<DemoLogin> operators;
    QStringList staffCards; // "number name" of staff cards that authorise
    QStringList memberCards; // "chip number name" of member cards
};

// A small but complete venue: bars, rooms with guests in them, drinks that may
// be stored, staff with cards and rights, operators, members, messages.
// today anchors the occupancies; hostName becomes the first bar's PC so the
// demo's login lands on it.
bool loadDemoData(Db &db, const CodecKeys &keys, const QDate &today, const QString &hostName, DemoResult *result,
                  QString *error);

// Moves every date of the demo venue by the days since it was last placed
// (the parameter "演示数据日期"), so that today's queues, deposits, expiry
// dates and occupied rooms stay today's however old the demo is. Work done
// in the demo moves along. One transaction; *days is how far it moved.
bool refreshDemoData(Db &db, const QDate &today, int *days, QString *error);

} // namespace sw
