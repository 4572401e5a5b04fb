/*
 * Turns failures of database operations into sentences for the operator and shows them through the
 * prompter. The variants that take a Failure stay silent when it did not fail. SayReadFailure and
 * SaySaveFailure make no such check: they word whatever sys.dbFailure() holds at the moment of the
 * call, so call them only after a failure.
 */
#include "ui/Failures.h"

#include "app/Sysset.h"
#include "base/Prompter.h"

namespace sw {

QString ReadFailureText(const QString &what, const DbFailure &failure)
{
    return Failure::readOf(what, failure).text();
}

QString SaveFailureText(const DbFailure &failure)
{
    return Failure::saveOf(failure).text();
}

void SayFailure(Prompter &prompter, const Failure &failure)
{
    if (failure.failed())
        ShowMsg(prompter, failure.text());
}

void SayFailure(TSysset &sys, const Failure &failure)
{
    SayFailure(sys.prompter(), failure);
}

void SayFailure(TSysset &sys, const QString &operation, const Failure &failure)
{
    if (failure.failed())
        ShowMsg(sys.prompter(), operation + QLatin1Char(':') + failure.text());
}

void SayReadFailure(TSysset &sys, const QString &what)
{
    ShowMsg(sys.prompter(), ReadFailureText(what, sys.dbFailure()));
}

// Any outcome other than NotFound or Failed shows nothing, so a caller may pass it on unchecked.
void SayLookupFailure(TSysset &sys, Lookup outcome, const QString &what, const QString &notFound)
{
    if (outcome == Lookup::NotFound)
        ShowMsg(sys.prompter(), notFound);
    else if (outcome == Lookup::Failed)
        SayReadFailure(sys, what);
}

QString CardGoneText(const QString &cardNo)
{
    return QStringLiteral("存酒卡%1已不存在,可能已在别的电脑上取走或取消,请刷新列表。").arg(cardNo);
}

void SaySaveFailure(TSysset &sys)
{
    ShowMsg(sys.prompter(), SaveFailureText(sys.dbFailure()));
}

} // namespace sw
