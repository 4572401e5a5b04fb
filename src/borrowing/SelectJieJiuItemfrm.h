#pragma once
#include <QDialog>

class QPushButton;

namespace sw {

class BorrowCategories;
class DataGrid;
class ItemCategoryFilter;
class RecordModel;

// "选择借酒酒水": a borrowable item, narrowed by borrowing category.
class TfrmSelectJieJiuItem : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmSelectJieJiuItem(BorrowCategories &service, QWidget *parent = nullptr);

    // After OK: the current item.
    QString foodNo() const;
    QString foodName() const;

private:
    void categoryChanged();

    RecordModel *m_categories;
    RecordModel *m_items;
    ItemCategoryFilter *m_filter;
    DataGrid *grdCategories;
    DataGrid *grdItems;
    QPushButton *btnSelect;
};

} // namespace sw
