#pragma once

// The SQLite engine that stands in for the host's Oracle database: one
// connection to one database file, statements in Oracle's dialect rewritten
// (once, cached by text) and run; PL/SQL blocks through a small interpreter.
// The dataset layer (platform/data) is built on this; nothing here knows a
// host table: the database's own routines come from an Extension.

#include "platform/core/exception.h"
#include "platform/core/variant.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

struct sqlite3;

namespace data::sqlite {

// A failure the database reports; the message is the database's own text
// (with the Oracle error code where the substitute mimics one). Never carries a secret.
class DatabaseError : public core::Exception {
public:
    using core::Exception::Exception;
    // A refused statement: the message is the reason, then the statement as the log shows it.
    DatabaseError(const QString& reason, const QString& statement);
    // The database's text without the statement.
    const QString& reason() const { return reason_.isEmpty() ? message() : reason_; }

private:
    QString reason_;
};

// A result column as the database describes it.
struct Column {
    QString name;      // Oracle's rule: upper case unless quoted; repeats get _1, _2
    QString declType;  // the declared type of a table column ("NUMBER(5)", "DATE", "VARCHAR2(40)"), empty for an expression
};

// The columns of a result, shared with the prepared statement that describes
// them: a result costs no copy of them, and a caller that keeps the list can tell
// the same statement's columns again by `sameAs` without comparing names.
class Columns {
public:
    Columns() = default;
    explicit Columns(std::shared_ptr<const std::vector<Column>> list) : list_(std::move(list)) {}
    std::size_t size() const { return list_ ? list_->size() : 0; }
    bool empty() const { return size() == 0; }
    const Column& operator[](std::size_t i) const { return (*list_)[i]; }
    std::vector<Column>::const_iterator begin() const { return list_ ? list_->begin() : none().begin(); }
    std::vector<Column>::const_iterator end() const { return list_ ? list_->end() : none().end(); }
    bool sameAs(const Columns& other) const { return list_ && list_ == other.list_; }

private:
    static const std::vector<Column>& none() {
        static const std::vector<Column> empty;
        return empty;
    }
    std::shared_ptr<const std::vector<Column>> list_;
};

// A whole result, fetched at once so no cursor holds a lock. Values come back
// as the engine stores them: Int64, Double, UString, Null; the dataset layer
// gives them their field kinds from the declared type.
struct Result {
    // What the statement log counts: the rows returned, or the rows a write touched.
    long long rowCount() const { return hasResultSet ? static_cast<long long>(rows.size()) : rowsAffected; }

    Columns columns;
    std::vector<std::vector<core::Variant>> rows;
    long long rowsAffected = 0;
    bool hasResultSet = false;
};

// A bound value, matched to the statement's parameters without regard to case
// (every occurrence). Empty text binds NULL; a DateTime binds "YYYY-MM-DD HH:MM:SS".
struct Bind {
    QString name;  // without the colon; "1" for :1
    core::Variant value;
};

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

// One statement as it reached the engine, for the statement log.
struct LoggedStatement {
    QString sql;                 // as sent; a role password is masked
    std::vector<Bind> binds;
    long long rowsAffected = 0;  // the rows a query returned, or a write touched
    QString error;               // empty when it succeeded
};
using StatementObserver = std::function<void(const LoggedStatement&)>;

// Kept by a caller that runs one text again and again (a query while its SQL
// stays the same), so the engine need not look the text up each time. It holds
// the engine and text it was last used with; with any other it is set afresh.
class StatementHandle {
private:
    friend class Engine;
    std::uint64_t engine = 0;
    QString sql;
    std::shared_ptr<void> cached;
};

// A connection belongs to the thread that uses it; two threads use two engines.
class Engine {
public:
    // Opens (creating when missing only if `create`) with WAL, synchronous=FULL,
    // a busy timeout of 30 s, and the extension attached.
    Engine(const QString& path, const QString& user, const QString& password, bool create = false);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Result execute(const QString& sql, const std::vector<Bind>& binds = {}, StatementHandle* handle = nullptr);

    // BEGIN IMMEDIATE, after this connection's turn in the queue of the stations
    // that want to write (see WriteTurn): two stations writing at once are
    // serialised, and take turns in the order they asked.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const;
    // Whether the text only reads (a query that draws no sequence): it then
    // needs neither a turn nor a transaction. A text that does not prepare counts
    // as a write; its error is told when it runs.
    bool readsOnly(const QString& sql);

    Session& session();
    sqlite3* handle();

    // Every statement, after it ran or failed.
    void setObserver(StatementObserver observer);

    // The busy timeout (30 s unless changed; tests shorten it): also how long a
    // turn in the writers' queue may take before the one waiting gives up.
    void setBusyTimeout(int milliseconds);

    // The rewritten text of a statement (for tests and error messages).
    static QString rewrite(const QString& oracleSql);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace data::sqlite
