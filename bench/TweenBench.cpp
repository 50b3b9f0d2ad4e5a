// 10,000 running tweens advanced for one frame, against a bare loop that evaluates the
// same easing curves over the same values, measured in the same run: one that wraps each
// tween's time round as a looping one does (with a float remainder), and one that does only
// what the manager does (the whole turns cut off). Each case runs several times
// and keeps its fastest; the ratios end the output.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchRatios.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/headless/HeadlessSetup.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenManager.h"

namespace {

constexpr int kTweens = 10000;
constexpr float kFrame = 1.0f / 60;

engine::Ease curveOf(int i) { return static_cast<engine::Ease>(i % (static_cast<int>(engine::Ease::InOutBounce) + 1)); }

void BM_BareLoop(benchmark::State& state) {
    std::vector<float> out(kTweens), elapsed(kTweens, 0);
    for (auto _ : state) {
        for (int i = 0; i < kTweens; ++i) {
            elapsed[static_cast<std::size_t>(i)] += kFrame;
            float t = std::fmod(elapsed[static_cast<std::size_t>(i)], 100.0f) / 100.0f;
            out[static_cast<std::size_t>(i)] = 0 + (10 - 0) * engine::ease(curveOf(i), t);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BareLoop)->Repetitions(bench::kRuns);

// What the manager does for a looping tween: the share of its turn is what is left of its
// time's count of turns once the whole turns are cut off.
void BM_BareLoopAsTheManager(benchmark::State& state) {
    std::vector<float> out(kTweens), elapsed(kTweens, 0);
    for (auto _ : state) {
        for (int i = 0; i < kTweens; ++i) {
            float& e = elapsed[static_cast<std::size_t>(i)];
            e += kFrame;
            float turns = e / 100.0f;
            float along = turns - static_cast<float>(static_cast<long long>(turns));
            out[static_cast<std::size_t>(i)] = 0 + (10 - 0) * engine::ease(curveOf(i), along);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BareLoopAsTheManager)->Repetitions(bench::kRuns);

void BM_TweenManager(benchmark::State& state) {
    std::string dir = bench::makeTempDir();
    {
        auto setup = engine::headlessSetup(dir);
        setup.echoLog = false;
        auto built = engine::buildEngine(std::move(setup));
        engine::GameObject* target = nullptr;
        built->scenes().registerScene("Bench", 0, [&](engine::Scene& scene) { target = &scene.createObject("Target"); });
        built->scenes().loadScene("Bench");
        built->step();
        engine::TweenManager tweens;
        std::vector<float> out(kTweens);
        for (int i = 0; i < kTweens; ++i)
            tweens.value(*target, 0, 10, 100, [&out, i](float v) { out[static_cast<std::size_t>(i)] = v; })
                .setEase(curveOf(i))
                .setLoopRestart();
        for (auto _ : state) {
            tweens.advance(kFrame);
            benchmark::ClobberMemory();
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_TweenManager)->Repetitions(bench::kRuns);

}  // namespace

int main(int argc, char** argv) {
    return bench::runAndPrintRatios(argc, argv, [](const bench::RatioReporter& reporter) {
        reporter.printRatio("BM_TweenManager", "BM_BareLoop",
                            std::to_string(kTweens) + " running tweens, one frame / a bare loop over the same curves (goal 2 at most)");
        reporter.printRatio("BM_TweenManager", "BM_BareLoopAsTheManager",
                            std::to_string(kTweens) +
                                " running tweens, one frame / a bare loop over the same curves that cuts off whole turns as the manager "
                                "does, without a float remainder (goal 2 at most)");
    });
}
