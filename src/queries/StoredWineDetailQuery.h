#pragma once
#include "db/RecordModel.h"
#include "storedwine/StoredWineRules.h"
#include "storedwine/VenueLookups.h"

#include <QDate>
#include <QList>
#include <QString>

namespace sw {

class Db;

// The stored-wine detail list: every line with its card, guest, deposit,
// retrieval and confiscation, narrowed by the query screen's filters.
class StoredWineDetailQuery
{
public:
    explicit StoredWineDetailQuery(Db &db)
        : m_db(db)
    {
    }

    static RecordModel *newModel(QObject *parent);

    using Choice = sw::Choice;
    QList<Choice> foodTypes(); // menu categories with storable drinks
    QList<Choice> cardTypes(); // registration card categories

    struct Filter
    {
        QDate storeFrom, storeTo, resumeFrom, resumeTo; // null: no bound
        QString storeBar, resumeBar; // PFS_No; empty: all
        QString foodType; // FT_No; empty: all
        QString foodNo; // empty: all
        qint64 cardType = -1; // SWT_ID; -1: all
        QString guest; // contained in the guest's name
        enum Bottles { AllBottles, Whole, Opened } bottles = AllBottles;
        QString cardNo; // contained in the card number
        QString wineNo; // contained in the wine number
        enum State { AllStates, Retrieved, ExpiredNotRetrieved, DueNotRetrieved } state = AllStates;
        QString storeClerk; // exactly
        QString businessDate; // for the two "not retrieved" states
    };
    // Without a filter every line is listed. The rows come a page at a
    // time: the model reads the next page when its view asks for more.
    bool load(const Filter *filter, RecordModel *into);
    void setPageSize(int rows) { m_pageSize = rows; }

    // How a row is painted.
    using Tone = LineTone;
    static Tone toneOf(const QString &state, const QString &endDate, const QString &today);

private:
    Db &m_db;
    int m_pageSize = 500;
};

} // namespace sw
