#include "ui/Failures.h"

#include "app/Sysset.h"
#include "base/Prompter.h"

namespace sw {

QString ReadFailureText(const QString &what, const DbFailure &failure)
{
    // Without a known cause (a list that came back short) the link is the
    // likely one; it is also what the staff can do something about.
    if (failure.linkLost || failure.cause.isEmpty())
        return what + QStringLiteral("读取失败,请检查网络连接是否正常!");
    return what + QStringLiteral("读取失败!\n") + failure.cause;
}

QString SaveFailureText(const DbFailure &failure)
{
    return failure.ownText && !failure.cause.isEmpty() ? failure.cause : kSaveFailedText;
}

void SayReadFailure(TSysset &sys, const QString &what)
{
    ShowMsg(sys.prompter(), ReadFailureText(what, sys.dbFailure()));
}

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
