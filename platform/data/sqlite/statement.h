#pragma once

// Prepared statements of one connection, kept by their rewritten text, and
// the binding and fetching rules: names without regard to case, '' as NULL,
// dates as stored text, results fetched whole. Every write takes the
// connection's turn among the stations (WriteTurn): a write outside a
// transaction runs in one of its own.

#include "platform/data/sqlite/engine.h"
#include "platform/data/sqlite/opened_file.h"
#include "platform/data/sqlite/write_turn.h"

#include <QHash>
#include <QSet>
#include <memory>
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
    // A query that reads the file and draws no sequence (BEGIN and COMMIT, which
    // SQLite also calls read-only, return no columns).
    bool readsOnly(const QString& sql, const QSet<QString>& quotedNames, const std::vector<QString>& headings);

    // BEGIN IMMEDIATE once this connection's turn has come; the turn is held
    // until the transaction ends. Raises the operator's busy message when the
    // wait outlasts the busy timeout.
    void beginImmediate();
    // The next station goes once the transaction has ended, however it ended.
    void endTurnWithTransaction();
    // COMMIT, when the path still names the file that is open; otherwise the
    // transaction is rolled back, since nothing of it could reach a file anyone
    // opens, and the operator's message raised.
    void commit();

    sqlite3* db = nullptr;
    QString databasePath;
    OpenedFile file;
    int busyTimeoutMs = 30000;
    // Runs when a transaction has ended, while its turn is still held; must not throw.
    std::function<void()> transactionEnded;

private:
    Prepared& prepare(const QString& sql, const QSet<QString>& quotedNames, const std::vector<QString>& headings);
    std::unique_ptr<WriteTurn> turn_;
    QHash<QString, Prepared*> cache_;
    unsigned generation_ = 1;
};

// The value as the engine stores it: Int64, Double, UString or Null.
core::Variant storedValue(const core::Variant& v);
// Binds a value as it is stored (a date as its text to the nearest second, an empty text as NULL).
void bindValue(sqlite3_stmt* stmt, int index, const core::Variant& v);
// A stored value read back: an empty text is Null, a BLOB's bytes one per character.
core::Variant variantOf(sqlite3_value* v);

// The database's error; a locked database is the operator's busy message.
QString errorText(sqlite3* db, int rc);

void exec(sqlite3* db, const QString& sql, bool ignoreErrors = false);
QStringList column(sqlite3* db, const QString& sql);

}  // namespace data::sqlite
