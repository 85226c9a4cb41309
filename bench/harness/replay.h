#pragma once

// The statements a screen action sent, read from the statement log, and their
// replay with the same texts, values and transactions through the bare sqlite3
// API: the floor a screen action is measured against.

#include "platform/core/variant.h"
#include "platform/data/sqlite/engine.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

struct sqlite3_stmt;

namespace bench {

// One statement as the action sent it: the text and the values bound in the
// last run taken, and per value its growth from one run to the next (an id a
// sequence draws, a counter), which a replay carries on.
struct Sent {
    QString sql;
    std::vector<data::sqlite::Bind> binds;
    std::vector<std::int64_t> steps;
    bool failed = false;  // the database refused it (a replay expects the same)

    bool transaction() const;
    bool select() const;
    // The value of bind `k` in run `n` (the last run taken is 2).
    core::Variant value(std::size_t k, int n) const;
};

// Runs `action` three times (one to warm up, two taken), each after `prepare`
// (whose statements are not taken) and the log cleared; the two taken must send the same texts, with values that agree
// but for integers growing by a fixed step. Aborts naming the statement where
// they differ otherwise.
std::vector<Sent> capture(const std::function<void()>& action, const std::function<void()>& prepare = {});

// What one run of `action` sent, its values as they were, for a replay that binds
// them again every time: a side whose runs each take an animal of their own, in
// an order that no fixed step describes, keeps one of these per animal.
std::vector<Sent> captureOnce(const std::function<void()>& action);

// The statements again through sqlite3 on the engine's own connection (where the
// substitute's functions are registered: those are the database's work on either
// side): each as the engine rewrites it, prepared once, its values in the form the
// engine stores them bound by position, every column of every row read. A PL/SQL
// block has no SQLite text of its own and runs through the engine.
class BareReplay {
public:
    BareReplay(data::sqlite::Engine& engine, std::vector<Sent> sent);
    ~BareReplay();
    BareReplay(const BareReplay&) = delete;
    BareReplay& operator=(const BareReplay&) = delete;

    // One replay, with the values of the next run (the first is run 3).
    void run();
    // One replay as run() does, adding each statement's wall-clock nanoseconds to
    // its slot of `nanos` (one a statement), for finding the statement a figure is made of.
    void run(std::vector<double>& nanos);
    int statements() const { return int(sent_.size()); }
    // Statements that ran through the engine (PL/SQL blocks), in each replay.
    int blocks() const { return blocks_; }
    const std::vector<Sent>& sent() const { return sent_; }

private:
    struct Value {
        core::Variant stored;  // Int64, Double, UString or Null
        QByteArray text;
    };
    struct Prepared {
        sqlite3_stmt* st = nullptr;                       // null for a block
        std::vector<std::pair<int, std::size_t>> params;  // sqlite's index, the bind's
        std::vector<Value> values;                        // per bind
    };
    void replay(std::size_t j);

    data::sqlite::Engine& engine_;
    std::vector<Sent> sent_;
    std::vector<Prepared> prepared_;
    int blocks_ = 0;
    int n_ = 3;
};

}  // namespace bench
