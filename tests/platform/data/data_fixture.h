#pragma once

#include "platform/data/connection.h"
#include "support/temp_dir.h"

#include <QString>
#include <initializer_list>

namespace datatest {

// A database file made with the bare sqlite3 API from fixture files in
// tests/platform/data/fixtures/, so these tests do not lean on the rewriter for set-up.
QString makeDatabase(const testsupport::TempDir& dir, std::initializer_list<const char*> fixtures);

// Opens a connection of the tracepoint kind on that file.
void openOn(data::Connection& c, const QString& path);

// Runs a statement with the bare API (for checks that bypass the data layer).
long long countRows(const QString& path, const QString& sql);

}  // namespace datatest
