/*
 * Keeps one process-wide tally that start() clears and arms and stop() disarms and reads. Each
 * Scope raises a nesting depth, so only the outermost call reads the clock and adds its elapsed
 * steady-clock time and one call.
 */
#include "platform/data/sqlite/function_time.h"

#include <chrono>

namespace data::sqlite::functionTime {

namespace {
using Clock = std::chrono::steady_clock;

// the statements run on the user-interface thread alone
struct Counting {
    bool on = false;
    int depth = 0;
    Clock::time_point since;
    Spent spent;
};
Counting& counting() {
    static Counting c;
    return c;
}
}  // namespace

void start() {
    counting() = Counting{};
    counting().on = true;
}

Spent stop() {
    counting().on = false;
    return counting().spent;
}

bool Scope::enter() {
    Counting& c = counting();
    // A false return keeps the destructor from calling leave().
    if (!c.on) return false;
    if (c.depth++ == 0) c.since = Clock::now();
    return true;
}

void Scope::leave() {
    Counting& c = counting();
    if (--c.depth > 0) return;
    c.spent.nanoseconds += std::chrono::duration<double, std::nano>(Clock::now() - c.since).count();
    ++c.spent.calls;
}

}  // namespace data::sqlite::functionTime
