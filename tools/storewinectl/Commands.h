#pragma once
#include <QStringList>
#include <QTextStream>

namespace sw::ctl {

// Runs one storewinectl command line (without the program name) and returns
// the exit code: 0 done, 1 bad input or failure, 2 usage error.
int runCommand(const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace sw::ctl
