#pragma once
#include "db/Lookup.h"
#include "db/RecordModel.h"

#include <QString>

namespace sw {

class Db;

// One registration card as the card view shows it.
struct CardViewHeader
{
    QString cardNo, oldCardNo, guest, phone, vipCardNo, category, storeClerk, roomNo, note;
    bool hint7 = false, hint3 = false;
    int hintBegin = 0, hintEnd = 0;
    QString state; // "取消", "已取" or "未取"
    QString cancelClerk, cancelTime; // a written-off card, to the minute
    QString resumeClerk, resumeRoom, resumeTime, resumeNote; // a taken card, the date only
    QString storeOperator, resumeOperator;
};

// The two read-only views of a card: everything on it, and what is still
// stored per drink.
class CardViews
{
public:
    explicit CardViews(Db &db)
        : m_db(db)
    {
    }

    static RecordModel *newLineModel(QObject *parent);
    static RecordModel *newTotalsModel(QObject *parent);

    // False when the card is not there (or the read fails).
    Lookup loadCard(const QString &cardNo, CardViewHeader *header);
    // Every line of the card, taken, cancelled and confiscated ones too.
    bool loadLines(const QString &cardNo, RecordModel *into);

    enum class Due { NotYet, Expired, All };
    // Whole bottles summed per drink, opened lines one by one, by drink name.
    bool loadTotals(const QString &cardNo, Due due, const QString &businessDate, RecordModel *into);

private:
    Db &m_db;
};

} // namespace sw
