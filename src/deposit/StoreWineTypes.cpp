/*
 * Reads, adds, renames and deletes wine-storage categories in StoreWineType over one database
 * connection. Deletion first counts the cards that use the category and refuses while there are
 * any.
 */
#include "deposit/StoreWineTypes.h"

#include "db/Db.h"

namespace sw {

RecordModel *StoreWineTypes::newModel(QObject *parent)
{
    return new RecordModel({{QStringLiteral("SWT_Name"), QStringLiteral("存酒单分类")}}, parent);
}

bool StoreWineTypes::load(RecordModel *into)
{
    return m_db.load(into, QStringLiteral("Select SWT_ID,SWT_Name from StoreWineType Order By SWT_ID"));
}

qint64 StoreWineTypes::add(const QString &name)
{
    QSqlError e;
    // The insert hands back the new SWT_ID. An invalid value means it failed and becomes 0, so
    // callers must test for 0 before using the id.
    const QVariant id = m_db.insert(QStringLiteral("StoreWineType"), {{QStringLiteral("SWT_Name"), name.trimmed()}},
                                    QStringLiteral("SWT_ID"), &e);
    if (!id.isValid())
        return 0;
    return id.toLongLong();
}

bool StoreWineTypes::rename(qint64 id, const QString &name)
{
    return m_db.postRecord(QStringLiteral("Update StoreWineType Set SWT_Name=:name Where SWT_ID=:id"),
                           {{QStringLiteral("name"), name.trimmed()}, {QStringLiteral("id"), id}});
}

StoreWineTypes::Removal StoreWineTypes::remove(qint64 id)
{
    QSqlError e;
    const QVariant used = m_db.scalar(QStringLiteral("Select COUNT(*) from StoredWineMain Where SWM_StoreType=:id"),
                                      {{QStringLiteral("id"), id}}, &e);
    // COUNT(*) gives a row even when nothing matches, so an invalid value means the query failed.
    // Reading it as 0 would delete a category without the check.
    if (!used.isValid())
        return Removal::Failed;
    if (used.toLongLong() > 0)
        return Removal::InUse;
    return m_db.postRecord(QStringLiteral("Delete from StoreWineType Where SWT_ID=:id"), {{QStringLiteral("id"), id}})
        ? Removal::Removed
        : Removal::Failed;
}

} // namespace sw
