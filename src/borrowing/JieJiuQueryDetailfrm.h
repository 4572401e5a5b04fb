#pragma once
#include "ui/CardSink.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace sw {

class BorrowLedger;
class DataGrid;
class RecordModel;
class TSysset;

// "借酒明细查询": one staff member's movements of any month of this year or
// the last, by direction, cancelled ones too.
class TfrmJieJiuQueryDetail : public QDialog, public CardSink
{
    Q_OBJECT

public:
    TfrmJieJiuQueryDetail(TSysset &sys, BorrowLedger &ledger, QWidget *parent = nullptr);
    ~TfrmJieJiuQueryDetail() override;

    void IdentifyCard(const QString &cardNo);
    bool acceptCard(const QString &cardNo) override;
    bool yieldsToAuthorization() const override { return true; }
    void Query();

private:
    TSysset &m_sys;
    BorrowLedger *m_ledger;
    QString m_staffId;
    QString m_lastCard;

    RecordModel *m_usage;
    RecordModel *m_rows;
    QLineEdit *edtClerkName;
    QComboBox *cbYear;
    QComboBox *cbMonth;
    QRadioButton *rbAll, *rbJie, *rbHuan, *rbCancel;
    QLabel *lblTotals;
    DataGrid *grdUsage;
    DataGrid *grdDetail;
};

} // namespace sw
