#pragma once
#include <QIdentityProxyModel>
#include <QString>

class QPushButton;

namespace sw {

class DataGrid;
class RecordModel;

// The ledger grids of the borrowing screens: times of the day only, as the
// rows are of one period anyway.
class JieJiuTimeOfDay : public QIdentityProxyModel
{
public:
    JieJiuTimeOfDay(RecordModel *rows, QObject *parent);
    QVariant data(const QModelIndex &index, int role) const override;

private:
    RecordModel *m_rows;
};

DataGrid *JieJiuGrid(QWidget *parent, const char *name, QAbstractItemModel *model);
// The footer: the sums of "借" and "还".
QString JieJiuTotals(RecordModel *rows);

} // namespace sw
