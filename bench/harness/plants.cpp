/*
 * Runs a volume benchmark over several plant databases. takePlants pulls each --plant YEARS=FILE
 * pair out of the command line, and copyOf gives a run a writable copy of one plant. benchName
 * keys each action, plant and side so printVolumeTable can find the reporter's times again.
 * runVolumeBenchmarks runs what was registered under those keys and prints a wall-clock table and
 * a CPU-time table.
 */
#include "bench/harness/plants.h"

#include "bench/ratio_reporter.h"
#include "hostdb/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {

std::vector<Plant> takePlants(int& argc, char** argv) {
    std::vector<Plant> plants;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        // A trailing --plant with no value is not taken and stays in argv as an ordinary argument.
        if (std::strcmp(argv[i], "--plant") == 0 && i + 1 < argc) {
            const QString arg = QString::fromLocal8Bit(argv[++i]);
            const qsizetype eq = arg.indexOf('=');
            // For "5=/data/p.db", eq is 1, giving years "5" and that file. A missing '=', an empty
            // years part or a file that does not exist stops the program with status 2.
            if (eq <= 0 || !QFileInfo(arg.mid(eq + 1)).isFile()) {
                std::fprintf(stderr,
                             "--plant YEARS=FILE: no plant in '%s' (make one with hostdb create FILE "
                             "--seed volume --years N, or run bench/volume.sh)\n",
                             argv[i]);
                std::exit(2);
            }
            plants.push_back({arg.left(eq), QFileInfo(arg.mid(eq + 1)).absoluteFilePath()});
        } else {
            // Other arguments move down in their order over the ones taken, leaving argv for
            // benchmark::Initialize.
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    return plants;
}

QString copyOf(const Plant& plant, const QString& dir) {
    // A plant of years "5" becomes plant-5y.db in dir, and its side files are copied under the
    // names hostdb derives from that path.
    const QString to = QDir(dir).filePath(QString("plant-%1y.db").arg(plant.years));
    // the database and the files the substitute keeps beside it (the role's password, the integration log)
    const struct {
        QString from, copy;
        bool optional;
    } files[] = {
        {plant.file, to, false},
        {hostdb::rolePasswordPath(plant.file), hostdb::rolePasswordPath(to), true},
        {hostdb::integrationLogPath(plant.file), hostdb::integrationLogPath(to), true},
    };
    for (const auto& [from, copy, optional] : files) {
        if (optional && !QFileInfo::exists(from)) continue;
        // QFile::copy does not overwrite an existing file, so a copy left from before is removed
        // first.
        QFile::remove(copy);
        if (!QFile::copy(from, copy)) {
            std::fprintf(stderr, "cannot copy %s to %s\n", qPrintable(from), qPrintable(copy));
            std::exit(2);
        }
        // The copy is made readable and writable by its owner only, whatever the source's
        // permissions were.
        QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    return to;
}

std::string benchName(const std::string& action, const Plant& plant, bool bare) {
    return action + "/" + plant.years.toStdString() + "y/" + (bare ? "bare" : "screen");
}

void printVolumeTable(const char* what, const std::map<std::string, double>& times,
                      const std::vector<std::string>& actions, const std::vector<Plant>& plants,
                      const std::map<std::string, double>& shares) {
    auto time = [&](const std::string& action, const Plant& p, bool bare) {
        const auto it = times.find(benchName(action, p, bare));
        return it == times.end() ? 0.0 : it->second;
    };
    std::printf(
        "\n%s per action (median when repeated); aims: screen within 2x the bare statements, "
        "each side's change from the fewest years to the most within 1.5x\n",
        what);
    std::printf("%-28s %6s %12s %12s %7s%s\n", "action", "years", "screen ms", "bare ms", "ratio",
                shares.empty() ? "" : "  bare in substitute");
    for (const std::string& a : actions) {
        for (const Plant& p : plants) {
            const double s = time(a, p, false), b = time(a, p, true);
            // A pair with either time missing or zero prints no row.
            if (s <= 0 || b <= 0) continue;
            const auto share = shares.find(benchName(a, p, true));
            const QString inSubstitute =
                share == shares.end() ? QString() : QString("  %1 %").arg(share->second * 100, 16, 'f', 1);
            std::printf("%-28s %6s %12.3f %12.3f %7.2f%s%s\n", a.c_str(), qPrintable(p.years), s, b, s / b,
                        qPrintable(inSubstitute), s / b > 2.0 ? "  over 2x" : "");
        }
        // The growth line compares the first and last plants in the order given, so screen times
        // of 2 ms and 3.4 ms give 1.70x and are flagged.
        if (plants.size() < 2) continue;
        const Plant &first = plants.front(), &last = plants.back();
        const double s0 = time(a, first, false), s1 = time(a, last, false);
        const double b0 = time(a, first, true), b1 = time(a, last, true);
        if (s0 > 0 && s1 > 0 && b0 > 0 && b1 > 0)
            std::printf("%-28s %6s %11.2fx %11.2fx%s\n", "", qPrintable(first.years + "->" + last.years), s1 / s0,
                        b1 / b0, s1 / s0 > 1.5 || b1 / b0 > 1.5 ? "  grows over 1.5x" : "");
    }
}

void runVolumeBenchmarks(int& argc, char** argv, const std::vector<std::string>& actions,
                         const std::vector<Plant>& plants, const std::function<void()>& release) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // release runs once every benchmark is done, before either table is printed.
    release();
    printVolumeTable("wall-clock", reporter.times, actions, plants, reporter.shares);
    // a commit's flush to disk is wall time the processor does not see
    printVolumeTable("cpu time", reporter.cpu, actions, plants);
    benchmark::Shutdown();
}

}  // namespace bench
