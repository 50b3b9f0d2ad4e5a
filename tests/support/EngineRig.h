#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/headless/HeadlessSetup.h"
#include "engine/headless/RecordingUrlOpener.h"
#include "engine/headless/ScriptedPermissions.h"
#include "engine/headless/SimulatedScreen.h"
#include "engine/platform/UrlOpener.h"

namespace testing_support {

// A folder of its own for one test, removed afterwards.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "nura-test-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A quiet log for parts used without an engine.
struct QuietLog {
    QuietLog() { log.setEcho(false); }
    engine::FrameTime time;
    engine::Trace trace{time};
    engine::Log log{trace};
};

// The real engine with its headless back-ends, a fixed 60-frames-a-second clock and a data
// folder of its own; quiet on stderr.
class EngineRig {
public:
    using Tweak = std::function<void(engine::EngineSetup&)>;

    explicit EngineRig(std::string tracePath = "", const Tweak& tweak = nullptr) {
        auto setup = engine::headlessSetup(dir_.path(), 60.0);
        // NURA_TEST_LOG=1 shows the engine's log while a test runs.
        setup.echoLog = std::getenv("NURA_TEST_LOG") != nullptr;
        setup.tracePath = std::move(tracePath);
        if (tweak) tweak(setup);
        engine_ = engine::buildEngine(std::move(setup));
    }

    engine::Engine& engine() { return *engine_; }
    const std::string& dataDir() const { return dir_.path(); }
    void frames(int count) {
        for (int i = 0; i < count; ++i) engine_->step();
    }
    engine::ScriptedPermissions& permissions() { return static_cast<engine::ScriptedPermissions&>(engine_->permissions().backend()); }
    engine::RecordingUrlOpener& urls() { return static_cast<engine::RecordingUrlOpener&>(*engine_->urlOpener()); }
    engine::SimulatedScreen& screen() { return static_cast<engine::SimulatedScreen&>(engine_->screen()); }
    // Registers a scene and loads it; it is there after the frame.
    void loadScene(const std::string& name, engine::SceneBuilder builder, int buildIndex = 0) {
        engine_->scenes().registerScene(name, buildIndex, std::move(builder));
        engine_->scenes().loadScene(name);
        engine_->step();
    }

private:
    TempDir dir_;
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace testing_support
