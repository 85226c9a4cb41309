#pragma once

// The SQLite engine that stands in for the host's Oracle database: one
// connection to one database file, statements in Oracle's dialect rewritten
// (once, cached by text) and run; PL/SQL blocks through a small interpreter.
// The dataset layer (platform/data) is built on this; nothing here knows a
// host table: the database's own routines come from an Extension.

#include "platform/core/variant.h"
#include "platform/data/engine.h"
#include "platform/data/error.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

struct sqlite3;

namespace data::sqlite {

// The data layer's values, also by the names the engine's own callers (the
// substitute database, the engine's tests) have known them by.
using data::Bind;
using data::Column;
using data::Columns;
using data::DatabaseError;
using data::LoggedStatement;
using data::Result;
using data::StatementHandle;

// What an extension keeps per connection beyond values (the statements its routines prepared).
struct ExtensionState {
    virtual ~ExtensionState() = default;
};

// What the database's own routines see of the calling session.
struct Session {
    sqlite3* db = nullptr;
    QString databasePath;
    QString user;                              // the login name, upper case
    std::map<QString, core::Variant> values;   // routines' session state (company, role ...), by upper-case name
    std::shared_ptr<ExtensionState> kept;      // dropped before the connection closes
};

// The database's own routines: SQL functions used inside queries, procedures
// called in PL/SQL blocks, the role statement and the login. Installed once per
// process by whoever provides the database (the substitute: hostdb::install()).
class Extension {
public:
    virtual ~Extension() = default;
    // A connection has opened: register functions, create temporary tables, check the login.
    virtual void attach(Session& session, const QString& password) = 0;
    // Known routine names: "ZELTA.PKG_ZELTA.GET_EMPRESA" (upper case, as written without arguments).
    // The rewriter calls it as SCHEMA__PKG__NAME(...) (SCHEMA__NAME for a two-part name):
    // attach() registers each function under that name.
    virtual bool isFunction(const QString& qualifiedName) const = 0;
    // A procedure of a PL/SQL block; false when there is none of that name.
    // Arguments are positional; named notation is resolved by `parameterNames`.
    virtual bool callProcedure(Session& session, const QString& qualifiedName,
                               std::vector<core::Variant>& args) = 0;
    virtual std::vector<QString> parameterNames(const QString& qualifiedName) const = 0;
    // SET ROLE <role> IDENTIFIED BY <password>: raises DatabaseError on a wrong password.
    virtual void setRole(Session& session, const QString& role, const QString& password) = 0;
    // The session's transaction has ended, committed or rolled back, and no other
    // station has begun yet: work that had to wait for the transaction's reads.
    virtual void transactionEnded(Session&) noexcept {}
};
void setExtension(std::shared_ptr<Extension> extension);
std::shared_ptr<Extension> extension();

using StatementObserver = std::function<void(const LoggedStatement&)>;

// A connection belongs to the thread that uses it; two threads use two engines.
class Engine : public data::Engine {
public:
    // Opens (creating when missing only if `create`) with WAL, synchronous=FULL,
    // a busy timeout of 30 s, and the extension attached.
    Engine(const QString& path, const QString& user, const QString& password, bool create = false);
    ~Engine() override;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Result execute(const QString& sql, const std::vector<Bind>& binds = {}, StatementHandle* handle = nullptr) override;

    // BEGIN IMMEDIATE, after this connection's turn in the queue of the stations
    // that want to write (see WriteTurn): two stations writing at once are
    // serialised, and take turns in the order they asked.
    void begin() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;
    // Whether the text only reads (a query that draws no sequence): it then
    // needs neither a turn nor a transaction. A text that does not prepare counts
    // as a write; its error is told when it runs.
    bool readsOnly(const QString& sql);

    Session& session();
    std::map<QString, core::Variant>& sessionValues() override { return session().values; }
    sqlite3* handle();

    // Every statement, after it ran or failed.
    void setObserver(StatementObserver observer);

    // The busy timeout (30 s unless changed; tests shorten it): also how long a
    // turn in the writers' queue may take before the one waiting gives up.
    void setBusyTimeout(int milliseconds);

    // The rewritten text of a statement (for tests and error messages).
    static QString rewrite(const QString& oracleSql);

    // The SQLite engine behind a session, for tests and benchmarks that reach
    // the file itself; std::bad_cast when it is another engine.
    static Engine& of(data::Engine& engine) { return dynamic_cast<Engine&>(engine); }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace data::sqlite
