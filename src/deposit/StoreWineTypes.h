#pragma once
#include "db/RecordModel.h"

namespace sw {

class Db;

// The registration-card categories (StoreWineType). A category is in use
// while any card refers to it (SWM_StoreType), written off or not: deleting
// it would make those cards vanish from every card list, which join it.
class StoreWineTypes
{
public:
    explicit StoreWineTypes(Db &db)
        : m_db(db)
    {
    }

    static RecordModel *newModel(QObject *parent);
    // Every category, in the order they were made; false when unreadable.
    bool load(RecordModel *into);

    // The new category's id, or 0 after a failure (already shown).
    qint64 add(const QString &name);
    bool rename(qint64 id, const QString &name);

    enum class Removal { Removed, InUse, Failed };
    Removal remove(qint64 id);

private:
    Db &m_db;
};

} // namespace sw
