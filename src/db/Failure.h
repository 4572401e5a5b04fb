#pragma once
#include "db/DbFailure.h"

#include <QString>

namespace sw {

// Why an operation did not go through, as a service hands it to the screen
// that asked: the operator's sentence (what), and below it the database's
// own words when it refused (cause). A rule of the desk and a row that is
// not there are the operator's to mend; a refusal and a lost link are not.
struct Failure
{
    enum class Kind { None, NotFound, Rule, Refused, LinkLost };
    Kind kind = Kind::None;
    QString what;
    QString cause;

    bool failed() const { return kind != Kind::None; }
    // As the operator reads it.
    QString text() const;

    static Failure rule(const QString &text) { return {Kind::Rule, text, {}}; }
    static Failure notFound(const QString &text) { return {Kind::NotFound, text, {}}; }
    // A read of what that the database did not answer.
    static Failure readOf(const QString &what, const DbFailure &db);
    // A write the database did not take; an error of the desk's own (a
    // counter that could not be drawn) keeps its own words.
    static Failure saveOf(const DbFailure &db);
    // A write that stopped: the database's refusal when its last statement
    // failed, else the service's own words (a rule it checked on the way).
    static Failure writeOf(const DbFailure &db, const QString &ownWords);
};

} // namespace sw
