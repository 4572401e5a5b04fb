#pragma once
#include <QDialog>

class QRadioButton;

namespace sw {

class CardViews;
class DataGrid;
class RecordModel;
class TSysset;

// "存酒汇总查看": what is still stored on a card, per drink.
class TfrmViewStoreWineTotal : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmViewStoreWineTotal(TSysset &sys, CardViews &views, QWidget *parent = nullptr);
    // Computes the totals for the choice of the radio buttons.
    void Load(const QString &cardNo);

private:
    void reload();

    TSysset &m_sys;
    CardViews *m_views;
    QString m_cardNo;
    RecordModel *m_totals;
    DataGrid *grddbvStoreWineTotalList;
    QRadioButton *rbDaoQi0;
    QRadioButton *rbDaoQi1;
    QRadioButton *rbDaoQi2;
};

} // namespace sw
