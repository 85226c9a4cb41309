#pragma once

// The console reporter of the benchmarks, keeping each run's real and CPU time
// per iteration (one run, or the median of repetitions) so that the ratios to
// the bare side can be printed at the end, and the bare side's share in the
// substitute's own functions where it was measured.

#include "bench/harness/function_share.h"

#include <benchmark/benchmark.h>
#include <map>
#include <set>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs) {
            if (r.error_occurred) continue;
            const std::string name = r.run_name.function_name;
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (!median && (r.run_type != Run::RT_Iteration || medians.count(name))) continue;
            if (median) medians.insert(name);
            times[name] = r.GetAdjustedRealTime();
            cpu[name] = r.GetAdjustedCPUTime();
            const auto share = r.counters.find(bench::kSubstituteShare);
            if (share != r.counters.end()) shares[name] = share->second;
        }
    }
    std::map<std::string, double> times;
    std::map<std::string, double> cpu;
    std::map<std::string, double> shares;  // of the bare side's wall-clock time
    std::set<std::string> medians;
};
