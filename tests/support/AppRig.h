#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <source_location>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AppTypes.h"
#include "app/core/AppVersion.h"
#include "app/core/DataManager.h"
#include "engine/core/ComponentTypes.h"
#include "app/core/WWWHelper.h"
#include "app/scenes/AppScenes.h"
#include "engine/headless/ScriptRunner.h"
#include "engine/net/Network.h"
#include "engine/platform/PlatformKind.h"
#include "engine/storage/Resources.h"
#include "tests/support/BareShelfScene.h"
#include "tests/support/EngineRig.h"
#include "tests/support/FakeService.h"

namespace testing_support {

// A set-up tweak: the device has no network.
inline void offline(engine::EngineSetup& setup) {
    setup.network = std::make_unique<engine::FixedNetwork>(engine::Reachability::NotReachable);
}

// A set-up tweak: a network whose reachability the test changes through `control`.
inline EngineRig::Tweak controllableNetwork(engine::FixedNetwork*& control) {
    return [&control](engine::EngineSetup& setup) {
        auto network = std::make_unique<engine::FixedNetwork>();
        control = network.get();
        setup.network = std::move(network);
    };
}

// Which shelf screen an app rig's "qel_Main" is: the app's own, or a bare one for tests of
// one shelf part with doubles beside it.
enum class ShelfScreen { Bare, Real };

// The real app's scenes on the real engine with the test back-ends, talking to a service.
class AppRig {
public:
    explicit AppRig(const std::string& service, const EngineRig::Tweak& tweak = nullptr, ShelfScreen shelf = ShelfScreen::Bare)
        : rig_(traceDir_.path() + "/trace.jsonl", [&](engine::EngineSetup& setup) {
              setup.settings["service"] = service;
              // As the app runs by default: every permission already granted.
              auto granted = std::make_unique<engine::ScriptedPermissions>();
              granted->grantAll();
              setup.permissions = std::move(granted);
              if (tweak) tweak(setup);
          }) {
        DataManager::ResetStatics();
        WWWHelper::current.reset();
        WWWHelper::container.reset();
        rig_.engine().resources().loadClips(std::string(NURA_ASSETS_DIR) + "/clips");
        registerAppScenes(rig_.engine().scenes());
        rig_.engine().resources().loadTexts(std::string(NURA_ASSETS_DIR) + "/tracking", ".bytes");
        registerTrackingSetups(rig_.engine().resources());
        registerAppTypes(rig_.engine().componentTypes());
        rig_.engine().resources().setPictureFolder(std::string(NURA_ASSETS_DIR) + "/sprites");
        if (shelf == ShelfScreen::Bare) rig_.engine().scenes().registerScene("qel_Main", 2, buildBareShelfScene);
    }
    ~AppRig() { DataManager::ResetStatics(); }

    engine::Engine& engine() { return rig_.engine(); }
    EngineRig& rig() { return rig_; }
    void frames(int count) { rig_.frames(count); }
    void start() { rig_.engine().scenes().loadScene(0); }
    // Steps frames (giving the network real time) until the condition holds. A wait that
    // runs out fails the test there, at the caller's line, saying what it waited for; the
    // result says the same to a caller that stops on it.
    template <class Condition>
    bool runUntil(Condition done, int maxFrames = 3000, const std::string& what = "its condition",
                  std::source_location caller = std::source_location::current()) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            rig_.frames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        if (done()) return true;
        ADD_FAILURE_AT(caller.file_name(), static_cast<int>(caller.line()))
            << "waited " << maxFrames << " frames for " << what << " in vain; the active scene is '" << engine().scenes().activeSceneName()
            << "'";
        return false;
    }
    bool runUntilScene(const std::string& name, int maxFrames = 3000, std::source_location caller = std::source_location::current()) {
        return runUntil([&] { return engine().scenes().activeSceneName() == name; }, maxFrames, "the scene " + name, caller);
    }
    std::vector<nlohmann::json> trace() const {
        std::vector<nlohmann::json> events;
        std::ifstream in(traceDir_.path() + "/trace.jsonl");
        std::string line;
        while (std::getline(in, line)) events.push_back(nlohmann::json::parse(line));
        return events;
    }
    std::vector<nlohmann::json> traced(const std::string& event) const {
        std::vector<nlohmann::json> found;
        for (auto& e : trace())
            if (e["event"] == event) found.push_back(e);
        return found;
    }
    DataManager& manager() { return *DataManager::current; }
    static constexpr int kMostScriptFrames = 20000;
    // Plays script lines (taps, keys, dialog presses) to their end; false when one failed,
    // which fails the test at the caller's line with the script's own message.
    bool play(const std::string& lines, std::source_location caller = std::source_location::current()) {
        engine::ScriptRunner script;
        std::string error;
        if (!script.parse(lines, error)) {
            ADD_FAILURE_AT(caller.file_name(), static_cast<int>(caller.line())) << error;
            return false;
        }
        // Every frame gives the network a millisecond of real time, as a device's frame would.
        for (int i = 0; i < kMostScriptFrames && !script.finished() && !script.failed(); ++i) {
            script.tick(rig_.engine());
            rig_.frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (script.finished() && !script.failed()) return true;
        ADD_FAILURE_AT(caller.file_name(), static_cast<int>(caller.line()))
            << (script.failed() ? script.failure() : "the script did not end within its frames");
        return false;
    }
    // The usual move: through the loading scene to the scene, under the cover overlay.
    void goTo(const std::string& scene) {
        manager().nextSceneName = scene;
        manager().GoToLoad("qel_Loading");
        runUntilScene(scene);
    }

private:
    TempDir traceDir_;
    EngineRig rig_;
};

// The app started offline and come to the shelf.
struct ShelfApp {
    explicit ShelfApp(engine::PlatformKind platform = engine::PlatformKind::Android)
        : app(service.address(), [platform](engine::EngineSetup& setup) {
              offline(setup);
              setup.platform = platform;
          }) {
        app.start();
        app.runUntilScene("qel_Main");
    }
    FakeService service;
    AppRig app;
};

}  // namespace testing_support
