#pragma once
#include <QDialog>

#include <memory>

class QLineEdit;
class QPushButton;

namespace sw {

class DataGrid;
class RecordModel;
class StoreWineTypes;
class TSysset;

// "存酒单分类": the registration-card categories, opened from the card
// editor and the visible-card deposit, which reload their lists after it.
class TfrmStoreWineType : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmStoreWineType(TSysset &sys, StoreWineTypes &types, QWidget *parent = nullptr);
    ~TfrmStoreWineType() override;

private:
    void reload(qint64 current);
    void rowChanged();
    void add();
    void save();
    void remove();

    TSysset &m_sys;
    StoreWineTypes *m_types;
    RecordModel *m_list;
    bool m_adding = true;
    qint64 m_editedId = 0;

    DataGrid *dbgrdAppellationList;
    QLineEdit *edtStoreWineType;
    QPushButton *btnAdd;
    QPushButton *btnSave;
    QPushButton *btnDelete;
    QPushButton *btnReturn;
};

} // namespace sw
