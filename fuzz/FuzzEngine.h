#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/AppTypes.h"
#include "engine/core/ComponentTypes.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/headless/HeadlessSetup.h"
#include "engine/runtime/EngineSetup.h"

namespace fuzzing {

// The real engine on its headless back-ends, made once for the whole run (making one per
// input would leave the fuzzer measuring start-ups), with the app's content types and an
// empty scene to make objects in. Quiet: a fuzzer's inputs are mostly refused.
inline engine::Engine& sharedEngine() {
    // The data folder goes with the engine when the run ends.
    struct Shared {
        std::string folder;
        std::unique_ptr<engine::Engine> engine;
        Shared() {
            std::string pattern = (std::filesystem::temp_directory_path() / "nura-fuzz-XXXXXX").string();
            folder = mkdtemp(pattern.data());
            auto setup = engine::headlessSetup(folder, 60.0);
            setup.echoLog = false;
            engine = engine::buildEngine(std::move(setup));
            registerAppTypes(engine->componentTypes());
            engine->scenes().registerScene("fuzz", 0, [](engine::Scene&) {});
            engine->scenes().loadScene("fuzz");
            engine->step();
        }
        ~Shared() {
            engine.reset();
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    };
    static Shared shared;
    return *shared.engine;
}

// Destroys what an input made and lets the frame run, so that every input starts from the
// same empty scene.
inline void clearAfter(engine::Engine& engine, engine::GameObject& root) {
    engine.destroy(root);
    engine.step();
}

}  // namespace fuzzing
