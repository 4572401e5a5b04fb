#pragma once
#include "db/Failure.h"
#include "db/RecordModel.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace sw {

class Db;

// What may be borrowed: categories and the menu items in them.
class BorrowCategories
{
public:
    explicit BorrowCategories(Db &db)
        : m_db(db)
    {
    }

    static RecordModel *newCategoryModel(QObject *parent); // SWJJLB_ID, SWJJLB_Name
    static RecordModel *newItemModel(QObject *parent); // SWJJSD_ID, FD_No, FD_Name, FD_Price1
    static RecordModel *newPickerModel(QObject *parent); // SWJJLB_ID, FD_No, FD_Name, FD_Monad
    static RecordModel *newFoodTypeModel(QObject *parent);

    bool loadCategories(RecordModel *into);
    bool loadItems(qint64 categoryId, RecordModel *into);
    // Every borrowable item, once per category it is in.
    bool loadPickerItems(RecordModel *into);
    bool loadFoodTypes(RecordModel *into);
    struct MenuItem
    {
        QString no;
        QString name;
        int price = 0;
    };
    QList<MenuItem> menu(const QString &foodTypeNo);

    // Adds (id 0) or renames a category; its id, 0 with *error.
    qint64 save(qint64 id, const QString &name, Failure *failure);
    // Empty when deleted, else why not.
    QString remove(qint64 id);
    // Adds the items the category lacks, in one transaction; how many.
    int addItems(qint64 categoryId, const QStringList &foodNos, Failure *failure);
    // Empty when removed; an item borrowed this period stays.
    QString removeItem(qint64 setDetailId, const QString &foodNo, const QString &businessDate);

private:
    Db &m_db;
};

// Who may borrow what: a staff member's day and month limits per category.
class BorrowRights
{
public:
    explicit BorrowRights(Db &db)
        : m_db(db)
    {
    }

    static RecordModel *newModel(QObject *parent);
    bool load(RecordModel *into);

    struct Category
    {
        qint64 id = 0;
        QString name;
    };
    QList<Category> categories();

    struct Staff
    {
        QString id; // DA_ID
        QString initials;
        QString name;
        QString department;
    };
    // Staff in service, by the initials of their names.
    QList<Staff> activeStaff();

    // Adds (id 0) or changes a right; its id, 0 with *error.
    qint64 save(qint64 rightId, const QString &staffId, qint64 categoryId, int dayLimit, int monthLimit,
                Failure *failure);
    // Why the right of staffId cannot go this period, or empty.
    QString removeProblem(const QString &staffId, const QString &businessDate);
    bool remove(qint64 rightId, Failure *failure);

private:
    Db &m_db;
};

} // namespace sw
