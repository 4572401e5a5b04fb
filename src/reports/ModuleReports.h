#pragma once
#include "db/RecordModel.h"

namespace sw {

class TSysset;

// The reports attached to a program module in Sys_ModuleReports, and the
// variables every such report is given.
class ModuleReports
{
public:
    explicit ModuleReports(TSysset &sys)
        : m_sys(sys)
    {
    }

    // Columns: RD_No, RD_Name and HasDesign (0 when the design is NULL).
    // *ok is false when the list could not be read.
    RecordModel *list(const QString &module, QObject *parent, bool *ok = nullptr);

    // Clears the global variables, then sets rmUserName, rmReportName,
    // rmCurClerkName, rmCurClerkNo, rmCurBanCi and rmSysDate.
    void setVariables(const QString &reportName);

private:
    TSysset &m_sys;
};

} // namespace sw
