/*
 * Fills the two lists of an item picker from the menu rows with FD_CanStore=1 and narrows the
 * items to one category in memory. The models are created with their shown columns first and
 * loaded afterwards. The filter then compares a field of the loaded rows with the chosen category,
 * so changing the category runs no query.
 */
#include "storedwine/StorableItems.h"

#include "db/Db.h"

namespace sw {

RecordModel *StorableItems::newCategoryModel(QObject *parent)
{
    return new RecordModel({{QStringLiteral("FT_Name"), QStringLiteral("存酒类别")}}, parent);
}

RecordModel *StorableItems::newItemModel(QObject *parent)
{
    return new RecordModel({{QStringLiteral("FD_No"), QStringLiteral("项目代码")},
                            {QStringLiteral("FD_Name"), QStringLiteral("项目名称")},
                            {QStringLiteral("FD_Monad"), QStringLiteral("单位")}},
                           parent);
}

bool StorableItems::loadCategories(RecordModel *into)
{
    // SQL Server ignores trailing blanks when it compares; the others need
    // telling.
    return m_db.load(into,
                     QStringLiteral("Select * from FoodType Where RTRIM(FT_No) In (Select RTRIM(FT_No) From "
                                    "Food Where FD_CanStore=1) Order By FT_No"));
}

bool StorableItems::loadItems(RecordModel *into)
{
    return m_db.load(into, QStringLiteral("Select * from Food Where FD_CanStore=1 Order By FD_No"));
}

void ItemCategoryFilter::setCategory(const QString &categoryNo)
{
    m_category = categoryNo.trimmed();
    m_filtered = true;
    invalidateFilter();
}

bool ItemCategoryFilter::filterAcceptsRow(int row, const QModelIndex &) const
{
    const auto *items = qobject_cast<const RecordModel *>(sourceModel());
    // Every row passes until setCategory has been called. Both sides are trimmed, so a padded "A1
    // " still matches "A1".
    return !m_filtered || !items || items->text(row, m_field).trimmed() == m_category;
}

} // namespace sw
