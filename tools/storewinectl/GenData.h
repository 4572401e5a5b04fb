#pragma once
#include <QDate>
#include <QString>

namespace sw {

class Db;

// A venue's history for measuring: registration cards and bottle lines in
// every state, spread over years before today, today's queues, and a
// borrowing ledger. The same seed gives the same rows.
struct HistoryPlan
{
    qint64 lines = 100000;
    int queueRows = 0; // waiting rows today in each queue
    int years = 3;
    quint32 seed = 1;
    QDate today;
    bool neverConfiscates = false; // expired wine stays held for years
};

struct HistoryCount
{
    qint64 cards = 0;
    qint64 lines = 0;
    qint64 calls = 0;
    qint64 deposits = 0;
    qint64 ledger = 0;
};

bool GenerateHistory(Db &db, const HistoryPlan &plan, HistoryCount *made, QString *error);

} // namespace sw
