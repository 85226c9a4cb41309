#pragma once

// The time statements spend inside the substitute's own SQL functions and
// procedures (the Oracle dialect's and the host routines'), counted only while
// a benchmark asks for it: how much of a replay through the bare engine is our
// code rather than SQLite's.

namespace data::sqlite::functionTime {

struct Spent {
    double nanoseconds = 0;
    long long calls = 0;  // outermost calls, each read the clock twice
};

// From nothing, until stop().
void start();
Spent stop();

// Around a function's body; a call made within another one counts in the outer one.
class Scope {
public:
    Scope() : counted_(enter()) {}
    ~Scope() {
        if (counted_) leave();
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    static bool enter();
    static void leave();
    bool counted_;
};

}  // namespace data::sqlite::functionTime
