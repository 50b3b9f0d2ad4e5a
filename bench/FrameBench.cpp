// Engine frames against plain loops doing the same work, measured in the same run:
// 10,000 components with trivial per-frame work and 1,000 sleeping tasks, against a loop
// over 10,000 objects; 10,000 objects of which 1,000 have work, against a loop over 1,000;
// 10,000 sleeping tasks, against the same frame without them; and a scene of 10,000 and of
// 40,000 objects unloaded, whose time per object should not grow with the scene. The ratios
// end the output.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchRatios.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/headless/HeadlessSetup.h"

namespace {

constexpr int kObjects = 10000;
constexpr int kTasks = 1000;
constexpr int kSparseWorkers = 1000;
constexpr int kSleepers = 10000;

class Ticker : public engine::Component {
public:
    long ticks = 0;

protected:
    void update() override { ++ticks; }
};

// An object's component without per-frame work, as most of a content scene's are.
class Idle : public engine::Component {};

engine::Task waitLong() { co_await engine::seconds(1e9); }

// The same work without the engine: a virtual call on each of 10,000 heap objects. The
// call is made, as the engine must make it for a component it cannot see into; left to
// itself the compiler would see the one class and turn the loop into inline increments.
struct PlainObject {
    virtual ~PlainObject() = default;
    __attribute__((noinline)) virtual void update() { ++ticks; }
    long ticks = 0;
};

// That inlined loop, printed for comparison only.
struct InlinedObject {
    virtual ~InlinedObject() = default;
    virtual void update() { ++ticks; }
    long ticks = 0;
};

// Each case runs this many times and keeps its fastest: the frames here take microseconds,
// where a moment of other work on the machine shows.
constexpr int kRepetitions = 7;

template <class Object>
void plainLoop(benchmark::State& state, int count) {
    std::vector<std::unique_ptr<Object>> objects;
    for (int i = 0; i < count; ++i) objects.push_back(std::make_unique<Object>());
    for (auto _ : state) {
        for (auto& o : objects) o->update();
        benchmark::ClobberMemory();
    }
}

void BM_PlainLoop(benchmark::State& state) { plainLoop<PlainObject>(state, kObjects); }
BENCHMARK(BM_PlainLoop)->Repetitions(kRepetitions);

void BM_PlainLoopSparse(benchmark::State& state) { plainLoop<PlainObject>(state, kSparseWorkers); }
BENCHMARK(BM_PlainLoopSparse)->Repetitions(kRepetitions);

void BM_InlinedLoop(benchmark::State& state) { plainLoop<InlinedObject>(state, kObjects); }
BENCHMARK(BM_InlinedLoop)->Repetitions(kRepetitions);

// An engine on a scene of `objects` objects, the first `workers` of them with per-frame
// work, and `sleepers` tasks waiting for a long time; the benchmark runs its frames.
void engineFrames(benchmark::State& state, int objects, int workers, int sleepers) {
    std::string dir = bench::makeTempDir();
    {
        auto setup = engine::headlessSetup(dir);
        setup.echoLog = false;
        auto built = engine::buildEngine(std::move(setup));
        engine::Engine& engine = *built;
        engine.scenes().registerScene("Bench", 0, [&](engine::Scene& scene) {
            for (int i = 0; i < objects; ++i) {
                auto& object = scene.createObject("o" + std::to_string(i));
                if (i < workers) object.addComponent<Ticker>();
                else object.addComponent<Idle>();
            }
        });
        engine.scenes().loadScene("Bench");
        engine.step();
        engine.step();
        auto roots = engine.scenes().activeScene().rootObjects();
        for (int i = 0; i < sleepers; ++i) {
            auto* host = roots[static_cast<std::size_t>(i % objects)]->getComponent<engine::Component>();
            host->startTask("Wait", waitLong());
        }
        for (auto _ : state) engine.step();
    }
    std::filesystem::remove_all(dir);
}

void BM_EngineFrame(benchmark::State& state) { engineFrames(state, kObjects, kObjects, kTasks); }
BENCHMARK(BM_EngineFrame)->Repetitions(kRepetitions);

void BM_EngineFrameSparse(benchmark::State& state) { engineFrames(state, kObjects, kSparseWorkers, 0); }
BENCHMARK(BM_EngineFrameSparse)->Repetitions(kRepetitions);

void BM_EngineFrameNoTasks(benchmark::State& state) { engineFrames(state, kObjects, 0, 0); }
BENCHMARK(BM_EngineFrameNoTasks)->Repetitions(kRepetitions);

void BM_EngineFrameSleepingTasks(benchmark::State& state) { engineFrames(state, kObjects, 0, kSleepers); }
BENCHMARK(BM_EngineFrameSleepingTasks)->Repetitions(kRepetitions);

// Unloading a scene of `objects` objects, half of them with per-frame work, with 1,000
// sleeping tasks among them: the time of the frame that unloads it, each run.
void sceneUnload(benchmark::State& state, int objects) {
    std::string dir = bench::makeTempDir();
    {
        auto setup = engine::headlessSetup(dir);
        setup.echoLog = false;
        auto built = engine::buildEngine(std::move(setup));
        engine::Engine& engine = *built;
        engine.scenes().registerScene("Bench", 0, [&](engine::Scene& scene) {
            for (int i = 0; i < objects; ++i) {
                auto& object = scene.createObject("o" + std::to_string(i));
                if (i % 2 == 0) object.addComponent<Ticker>();
                else object.addComponent<Idle>();
            }
        });
        engine.scenes().registerScene("Empty", 1, [](engine::Scene&) {});
        for (auto _ : state) {
            engine.scenes().loadScene("Bench");
            engine.step();
            engine.step();
            auto roots = engine.scenes().activeScene().rootObjects();
            for (int i = 0; i < kTasks; ++i)
                roots[static_cast<std::size_t>(i * (objects / kTasks))]->getComponent<engine::Component>()->startTask("Wait", waitLong());
            engine.scenes().loadScene("Empty");
            auto start = std::chrono::steady_clock::now();
            engine.step();
            state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
    }
    std::filesystem::remove_all(dir);
}

constexpr int kSmallScene = 10000;
constexpr int kLargeScene = 40000;

void BM_SceneUnloadSmall(benchmark::State& state) { sceneUnload(state, kSmallScene); }
BENCHMARK(BM_SceneUnloadSmall)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

void BM_SceneUnloadLarge(benchmark::State& state) { sceneUnload(state, kLargeScene); }
BENCHMARK(BM_SceneUnloadLarge)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

}  // namespace

int main(int argc, char** argv) {
    return bench::runAndPrintRatios(argc, argv, [](const bench::RatioReporter& reporter) {
        reporter.printRatio("BM_EngineFrame", "BM_InlinedLoop",
                   "for comparison: engine frame / a loop whose call the compiler inlined (no goal)");
        reporter.printRatio("BM_EngineFrame", "BM_PlainLoop",
                   "engine frame (" + std::to_string(kObjects) + " components with work, " + std::to_string(kTasks) +
                       " sleeping tasks) / plain loop over " + std::to_string(kObjects) + " objects (goal 3 at most)");
        reporter.printRatio("BM_EngineFrameSparse", "BM_PlainLoopSparse",
                   "engine frame (" + std::to_string(kObjects) + " objects, " + std::to_string(kSparseWorkers) +
                       " with work) / plain loop over " + std::to_string(kSparseWorkers) + " objects (goal 1.5 at most)");
        reporter.printRatio("BM_EngineFrameSleepingTasks", "BM_EngineFrameNoTasks",
                   "engine frame with " + std::to_string(kSleepers) + " sleeping tasks / the same frame with none (goal 1)");
        reporter.printPerItem("BM_SceneUnloadSmall", kSmallScene, "scene unload, 10,000 objects: time per object");
        reporter.printPerItem("BM_SceneUnloadLarge", kLargeScene, "scene unload, 40,000 objects: time per object");
        reporter.printRatio("BM_SceneUnloadLarge", "BM_SceneUnloadSmall", static_cast<double>(kSmallScene) / kLargeScene,
                            "scene unload, time per object: 40,000 objects / 10,000 objects (goal 1)");
    });
}
