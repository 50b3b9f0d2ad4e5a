#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

// What the benchmarks share: each runs its cases several times, then prints the ratios of
// their fastest times per iteration on its last lines, with how many runs each had.
namespace bench {

// How many times each case runs when it says nothing else.
constexpr int kRuns = 7;

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // A case run several times keeps its fastest time: what else runs on the machine only
    // ever adds time.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            Case& known = cases_[run.run_name.function_name];
            double time = run.GetAdjustedRealTime();
            if (known.runs == 0 || time < known.fastest) known.fastest = time;
            known.unit = run.time_unit;
            ++known.runs;
        }
    }
    // "measured / reference" with its label, when both ran; `scale` multiplies the ratio (the
    // reference's count over the measured one's, for a ratio of times per item).
    void printRatio(const char* measured, const char* reference, const std::string& label) const {
        printRatio(measured, reference, 1.0, label);
    }
    void printRatio(const char* measured, const char* reference, double scale, const std::string& label) const {
        auto a = cases_.find(measured);
        auto b = cases_.find(reference);
        if (a == cases_.end() || b == cases_.end() || b->second.fastest <= 0) return;
        std::cout << label << ": " << scale * a->second.fastest / b->second.fastest << " (fastest of " << a->second.runs
                  << " and of " << b->second.runs << " runs)\n";
    }
    // A case's fastest time divided among the items it handled, in microseconds.
    void printPerItem(const char* measured, int items, const std::string& label) const {
        auto a = cases_.find(measured);
        if (a == cases_.end() || items <= 0) return;
        double seconds = a->second.fastest / benchmark::GetTimeUnitMultiplier(a->second.unit);
        std::cout << label << ": " << seconds * 1e6 / items << " us (fastest of " << a->second.runs << " runs)\n";
    }

private:
    struct Case {
        double fastest = 0;
        int runs = 0;
        benchmark::TimeUnit unit = benchmark::kNanosecond;
    };
    std::map<std::string, Case> cases_;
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
