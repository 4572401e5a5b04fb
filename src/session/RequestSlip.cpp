#include "session/RequestSlip.h"

#include "app/Sysset.h"
#include "db/Db.h"
#include "db/Failure.h"
#include "reports/ReportPrinter.h"

namespace sw {

RequestQueues::Slip PrintRequestSlip(TSysset &sys, RequestQueues &queues, const Session &session, int callId,
                                     QString *error)
{
    const StoredDesign design = ReadReportDesign(sys, QStringLiteral("00023"));
    RequestQueues::Target target;
    // Unread is not "no design": the request stays unprinted for the next round.
    if (design.readFailed || queues.requestTarget(session, callId, &target) == Lookup::Failed) {
        *error = Failure::readOf(QStringLiteral("取酒申请"), sys.acZuVor().lastFailure()).text();
        return RequestQueues::Slip::Failed;
    }
    if (!design.found)
        return RequestQueues::Slip::NoDesign;
    if (!design.exists)
        return RequestQueues::Slip::Blank;
    sys.reportVariables.set(QStringLiteral("rmSWCFR_ID"), QString::number(callId));
    sys.reportVariables.set(QStringLiteral("rmSW_ID"), QString::number(target.lineId));
    sys.reportVariables.set(QStringLiteral("rmSWM_No"), target.cardNo);
    sys.reportVariables.set(QStringLiteral("rmCardLines"), target.wholeCard ? target.cardNo : QString());
    switch (ReportPrinter(sys).print(QStringLiteral("00023"), 1, error)) {
    case ReportPrinter::Outcome::Printed:
        return RequestQueues::Slip::Printed;
    case ReportPrinter::Outcome::NoDesign:
        return RequestQueues::Slip::Blank;
    case ReportPrinter::Outcome::Failed:
        break;
    }
    return RequestQueues::Slip::Failed;
}

} // namespace sw
