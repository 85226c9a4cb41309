#pragma once

// How much of a side's wall-clock time is the substitute's own functions and
// procedures (platform/data/sqlite/function_time.h) rather than SQLite's work:
// on the host's database that part is the server's own, so the bare side's
// figure is only as near the engine as this share leaves it.

#include <functional>

namespace bench {

// The name of the benchmarks' counter that holds the share (0 to 1).
inline constexpr const char* kSubstituteShare = "substitute";

// The share over a few more runs of `run` (at least three, and as many as a
// fifth of a second takes), `between` before each and not counted; the clock's
// own reads taken out.
double substituteShare(const std::function<void()>& run, const std::function<void()>& between = {});

}  // namespace bench
