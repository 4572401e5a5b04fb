#pragma once
#include <QDialog>

namespace sw {

class CardViews;
class DataGrid;
class RecordModel;
class TSysset;

// "存酒单查看": one registration card, its state and every line, read-only.
class TfrmSmallStoreWineView : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmSmallStoreWineView(TSysset &sys, CardViews &views, QWidget *parent = nullptr);
    // False when the card is not there.
    bool Load(const QString &cardNo);

private:
    TSysset &m_sys;
    CardViews *m_views;
    RecordModel *m_lines;
    DataGrid *grdDanJuMingXi;
};

} // namespace sw
