#pragma once
#include "db/RecordModel.h"

#include <QSortFilterProxyModel>

namespace sw {

class Db;

// The menu items that may be stored (Food.FD_CanStore=1) and the menu
// categories holding any of them, for the item picker.
class StorableItems
{
public:
    explicit StorableItems(Db &db)
        : m_db(db)
    {
    }

    static RecordModel *newCategoryModel(QObject *parent);
    static RecordModel *newItemModel(QObject *parent);
    bool loadCategories(RecordModel *into);
    bool loadItems(RecordModel *into);

private:
    Db &m_db;
};

// The items of one category (the menu's FT_No unless told another field),
// or all before one is chosen.
class ItemCategoryFilter : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit ItemCategoryFilter(QObject *parent = nullptr, QString field = QStringLiteral("FT_No"))
        : QSortFilterProxyModel(parent)
        , m_field(std::move(field))
    {
    }
    void setCategory(const QString &categoryNo);

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override;

private:
    QString m_field;
    QString m_category;
    bool m_filtered = false;
};

} // namespace sw
