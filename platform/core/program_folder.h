#pragma once

// An installed copy finds its plug-ins and data from the folder of the running
// program (bin/../lib, bin/../share/...), wherever it was installed to.

#include <QString>

namespace core {

// RELATIVE under the running program's folder, cleaned, when something is
// there; empty when nothing is or before the application exists. The folder is
// the program's own (from the system, absolute), never the working folder.
QString underProgramFolder(const QString& relative);

}  // namespace core
