#pragma once
#include "db/DbFailure.h"
#include "db/Failure.h"
#include "db/Lookup.h"

#include <QString>

namespace sw {

class Prompter;
class TSysset;

// The one way a failed database operation reaches the operator. A read
// names what could not be read: a lost link gives the network sentence, a
// refused statement "…读取失败!" with the database's reason below it.
QString ReadFailureText(const QString &what, const DbFailure &failure);
// A failed save as the suite words it: the database refusing it gives the
// network sentence, an error of our own its own text.
QString SaveFailureText(const DbFailure &failure);

// An operation's failure as its service handed it: the operator's sentence,
// the database's words below it when it refused. Nothing when it did not fail.
void SayFailure(Prompter &prompter, const Failure &failure);
void SayFailure(TSysset &sys, const Failure &failure);
// The same inside the operation's own words: "取酒密码发送失败:" and then why.
void SayFailure(TSysset &sys, const QString &operation, const Failure &failure);

// The same, said through the desk's prompter about its database's last failure.
void SayReadFailure(TSysset &sys, const QString &what);
void SaySaveFailure(TSysset &sys);

// A lookup that did not find its row: notFound when the row is not there,
// the read failure of what otherwise.
void SayLookupFailure(TSysset &sys, Lookup outcome, const QString &what, const QString &notFound);
// A registration card that is no longer there (taken or cancelled at
// another PC since the list was read).
QString CardGoneText(const QString &cardNo);

} // namespace sw
