#pragma once
#include "db/RecordModel.h"

#include <QDate>
#include <QList>
#include <QString>

namespace sw {

class Db;

// Per storable item, the movement of stored wine over a date range:
// opening and closing stock, deposits, continued deposits, exchanges,
// retrievals, confiscations, and what has expired by the business date;
// whole bottles and opened ones apart; all bars or one.
class StoredWineTotals
{
public:
    explicit StoredWineTotals(Db &db)
        : m_db(db)
    {
    }

    // The figure columns, in the grid's order after code and name.
    static const QStringList &figures();
    static RecordModel *newModel(QObject *parent);

    struct Filter
    {
        QDate begin, end;
        QString businessDate; // for the expired figures
        QString barNo; // empty: every bar
        QString foodType; // FT_No; empty: all
        QString foodNo; // empty: all
        bool openedAsRemainder = false; // opened bottles: remainders summed, not lines counted
    };
    // One pass over the lines that can move a figure; items whose figures
    // are all 0 are left out.
    bool load(const Filter &filter, RecordModel *into);
    // The statement and its values, for comparing with other statements.
    QString statement(const Filter &filter, QVariantMap *params) const;

private:
    Db &m_db;
};

} // namespace sw
