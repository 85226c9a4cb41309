#pragma once

// The `hostdb` command: a support person's console on the substitute.

#include <QStringList>
#include <QTextStream>

namespace hostdb {

// Runs the command with its arguments (without the program name); the exit code.
int runCommand(const QStringList& args, QTextStream& out, QTextStream& err);

}  // namespace hostdb
