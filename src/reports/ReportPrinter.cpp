/*
 * Reads stored report designs by number and prints them, with helpers that fill in the report
 * variables of particular slips. ReportPrinter::print reads the design, loads it into the engine
 * it owns, then prepares and sends the pages once per copy. The variables live in TSysset and are
 * shared by all callers, so what one slip sets is still there for the next unless it is cleared or
 * overwritten. The helpers therefore set theirs either just before print or in the callback that
 * runs before a copy.
 */
#include "reports/ReportPrinter.h"

#include "app/Sysset.h"
#include "base/GuestToken.h"
#include "db/Db.h"
#include "db/Failure.h"
#include "reports/ModuleReports.h"
#include "reports/PdfFolderSink.h"
#include "reports/ReportEngine.h"

#include <QSqlRecord>
#include <QUrl>

namespace sw {

// Fills the result in stages: the number is set whatever happens, found needs a row, and exists
// needs a design that is not NULL. Name and data are filled only in that last case, so callers
// test readFailed and exists before using them.
StoredDesign ReadReportDesign(TSysset &sys, const QString &number)
{
    StoredDesign d;
    d.number = number;
    QSqlQuery q;
    const Lookup row = sys.acZuVor().openRow(
        q, QStringLiteral("Select RD_No,RD_Name,RD_DesignData from Sys_ReportDesign Where RD_No=:no"),
        {{QStringLiteral("no"), number}});
    d.readFailed = row == Lookup::Failed;
    if (row != Lookup::Found)
        return d;
    d.found = true;
    if (q.value(2).isNull())
        return d;
    d.exists = true;
    d.name = q.value(1).toString();
    d.data = q.value(2).toByteArray();
    return d;
}

bool LoadReportDesign(ReportEngine &report, const StoredDesign &design, QString *error)
{
    return report.load(design.data, design.number, error);
}

bool ReportPrinter::exists(const QString &number)
{
    return ReadReportDesign(m_sys, number).exists;
}

// Clears the engine first, so that a design that fails to load leaves nothing prepared from an
// earlier one behind.
bool ReportPrinter::load(const StoredDesign &design, QString *error)
{
    m_report.clear();
    return LoadReportDesign(m_report, design, error);
}

bool ReportPrinter::prepare(QString *error)
{
    return m_report.prepare(&m_sys.acZuVor(), m_sys.reportVariables, error);
}

ReportPrinter::Outcome ReportPrinter::print(const QString &number, int copies, QString *error,
                                            const std::function<void(int)> &beforeCopy)
{
    QString why;
    const StoredDesign design = ReadReportDesign(m_sys, number);
    // A slip that could not be looked up is a print that failed, not one
    // the venue chose to go without.
    if (design.readFailed) {
        if (error)
            *error = Failure::readOf(QStringLiteral("报表设计"), m_sys.acZuVor().lastFailure()).text();
        return Outcome::Failed;
    }
    if (!design.exists)
        return Outcome::NoDesign;
    PrintSink *sink = m_sys.printSink();
    // The design is loaded before the sink is considered, so a load error takes precedence. An
    // empty message after a good load means the missing printer. With copies at 0 no sink is
    // needed and the outcome is Printed.
    if (!load(design, &why) || (!sink && copies > 0)) {
        if (error)
            *error = why.isEmpty() ? QStringLiteral("没有设置打印机") : why;
        return Outcome::Failed;
    }
    for (int copy = 1; copy <= copies; ++copy) {
        if (beforeCopy)
            beforeCopy(copy);
        // Preparing inside the loop runs the queries again for each copy, which is how a variable
        // changed by beforeCopy reaches the paper. The first failure ends the loop; if copy 2 of 3
        // fails, copy 1 has already gone to the sink.
        if (!prepare(&why) || !sink->print(m_report, number, &why)) {
            if (error)
                *error = why;
            return Outcome::Failed;
        }
    }
    return Outcome::Printed;
}

QString GuestPageLink(const SysConf &conf, const QString &cardNo)
{
    if (conf.guestPageUrl.isEmpty() || conf.guestSecret.isEmpty() || cardNo.trimmed().isEmpty())
        return {};
    QUrl url(conf.guestPageUrl);
    // Path and query are both replaced, so only the scheme, host and port of the configured
    // address matter here. The card number is trimmed before the token is made, so a padded number
    // gives the same link.
    url.setPath(QStringLiteral("/GetWine.aspx"));
    url.setQuery(QStringLiteral("t=") + GuestToken(cardNo.trimmed(), conf.guestSecret));
    return url.toString();
}

namespace {

ReportPrinter::Outcome printDepositSlip(TSysset &sys, const QString &cardNo, const QString &wineNo,
                                        const QString &saveOf, QString *error)
{
    ReportPrinter printer(sys);
    // The variables are set in the callback, which print calls only after the design has been read
    // and loaded. Without a design they stay as they were.
    return printer.print(QStringLiteral("00001"), sys.params.cardPrintCount, error, [&](int) {
        sys.reportVariables.set(QStringLiteral("rmSWM_No"), cardNo);
        sys.reportVariables.set(QStringLiteral("rmSW_No"), wineNo);
        sys.reportVariables.set(QStringLiteral("rmSaveOf"), saveOf);
        sys.reportVariables.set(QStringLiteral("rmGuestUrl"), GuestPageLink(sys.conf(), cardNo));
    });
}

} // namespace

ReportPrinter::Outcome PrintDepositItemSlip(TSysset &sys, const QString &cardNo, const QString &wineNo, QString *error)
{
    return printDepositSlip(sys, cardNo, wineNo, QString(), error);
}

ReportPrinter::Outcome PrintDepositSaveSlip(TSysset &sys, const QString &cardNo, const QString &wineNo, QString *error)
{
    return printDepositSlip(sys, cardNo, wineNo, wineNo, error);
}

ReportPrinter::Outcome PrintRetrievalSlip(TSysset &sys, const QString &cardNo, qint64 lineId, const QString &wineNo,
                                          QString *error)
{
    ReportPrinter printer(sys);
    // Asked before the variables are cleared, so that a venue without this design keeps the
    // current ones.
    if (!printer.exists(QStringLiteral("00020")))
        return ReportPrinter::Outcome::NoDesign;
    sys.reportVariables.clear();
    sys.reportVariables.set(QStringLiteral("rmStoredWineMainNo"), cardNo);
    sys.reportVariables.set(QStringLiteral("rmStoredWineID"), QString::number(lineId));
    sys.reportVariables.set(QStringLiteral("rmSWM_No"), cardNo);
    sys.reportVariables.set(QStringLiteral("rmSW_No"), wineNo);
    return printer.print(QStringLiteral("00020"), sys.params.cardPrintCount, error);
}

ReportPrinter::Outcome PrintCardRetrievalSlip(TSysset &sys, const QString &cardNo, QString *error)
{
    ReportPrinter printer(sys);
    if (!printer.exists(QStringLiteral("00020")))
        return ReportPrinter::Outcome::NoDesign;
    sys.reportVariables.clear();
    sys.reportVariables.set(QStringLiteral("rmStoredWineMainNo"), cardNo);
    return printer.print(QStringLiteral("00020"), 1, error);
}

ReportPrinter::Outcome PrintBorrowSlip(TSysset &sys, bool borrow, qint64 slipNo, QString *error)
{
    const QString number = borrow ? QStringLiteral("00030") : QStringLiteral("00031");
    ReportPrinter printer(sys);
    if (!printer.exists(number))
        return ReportPrinter::Outcome::NoDesign;
    // The slip number is set after the module's variables, so the value given here is the one in
    // force when the report is prepared.
    ModuleReports(sys).setVariables(borrow ? QStringLiteral("营销借酒单") : QStringLiteral("营销还酒单"));
    sys.reportVariables.set(borrow ? QStringLiteral("rmJieJiuBillID") : QStringLiteral("rmHuanJiuBillID"),
                            QString::number(slipNo));
    return printer.print(number, 1, error);
}

ReportPrinter::Outcome PrintDepositCardSlip(TSysset &sys, const QString &cardNo, QString *error)
{
    ReportPrinter printer(sys);
    if (!printer.exists(QStringLiteral("00005")))
        return ReportPrinter::Outcome::NoDesign;
    sys.reportVariables.clear();
    sys.reportVariables.set(QStringLiteral("rmStoredWineMainNo"), cardNo);
    sys.reportVariables.set(QStringLiteral("rmTimes"), QStringLiteral("1"));
    sys.reportVariables.set(QStringLiteral("rmGuestUrl"), GuestPageLink(sys.conf(), cardNo));
    // Each copy overwrites rmTimes with its own number: three copies carry 1, 2 and 3.
    return printer.print(QStringLiteral("00005"), sys.params.cardPrintCount, error,
                         [&](int copy) { sys.reportVariables.set(QStringLiteral("rmTimes"), QString::number(copy)); });
}

} // namespace sw
