#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

// What the benchmarks share: each runs its cases, then prints the ratios of their times
// per iteration on its last lines.
namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // A case run several times keeps its fastest time: what else runs on the machine only
    // ever adds time.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            std::string name = run.run_name.function_name;
            double time = run.GetAdjustedRealTime();
            auto known = perIteration.find(name);
            if (known == perIteration.end() || time < known->second) perIteration[name] = time;
        }
    }
    // "measured / reference" with its label, when both ran.
    void printRatio(const char* measured, const char* reference, const std::string& label) const {
        auto a = perIteration.find(measured);
        auto b = perIteration.find(reference);
        if (a == perIteration.end() || b == perIteration.end() || b->second <= 0) return;
        std::cout << label << ": " << a->second / b->second << "\n";
    }

    std::map<std::string, double> perIteration;
};

// Runs the registered benchmarks, then hands the times to `printRatios`.
template <class PrintRatios>
int runAndPrintRatios(int argc, char** argv, PrintRatios printRatios) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printRatios(reporter);
    return 0;
}

// A folder of its own for a benchmark's engine data.
inline std::string makeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "nura-bench-XXXXXX").string();
    return mkdtemp(pattern.data());
}

}  // namespace bench
