// 10,000 running tweens advanced for one frame, against a bare loop that evaluates the
// same easing curves over the same values, measured in the same run. The ratio ends the
// output.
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
BENCHMARK(BM_BareLoop);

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
BENCHMARK(BM_TweenManager);

}  // namespace

int main(int argc, char** argv) {
    return bench::runAndPrintRatios(argc, argv, [](const bench::RatioReporter& reporter) {
        reporter.printRatio("BM_TweenManager", "BM_BareLoop",
                            std::to_string(kTweens) + " running tweens, one frame / a bare loop over the same curves (goal 2 at most)");
    });
}
