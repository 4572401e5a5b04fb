#pragma once
#include "storedwine/VenueLookups.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace sw {

class DataGrid;
class ItemCategoryFilter;
class ModalRunner;
class RecordModel;
class StorableItems;

// "选择存酒项目": one storable menu item, narrowed by menu category.
class TfrmSelectStoreWineItem : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmSelectStoreWineItem(StorableItems &items, QWidget *parent = nullptr);

    // After OK: the item and its storage limits; false when none.
    bool chosen(StorableDrink *out) const;
    QString value(const QString &field) const;

    // Runs the picker; the item after OK, false after Cancel or without one.
    static bool Pick(StorableItems &items, ModalRunner &runner, QWidget *parent, StorableDrink *out);

private:
    RecordModel *m_categories;
    RecordModel *m_items;
    ItemCategoryFilter *m_filter;
    DataGrid *grdCategories;
    DataGrid *grdItems;
    QPushButton *btnSelect;
    QPushButton *btnReturn;
};

// A query's drink: its name (edtFoodName, read-only) and "..." (btnSelectFood),
// which runs the picker; Cancel there clears the choice.
class DrinkChoice : public QWidget
{
    Q_OBJECT

public:
    DrinkChoice(StorableItems &items, ModalRunner &runner, QWidget *parent);

    // The chosen drink's number; empty for any drink.
    QString drinkNo() const { return m_no; }
    void clear();
    void pick();

private:
    StorableItems &m_items;
    ModalRunner &m_runner;
    QString m_no;
    QLineEdit *edtFoodName;
    QPushButton *btnSelectFood;
};

} // namespace sw
