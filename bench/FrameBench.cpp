// One engine frame with 10,000 components doing trivial work and 1,000 waiting tasks,
// against a plain loop over 10,000 objects doing the same work, measured in the same run.
// Prints the time of each and the ratio of the frame to the plain loop.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/headless/HeadlessSetup.h"

namespace {

constexpr int kObjects = 10000;
constexpr int kTasks = 1000;

class Ticker : public engine::Component {
public:
    long ticks = 0;
    engine::Task waitLong() { co_await engine::seconds(1e9); }

protected:
    void update() override { ++ticks; }
};

// The same work without the engine: a virtual call on each of 10,000 heap objects.
struct PlainObject {
    virtual ~PlainObject() = default;
    virtual void update() { ++ticks; }
    long ticks = 0;
};

std::string makeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "nura-bench-XXXXXX").string();
    return mkdtemp(pattern.data());
}

void BM_PlainLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<PlainObject>> objects;
    for (int i = 0; i < kObjects; ++i) objects.push_back(std::make_unique<PlainObject>());
    for (auto _ : state) {
        for (auto& o : objects) o->update();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainLoop);

void BM_EngineFrame(benchmark::State& state) {
    std::string dir = makeTempDir();
    {
        auto setup = engine::headlessSetup(dir);
        setup.echoLog = false;
        auto built = engine::buildEngine(std::move(setup));
        engine::Engine& engine = *built;
        engine.scenes().registerScene("Bench", 0, [](engine::Scene& scene) {
            for (int i = 0; i < kObjects; ++i) scene.createObject("o" + std::to_string(i)).addComponent<Ticker>();
        });
        engine.scenes().loadScene("Bench");
        engine.step();
        engine.step();
        auto roots = engine.scenes().activeScene().rootObjects();
        for (int i = 0; i < kTasks; ++i) {
            auto* ticker = roots[static_cast<std::size_t>(i)]->getComponent<Ticker>();
            ticker->startTask("Wait", ticker->waitLong());
        }
        for (auto _ : state) engine.step();
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_EngineFrame);

// Keeps the time per iteration of each benchmark to print the ratio at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) perIteration[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> perIteration;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto plain = reporter.perIteration.find("BM_PlainLoop");
    auto frame = reporter.perIteration.find("BM_EngineFrame");
    if (plain != reporter.perIteration.end() && frame != reporter.perIteration.end() && plain->second > 0)
        std::cout << "engine frame / plain loop over " << kObjects << " objects: " << frame->second / plain->second
                  << "\n";
    return 0;
}
