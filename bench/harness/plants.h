#pragma once

// The volume plants a benchmark runs on, named on its command line as
// `--plant YEARS=FILE` (fewest years first; see bench/volume.sh), and the table
// that sets each action's figures on every plant side by side.

#include <QString>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

struct Plant {
    QString years;  // as named: "1", "5", "0.02"
    QString file;
};

// The plants named, the options taken out of argv for Google Benchmark.
std::vector<Plant> takePlants(int& argc, char** argv);

// A copy of the plant in `dir`, for a side that writes: the plant itself stays as made.
QString copyOf(const Plant& plant, const QString& dir);

// A benchmark's name: "<action>/<years>y/screen" or ".../bare".
std::string benchName(const std::string& action, const Plant& plant, bool bare);

// Per action and plant the screen's time, the bare statements' time and their
// ratio (the times in milliseconds: register with Unit(kMillisecond)), and when
// `shares` has it the bare side's share in the substitute's own functions; then
// each side's change from the first plant to the last. A ratio over 2 or a
// change over 1.5 is marked.
void printVolumeTable(const char* what, const std::map<std::string, double>& times,
                      const std::vector<std::string>& actions, const std::vector<Plant>& plants,
                      const std::map<std::string, double>& shares = {});

// Runs the benchmarks registered, `release` then closing what they opened, and
// prints the tables of wall-clock and of CPU time.
void runVolumeBenchmarks(int& argc, char** argv, const std::vector<std::string>& actions,
                         const std::vector<Plant>& plants, const std::function<void()>& release);

}  // namespace bench
