/*
 * Runs two tasks side by side: one loads Demo with the switch-over held back, the other logs the
 * elapsed seconds without end. The object is kept across loads.
 */
#include "app/standin/StandInLoader.h"

#include <cmath>
#include <string>

#include "engine/Engine.h"

void StandInLoader::awake() { engine().scenes().keepAcrossLoads(gameObject()); }

void StandInLoader::start() {
    startTask("LoadDemo", loadDemo());
    startTask("Uptime", reportUptime());
}

engine::Task StandInLoader::loadDemo() {
    auto load = engine().scenes().loadSceneAsync("Demo");
    if (!load) co_return;
    load->setAllowSwitchOver(false);
    // The wait ends at kHeldProgress; only then is the switch-over allowed. A progress of 0.456
    // logs as 46%.
    while (load->progress() < engine::SceneLoad::kHeldProgress) {
        engine().log().info("loading Demo: " + std::to_string(std::lround(load->progress() * 100)) + "%");
        co_await engine::nextFrame();
    }
    load->setAllowSwitchOver(true);
}

engine::Task StandInLoader::reportUptime() {
    for (int seconds = 5;; seconds += 5) {
        co_await engine::seconds(5);
        engine().log().info("running for " + std::to_string(seconds) + " s");
    }
}
