#pragma once
#include "borrowing/BorrowSettings.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QPushButton;
class QSortFilterProxyModel;
class QSpinBox;

namespace sw {

class BorrowRights;
class DataGrid;
class ModalRunner;
struct Pickers;
class RecordModel;
class TSysset;

// "借酒权限": who may borrow in which category, with day and month limits.
class TfrmJieJiuRights : public QDialog
{
    Q_OBJECT

public:
    TfrmJieJiuRights(TSysset &sys, Pickers &pickers, BorrowRights &service, ModalRunner &runner,
                     QWidget *parent = nullptr);
    ~TfrmJieJiuRights() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QComboBox *staffBox(const char *name);
    // The staff id a box names once it is left; empty when it names nobody.
    QString resolve(QComboBox *box);
    void pickStaff(QComboBox *box);
    void reload(qint64 current);
    void rowChanged();
    void add();
    void save();
    void remove();
    void query();

    TSysset &m_sys;
    Pickers *m_pickers;
    ModalRunner &m_runner;
    BorrowRights *m_service;
    QList<BorrowRights::Category> m_categories;
    QList<BorrowRights::Staff> m_staff;
    QString m_staffId;
    QString m_queryStaffId;
    bool m_adding = true;

    RecordModel *m_rights;
    QSortFilterProxyModel *m_filter;
    DataGrid *grdRights;
    QComboBox *lkcbClerkList;
    QComboBox *cbJieJiuLeiBie;
    QSpinBox *edtDayQuantity;
    QSpinBox *edtMonthQuantity;
    QComboBox *lkcbClerkListQuery;
    QComboBox *cbJieJiuLeiBieQuery;
};

} // namespace sw
