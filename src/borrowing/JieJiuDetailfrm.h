/*
 * Keeps one identified borrower with his usage and movements, takes cards through CardSink and
 * passes the shared services on to the dialogs it opens.
 */
#pragma once
#include "ui/CardSink.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace sw {

class BorrowCategories;
class BorrowLedger;
class DataGrid;
class ModalRunner;
struct Pickers;
class RecordModel;
class TSysset;
class VenueLookups;

// "借还明细": one staff member's limits, usage and movements of the
// period; borrows, returns and cancellations start here.
class TfrmJieJiuDetail : public QDialog, public CardSink
{
    Q_OBJECT

public:
    TfrmJieJiuDetail(TSysset &sys, Pickers &pickers, BorrowCategories &categories, BorrowLedger &ledger,
                     VenueLookups &lookups, ModalRunner &runner, const QString &hostName, QWidget *parent = nullptr);
    ~TfrmJieJiuDetail() override;

    void IdentifyCard(const QString &cardNo);
    bool acceptCard(const QString &cardNo) override;
    bool yieldsToAuthorization() const override { return true; }

private:
    // A card number, when given, takes precedence over the staff id.
    void identify(const QString &cardNo, const QString &staffId);
    void refresh();
    void closeGrids();
    void clear();
    void findStaff();
    void borrow();
    void giveBack();
    void cancelRow();

    // The services held by reference or pointer come from the caller and must outlive the dialog.
    TSysset &m_sys;
    Pickers *m_pickers;
    BorrowCategories *m_itemCategories;
    VenueLookups *m_lookups;
    ModalRunner &m_runner;
    QString m_hostName;
    BorrowLedger *m_ledger;
    // Empty while nobody is identified.
    QString m_staffId;
    QString m_lastCard;
    // Set after an accepted authorisation in findStaff(), emptied by clear().
    QString m_noCardAuthorizer;

    RecordModel *m_usage;
    // The full records behind grdDetail, which shows them through a proxy.
    RecordModel *m_rows;
    QLineEdit *edtClerkName;
    QLabel *lblHintError;
    QLabel *lblNoCardAuthClerk;
    QLabel *lblTotals;
    DataGrid *grdUsage;
    DataGrid *grdDetail;
};

} // namespace sw
