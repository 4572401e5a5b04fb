/*
 * Lists the reports linked to a module and fills the shared variables that a printed report can
 * refer to.
 */
#include "reports/ModuleReports.h"

#include "app/Sysset.h"
#include "base/Codecs.h"
#include "db/Db.h"

namespace sw {

// The model is returned even when reading fails, so a caller that must tell failure from an empty
// list has to pass ok.
RecordModel *ModuleReports::list(const QString &module, QObject *parent, bool *ok)
{
    auto *model = new RecordModel({{QStringLiteral("RD_Name"), QStringLiteral("报表名称")}}, parent);
    const bool read = m_sys.acZuVor().load(
        model,
        QStringLiteral("Select RD.RD_No,RD.RD_Name,CASE WHEN RD.RD_DesignData IS NULL THEN 0 ELSE 1 END HasDesign "
                       "From Sys_ReportDesign RD INNER JOIN Sys_ModuleReports SMR ON RD.RD_No=SMR.RD_No "
                       "Where SMR.SM_No=:module Order By RD.RD_No"),
        {{QStringLiteral("module"), module}});
    if (ok)
        *ok = read;
    return model;
}

// Clears what the previous report left, then copies the current values; a later change of shift or
// operator shows only after another call.
void ModuleReports::setVariables(const QString &reportName)
{
    ReportVariables &v = m_sys.reportVariables;
    v.clear();
    v.set(QStringLiteral("rmUserName"),
          DecodePassword(m_sys.clientInfo.text(SiteRecord::UserName).trimmed(), m_sys.conf().keys));
    v.set(QStringLiteral("rmReportName"), reportName);
    v.set(QStringLiteral("rmCurClerkName"), m_sys.operatorName);
    v.set(QStringLiteral("rmCurClerkNo"), m_sys.operatorNo);
    v.set(QStringLiteral("rmCurBanCi"), QString::number(m_sys.currentShift));
    v.set(QStringLiteral("rmSysDate"), m_sys.GetSystemDate());
}

} // namespace sw
