#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/scenes/AppScenes.h"
#include "engine/Engine.h"
#include "engine/FramePacer.h"
#include "engine/desktop/AskingPermissions.h"
#include "engine/desktop/DesktopPaths.h"
#include "engine/desktop/DesktopUrlOpener.h"
#include "engine/headless/HeadlessSetup.h"
#include "engine/headless/ScriptRunner.h"
#include "engine/headless/ScriptedPermissions.h"
#include "engine/headless/SimulatedScreen.h"
#include "engine/sdl/SdlAudio.h"

namespace {

std::unique_ptr<engine::PermissionBackend> makePermissions(const AppOptions& options) {
    using Mode = AppOptions::PermissionMode;
    std::unique_ptr<engine::ScriptedPermissions> permissions;
    if (options.permissions == Mode::Ask) permissions = std::make_unique<engine::AskingPermissions>();
    else permissions = std::make_unique<engine::ScriptedPermissions>();
    switch (options.permissions) {
        case Mode::Granted: permissions->grantAll(); break;
        case Mode::Denied: permissions->setDefaultAnswer(engine::PermissionAnswer::Denied); break;
        case Mode::ForeverDenied: permissions->setDefaultAnswer(engine::PermissionAnswer::DeniedForGood); break;
        case Mode::Ask: break;
    }
    permissions->setSettingsGrant(options.settingsPageGrants);
    return permissions;
}

engine::EngineSetup makeSetup(const AppOptions& options) {
    std::string dataDir = options.dataDir.empty() ? engine::defaultDataDir() : options.dataDir;
    engine::EngineSetup setup = engine::headlessSetup(dataDir, options.fps);
    setup.platform = options.platform;
    setup.screen = std::make_unique<engine::SimulatedScreen>(options.width, options.height);
    setup.network = std::make_unique<engine::FixedNetwork>(options.network);
    setup.permissions = makePermissions(options);
    // A person at the desktop gets links in their browser; headless runs only record them.
    if (!options.headless) setup.urlOpener = std::make_unique<engine::DesktopUrlOpener>();
    setup.tracePath = options.trace;
    if (!options.service.empty()) setup.settings["service"] = options.service;
    return setup;
}

int run(const AppOptions& options) {
    engine::ScriptRunner script;
    std::string error;
    if (!options.script.empty() && !script.loadFile(options.script, error)) {
        std::cerr << "nura: " << error << '\n';
        return 2;
    }

    engine::Engine engine(makeSetup(options));
    if (!options.headless) engine.log().warning("no window back-end yet: running headless");
    // Sound goes to the sound card unless the run is headless; without one it stays silent.
    if (!options.headless)
        if (auto sound = engine::SdlAudio::open(engine.log())) engine.audio().setBackend(std::move(sound));
    engine.resources().loadClips(std::string(NURA_ASSETS_DIR) + "/clips");
    registerAppScenes(engine.scenes());
    engine.scenes().loadScene(0);

    engine::FramePacer pacer(options.fps);
    for (long long frames = 0; !engine.quitRequested(); ++frames) {
        if (options.maxFrames >= 0 && frames >= options.maxFrames) {
            engine.log().info("stopped after " + std::to_string(frames) + " frames");
            break;
        }
        if (!options.script.empty()) {
            script.tick(engine);
            if (script.failed()) {
                std::cerr << "nura: " << script.failure() << '\n';
                return 1;
            }
            if (script.finished() && !engine.quitRequested()) {
                engine.log().info("script finished");
                break;
            }
        }
        engine.step();
        pacer.waitForNextFrame();
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    auto options = AppOptions::parse(std::vector<std::string>(argv + 1, argv + argc), error, std::getenv("NURA_SERVICE"));
    if (!options) {
        std::cerr << "nura: " << error << "\n" << AppOptions::usage();
        return 2;
    }
    if (options->help) {
        std::cout << AppOptions::usage();
        return 0;
    }
    return run(*options);
}
