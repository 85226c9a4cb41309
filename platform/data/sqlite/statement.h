#pragma once

// Prepared statements of one connection, kept by their rewritten text, and
// the binding and fetching rules: names without regard to case, '' as NULL,
// dates as stored text, results fetched whole.

#include "platform/data/sqlite/engine.h"

#include <QHash>
#include <QSet>
#include <sqlite3.h>

namespace data::sqlite {

struct Prepared;

class Statements {
public:
    Statements() = default;
    ~Statements();
    Statements(const Statements&) = delete;
    Statements& operator=(const Statements&) = delete;

    // Where a caller keeps a prepared statement to skip the lookup next time.
    struct Handle {
        Prepared* prepared = nullptr;
        unsigned generation = 0;
    };

    // Runs one rewritten statement, adding its rows and rows affected to `result`;
    // `headings` name its leading expression columns (Rewritten::headings).
    void run(const QString& sql, const QSet<QString>& quotedNames, const std::vector<Bind>& binds, Result& result,
             Handle* handle = nullptr, const std::vector<QString>* headings = nullptr);
    void clear();

    sqlite3* db = nullptr;
    int busyTimeoutMs = 30000;

private:
    Prepared& prepare(const QString& sql, const QSet<QString>& quotedNames, const std::vector<QString>& headings);
    QHash<QString, Prepared*> cache_;
    unsigned generation_ = 1;
};

// The value as the engine stores it: Int64, Double, UString or Null.
core::Variant storedValue(const core::Variant& v);

// The database's error, with a locked database said plainly.
QString errorText(sqlite3* db, int rc);

void exec(sqlite3* db, const QString& sql, bool ignoreErrors = false);
QStringList column(sqlite3* db, const QString& sql);

}  // namespace data::sqlite
