/*
 * Reads the items that may be stored and their categories from Food and FoodType into
 * RecordModels. The models list the captions to show, while the queries fetch whole rows.
 * ItemCategoryFilter then narrows an item model by FT_No, which it reads by name although
 * newItemModel gives it no caption.
 */
#include "deposit/StorableItems.h"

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

// On a failed query the model is emptied before false is returned, so no rows of an earlier load
// stay behind; loadItems does the same.
bool StorableItems::loadCategories(RecordModel *into)
{
    QSqlQuery q;
    // SQL Server ignores trailing blanks when it compares; the others need
    // telling.
    if (!m_db.openQuery(q,
                        QStringLiteral("Select * from FoodType Where RTRIM(FT_No) In (Select RTRIM(FT_No) From "
                                       "Food Where FD_CanStore=1) Order By FT_No"))) {
        into->clear();
        return false;
    }
    into->load(q);
    return true;
}

bool StorableItems::loadItems(RecordModel *into)
{
    QSqlQuery q;
    if (!m_db.openQuery(q, QStringLiteral("Select * from Food Where FD_CanStore=1 Order By FD_No"))) {
        into->clear();
        return false;
    }
    into->load(q);
    return true;
}

void ItemCategoryFilter::setCategory(const QString &categoryNo)
{
    m_category = categoryNo.trimmed();
    m_filtered = true;
    invalidateFilter();
}

// Every row passes until setCategory has run. Both sides are trimmed, so an FT_No of "01  "
// matches category "01".
bool ItemCategoryFilter::filterAcceptsRow(int row, const QModelIndex &) const
{
    const auto *items = qobject_cast<const RecordModel *>(sourceModel());
    return !m_filtered || !items || items->text(row, QStringLiteral("FT_No")).trimmed() == m_category;
}

} // namespace sw
