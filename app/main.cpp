#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/core/ResourceFolder.h"
#include "app/core/AppVersion.h"
#include "app/AppTypes.h"
#include "engine/core/ComponentTypes.h"
#include "app/scenes/AppScenes.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/FramePacer.h"
#include "app/core/DataManager.h"
#include "engine/desktop/AskingPermissions.h"
#include "engine/desktop/DesktopPaths.h"
#include "engine/desktop/DesktopUrlOpener.h"
#include "engine/headless/HeadlessSetup.h"
#include "engine/headless/ScriptRunner.h"
#include "engine/headless/ScriptedPermissions.h"
#include "engine/headless/SimulatedScreen.h"
#include "engine/net/Network.h"
#include "engine/net/WebClient.h"
#include "engine/platform/Permissions.h"
#include "engine/sdl/SdlAudio.h"
#include "engine/sdl/SdlDisplay.h"
#include "engine/storage/Resources.h"
#include "vision/VideoCaptureAPI.h"

namespace {

std::unique_ptr<engine::PermissionBackend> makePermissions(const AppOptions& options) {
    using Mode = AppOptions::PermissionMode;
    std::unique_ptr<engine::ScriptedPermissions> permissions;
    if (options.permissions == Mode::Ask) permissions = std::make_unique<engine::AskingPermissions>(DataManager::APP_NAME);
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
    // In a window the camera screen draws on while a frame is matched; a headless run
    // waits for each frame's findings, so that it repeats frame for frame.
    if (!options.headless) setup.settings["tracking"] = "while_drawing";
    setup.tracePath = options.trace;
    if (!options.service.empty()) setup.settings["service"] = options.service;
    if (!options.openContent.empty()) {
        setup.settings["open_content"] = options.openContent;
        setup.settings["open_book"] = std::to_string(options.book);
    }
    // Effects start after random delays that differ from run to run, as on a device.
    setup.randomSeed = std::random_device{}();
    return setup;
}

// "camera PICTURE": the picture goes before the camera.
class ShowToCamera : public engine::ScriptRunner::Action {
public:
    explicit ShowToCamera(std::string path) : path_(std::move(path)) {}
    engine::ScriptRunner::Outcome step(engine::Engine& engine) override {
        using Status = engine::ScriptRunner::Status;
        std::string why;
        if (!vision::VideoCaptureAPI::instance()->showPicture(path_, why)) return {Status::Failed, why};
        engine.trace().emit("camera_picture", {{"path", path_}});
        return {Status::Done, {}};
    }

private:
    std::string path_;
};

// "screenshot FILE": a picture of the next frame as drawn, as a PNG file.
class Screenshot : public engine::ScriptRunner::Action {
public:
    Screenshot(engine::SdlDisplay& display, std::string path) : display_(display), path_(std::move(path)) {}
    engine::ScriptRunner::Outcome step(engine::Engine&) override {
        using Status = engine::ScriptRunner::Status;
        if (!asked_) {
            display_.requestScreenshot(path_);
            asked_ = true;
            return {Status::Waiting, {}};
        }
        auto result = display_.screenshotResult();
        if (!result) return {Status::Waiting, {}};
        if (!*result) return {Status::Failed, "screenshot " + path_ + ": the picture could not be written"};
        return {Status::Done, {}};
    }

private:
    engine::SdlDisplay& display_;
    std::string path_;
    bool asked_ = false;
};

// The resources' folder, said in the log; empty (with what each candidate lacks said on
// stderr) when none is whole.
std::string resourceFolder() {
    std::error_code ignored;
    std::string executable = std::filesystem::read_symlink("/proc/self/exe", ignored).string();
    std::string report;
    std::string folder = ResourceFolder::find(ResourceFolder::candidates(executable, NURA_INSTALLED_RESOURCES), report);
    if (folder.empty()) std::cerr << "nura: no whole resource folder; looked in:\n" << report;
    return folder;
}

// A window's app sleeps while nothing moves: after a frame that drew nothing, with no frame
// due, the loop waits for the window's next event or the next sleeping task, at most this
// long (what no task or event says, such as a retried save, waits no longer than that).
constexpr double kLongestRest = 0.5;

// True when the loop rested instead of waiting for the next frame at the usual pace.
bool rest(engine::Engine& engine, engine::SdlDisplay& display) {
    if (display.drewLastFrame()) return false;
    double due = std::min(engine.secondsUntilDue(), kLongestRest);
    if (due <= 0) return false;
    engine.rested(display.waitForEvent(due));
    return true;
}

int run(const AppOptions& options) {
    std::string resources = resourceFolder();
    if (resources.empty()) return 1;
    if (options.dataDir.empty() && engine::defaultDataDir().empty()) {
        std::cerr << "nura: no data folder: XDG_DATA_HOME and HOME name none and the user has no home folder; give --data-dir\n";
        return 2;
    }
    engine::EngineSetup setup = makeSetup(options);
    auto* screen = static_cast<engine::SimulatedScreen*>(setup.screen.get());
    if (options.keepShape) screen->keepShape();
    auto built = engine::buildEngine(std::move(setup));
    engine::Engine& engine = *built;
    engine.log().info("resources: " + resources);
    std::string sprites = resources + "/sprites";

    // A window when asked for and a display is there; otherwise the same drawing in memory.
    std::unique_ptr<engine::SdlDisplay> display;
    if (!options.headless) display = engine::SdlDisplay::openWindow(options.width, options.height, engine.log(), sprites);
    bool headless = !display;
    if (headless && !options.headless) engine.log().warning("no display: running headless");
    if (!display) display = engine::SdlDisplay::openOffscreen(options.width, options.height, engine.log(), sprites);
    if (!display) return 1;
    // A person watches a window: what moves keeps its pace in real time, however long a frame
    // takes. A headless run steps the fixed clock, so that it plays the same every time.
    if (!headless) engine.useClock(std::make_unique<engine::RealClock>());
    engine.addFrameHook(engine::FramePhase::Drawing, [&] { display->draw(engine); });

    engine::ScriptRunner script;
    script.addAction("screenshot", [&](const std::vector<std::string>& words, std::string& why)
                                       -> std::unique_ptr<engine::ScriptRunner::Action> {
        if (words.size() != 1) {
            why = "expected 'screenshot FILE'";
            return nullptr;
        }
        return std::make_unique<Screenshot>(*display, words[0]);
    });
    script.addAction("camera", [](const std::vector<std::string>& words, std::string& why) -> std::unique_ptr<engine::ScriptRunner::Action> {
        if (words.size() != 1) {
            why = "expected 'camera PICTURE'";
            return nullptr;
        }
        return std::make_unique<ShowToCamera>(words[0]);
    });
    std::string error;
    if (!vision::VideoCaptureAPI::instance()->choose(options.camera, error)) {
        std::cerr << "nura: --camera: " << error << '\n';
        return 2;
    }
    if (!options.script.empty() && !script.loadFile(options.script, error)) {
        std::cerr << "nura: " << error << '\n';
        return 2;
    }

    // Sound goes to the sound card unless the run is headless; without one it stays silent.
    if (!headless)
        if (auto sound = engine::SdlAudio::open(engine.log())) engine.audio().setBackend(std::move(sound));
    engine.resources().loadClips(resources + "/clips");
    engine.resources().setPictureFolder(sprites);
    engine.resources().loadTexts(resources + "/tracking", ".bytes");
    registerTrackingSetups(engine.resources());
    registerAppTypes(engine.componentTypes());
    registerAppScenes(engine.scenes(), options.videoScreen);
    engine.scenes().loadScene(0);

    engine::FramePacer pacer(options.fps);
    for (long long frames = 0; !engine.quitRequested(); ++frames) {
        if (options.maxFrames >= 0 && frames >= options.maxFrames) {
            engine.log().info("stopped after " + std::to_string(frames) + " frames");
            break;
        }
        if (!options.script.empty()) {
            script.tick(engine);
            // The runner has logged its failure, and the log is on stderr.
            if (script.failed()) return 1;
            // A headless run ends with its script; a window stays open for the person.
            if (script.finished() && headless && !engine.quitRequested()) {
                engine.log().info("script finished");
                break;
            }
        }
        display->pollEvents(engine, *screen);
        engine.step();
        display->present();
        bool scripted = !options.script.empty() && !script.finished();
        if (!headless && !scripted && rest(engine, *display)) {
            pacer.restart();
            continue;
        }
        // A download goes on while the loop waits for the next frame.
        engine.web().transferUntil(pacer.nextFrame());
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
    if (options->version) {
        std::cout << "nura " << AppVersion::kName << " (version code " << AppVersion::kCode << ")\n";
        return 0;
    }
    return run(*options);
}
