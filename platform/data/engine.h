#pragma once

// The database engine behind a connection, as the data layer sees it: the
// statements it runs, the values it takes and gives back, its transaction and
// the session's own state. The substitute's SQLite engine (data/sqlite) is one;
// nothing above the data layer needs to know which.

#include "platform/core/variant.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace data {

// A result column as the database describes it.
struct Column {
    QString name;  // Oracle's rule: upper case unless quoted; repeats get _1, _2
    // The declared type of a table column ("NUMBER(5)", "DATE", "VARCHAR2(40)"), empty for an expression.
    QString declType;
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

// One statement as it reached the engine, for the statement log.
struct LoggedStatement {
    QString sql;  // as sent; a role password is masked
    std::vector<Bind> binds;
    long long rowsAffected = 0;  // the rows a query returned, or a write touched
    QString error;               // empty when it succeeded
};

// Kept by a caller that runs one text again and again (a query while its SQL
// stays the same), so the engine need not look the text up each time. What it
// holds is the engine's alone: the engine and text it was last used with, and
// the engine's prepared form; with any other engine or text it is set afresh.
struct StatementHandle {
    std::uint64_t engine = 0;
    QString sql;
    std::shared_ptr<void> cached;
};

// One session on the database. Belongs to the thread that uses it.
// Failures raise DatabaseError (platform/data/error.h).
class Engine {
public:
    Engine() = default;
    virtual ~Engine() = default;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    virtual Result execute(const QString& sql, const std::vector<Bind>& binds = {},
                           StatementHandle* handle = nullptr) = 0;

    // An immediate transaction: a second station's writes wait for it.
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;

    // The routines' session state (company, role ...), by upper-case name.
    virtual std::map<QString, core::Variant>& sessionValues() = 0;
};

// Opens a session of its own on a database (the substitute's file stands for
// the connect name); the host opens its session so, and so does a connection.
std::unique_ptr<Engine> openEngine(const QString& database, const QString& user, const QString& password);

// Told true when a session of this process starts waiting behind other
// stations for its turn to write and false when the wait ends, on the waiting thread.
void setWriteWaitNotice(std::function<void(bool waiting)> notice);

}  // namespace data
