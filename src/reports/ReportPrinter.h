#pragma once
#include "reports/ReportEngine.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace sw {

struct SysConf;

class TSysset;

// A stored design read by its number. Missing row and NULL design are both
// "no design": the callers then print nothing and say nothing.
struct StoredDesign
{
    bool found = false; // the row is there
    bool readFailed = false; // the database did not answer: neither is known
    bool exists = false; // and holds a design
    QString number;
    QString name;
    QByteArray data;
};
StoredDesign ReadReportDesign(TSysset &sys, const QString &number);

// Loads the design value into the report component: unpacked when packed;
// a damaged one fails with the engine's error.
bool LoadReportDesign(ReportEngine &report, const StoredDesign &design, QString *error);

// Prints stored reports by number through the configured printer.
class ReportPrinter
{
public:
    enum class Outcome { Printed, NoDesign, Failed };

    explicit ReportPrinter(TSysset &sys)
        : m_sys(sys)
    {
    }

    // copies copies of the report with the global report variables;
    // beforeCopy (1 … copies) may change them between copies.
    Outcome print(const QString &number, int copies, QString *error, const std::function<void(int)> &beforeCopy = {});
    bool exists(const QString &number);
    // The report component with the design loaded, and then prepared with the
    // global report variables: what printing and previewing both start from.
    bool load(const StoredDesign &design, QString *error);
    bool prepare(QString *error);
    const ReportEngine &report() const { return m_report; }

private:
    TSysset &m_sys;
    ReportEngine m_report;
};

// The link of a card's guest page for its slips (rmGuestUrl), or empty
// when the venue has not set the page up.
QString GuestPageLink(const SysConf &conf, const QString &cardNo);

// Deposit slip of one bottle line (a reprint): design "00001", rmSWM_No,
// rmSW_No and rmGuestUrl, rmSaveOf empty, cardPrintCount copies. Other
// variables are kept.
ReportPrinter::Outcome PrintDepositItemSlip(TSysset &sys, const QString &cardNo, const QString &wineNo,
                                            QString *error = nullptr);
// The slip of a save: the same, rmSaveOf the wine number of one of its
// lines, so that the slip names every line saved with it (its input group).
ReportPrinter::Outcome PrintDepositSaveSlip(TSysset &sys, const QString &cardNo, const QString &wineNo,
                                            QString *error = nullptr);
// Retrieval slip: design "00020", variables cleared, rmStoredWineMainNo and
// rmSWM_No the card, rmStoredWineID the line, rmSW_No a wine number,
// cardPrintCount copies.
ReportPrinter::Outcome PrintRetrievalSlip(TSysset &sys, const QString &cardNo, qint64 lineId, const QString &wineNo,
                                          QString *error = nullptr);
// Visible-card retrieval slip: design "00020", variables cleared,
// rmStoredWineMainNo the card; one copy.
ReportPrinter::Outcome PrintCardRetrievalSlip(TSysset &sys, const QString &cardNo, QString *error = nullptr);
// Borrow ("00030", rmJieJiuBillID) and return ("00031", rmHuanJiuBillID)
// slips of the borrowing ledger: one copy, the module's variables set.
ReportPrinter::Outcome PrintBorrowSlip(TSysset &sys, bool borrow, qint64 slipNo, QString *error = nullptr);
// Visible-card slip: design "00005", variables cleared, rmStoredWineMainNo,
// rmTimes the copy number, cardPrintCount copies.
ReportPrinter::Outcome PrintDepositCardSlip(TSysset &sys, const QString &cardNo, QString *error = nullptr);

} // namespace sw
