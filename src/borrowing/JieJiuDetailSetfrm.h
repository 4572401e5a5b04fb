/*
 * Lets the user edit borrowing categories and the items of the selected one, with all storage left
 * to the service.
 */
#pragma once
#include <QDialog>

#include <memory>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace sw {

class BorrowCategories;
class DataGrid;
class ModalRunner;
class RecordModel;
class TSysset;

// "可借酒水项目设置": borrowing categories and the menu items in them.
class TfrmJieJiuDetailSet : public QDialog
{
    Q_OBJECT

public:
    TfrmJieJiuDetailSet(TSysset &sys, BorrowCategories &service, ModalRunner &runner, QWidget *parent = nullptr);
    ~TfrmJieJiuDetailSet() override;

private:
    // Selects the category with this id, or the first row if none matches.
    void reload(qint64 current);
    void categoryChanged();
    qint64 currentCategory() const;
    void add();
    void save();
    void remove();
    void addItems();
    void removeItem();

    TSysset &m_sys;
    ModalRunner &m_runner;
    BorrowCategories *m_service;
    // True when save() is to create a category, false when it updates the grid's current one.
    bool m_adding = true;

    RecordModel *m_categories;
    RecordModel *m_items;
    DataGrid *grdCategories;
    QLineEdit *edtJieJiuName;
    QGroupBox *gbJieJiuDetail;
    DataGrid *grdItems;
};

} // namespace sw
