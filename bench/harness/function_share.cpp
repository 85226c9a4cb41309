#include "bench/harness/function_share.h"

#include "platform/data/sqlite/function_time.h"

#include <algorithm>
#include <chrono>

namespace bench {

namespace {
using Clock = std::chrono::steady_clock;

double nanosSince(Clock::time_point t) {
    return std::chrono::duration<double, std::nano>(Clock::now() - t).count();
}

// One read of the clock, which every counted call pays twice.
double clockRead() {
    constexpr int kReads = 10000;
    const Clock::time_point t = Clock::now();
    for (int i = 0; i < kReads; ++i) (void)Clock::now();
    return nanosSince(t) / kReads;
}
}  // namespace

double substituteShare(const std::function<void()>& run, const std::function<void()>& between) {
    namespace ft = data::sqlite::functionTime;
    double total = 0;
    ft::Spent spent;
    for (int runs = 0; runs < 3 || (total < 2e8 && runs < 1000); ++runs) {
        if (between) between();
        ft::start();
        const Clock::time_point t = Clock::now();
        run();
        total += nanosSince(t);
        const ft::Spent one = ft::stop();
        spent.nanoseconds += one.nanoseconds;
        spent.calls += one.calls;
    }
    // a counted call holds about one read of the clock, and puts two in the run's time
    const double read = clockRead();
    const double inside = spent.nanoseconds - double(spent.calls) * read;
    const double whole = total - 2 * double(spent.calls) * read;
    return whole > 0 ? std::clamp(inside / whole, 0.0, 1.0) : 0.0;
}

}  // namespace bench
