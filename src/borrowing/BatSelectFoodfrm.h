#pragma once
#include <QDialog>
#include <QStringList>

class QStandardItemModel;

namespace sw {

class BorrowCategories;
class DataGrid;
class RecordModel;
class TSysset;

// "菜品选择": menu items of one menu category, ticked for adding.
class TfrmBatSelectFood : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmBatSelectFood(TSysset &sys, BorrowCategories &categories, QWidget *parent = nullptr);

    // After OK: the items ticked in the menu category shown.
    QStringList ticked() const;

private:
    void fill();
    void tickAll(bool on);

    TSysset &m_sys;
    BorrowCategories *m_categories;
    RecordModel *m_types;
    QStandardItemModel *m_list;
    DataGrid *grdFoodTypes;
    DataGrid *grdFoods;
};

} // namespace sw
