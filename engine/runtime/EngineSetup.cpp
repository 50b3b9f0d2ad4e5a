/*
 * Puts an engine together from its setup: the core first, then storage, then the other services,
 * and last the hooks that drive them each frame. Back-ends are moved out of the setup into the
 * engine, with defaults for a missing network or gallery. The hooks hold references to the
 * installed services, and several ask for another frame while their service is busy. The order of
 * installing matters where one service is handed another, and the order of the input hooks decides
 * who sees a press first.
 */
#include "engine/runtime/EngineSetup.h"

#include "engine/runtime/EngineTypes.h"

#include "engine/core/AssetTypes.h"
#include "engine/core/ComponentTypes.h"
#include "engine/gestures/Gestures.h"
#include "engine/net/WebClient.h"
#include "engine/physics2d/ColliderPresses.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/ui/ScreenCapture.h"
#include "engine/platform/DialogService.h"
#include "engine/platform/FolderGallery.h"
#include "engine/platform/HostActivity.h"
#include "engine/platform/Input.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/PrefsStore.h"
#include "engine/storage/Resources.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiEvents.h"

namespace engine {

namespace {
// Moves the clock, settings, trace path and local time out of the setup, so they are empty
// afterwards. The app id is copied because installStorage() still reads it.
CoreSetup coreOf(EngineSetup& setup) {
    CoreSetup core;
    core.appId = setup.appId;
    core.tracePath = std::move(setup.tracePath);
    core.echoLog = setup.echoLog;
    core.clock = std::move(setup.clock);
    core.settings = std::move(setup.settings);
    core.localTime = std::move(setup.localTime);
    core.randomSeed = setup.randomSeed;
    return core;
}

void installStorage(Engine& engine, const EngineSetup& setup) {
    engine.install(std::make_unique<PlatformKind>(setup.platform));
    auto& folder = engine.install(std::make_unique<DataFolder>(setup.dataDir, setup.platform, setup.appId));
    engine.trace().emit("start", {{"data_dir", folder.dataDir()}, {"persistent_data_path", folder.persistentDataPath()}});
    // The folder has to be there before the preferences database is opened in it; a failure is
    // logged and the start goes on.
    if (!folder.create()) engine.log().error("cannot create the data folder '" + folder.persistentDataPath() + "'");
    auto& prefs = engine.install(std::make_unique<PrefsStore>(folder.dataDir() + "/prefs.db", engine.log()));
    // The store's own commit: whatever changed in a frame is on disk before the next.
    engine.addFrameHook(FramePhase::AfterFrame, [&engine, &prefs] { prefs.saveIfDue(engine.time().time()); });
}
}  // namespace

std::unique_ptr<Engine> buildEngine(EngineSetup setup) {
    // Checked before anything is built, as the screen has no default, unlike the network and the
    // gallery.
    NURA_VERIFY(setup.screen != nullptr);
    auto engine = std::make_unique<Engine>(coreOf(setup));
    // The hooks below capture this reference. The engine lives on the heap, so it stays valid when
    // the returned pointer is moved.
    Engine& e = *engine;
    installStorage(e, setup);
    auto& input = e.install(std::make_unique<Input>());
    auto& dialogs = e.install(std::make_unique<DialogService>(e.trace(), e.log()));
    e.install(std::move(setup.screen));
    // The default is wrapped as a Network pointer so that both sides of the choice have one type.
    e.install(setup.network ? std::move(setup.network) : std::unique_ptr<Network>(std::make_unique<FixedNetwork>()));
    // Has no default: without an opener in the setup, none is installed here.
    if (setup.urlOpener) e.install(std::move(setup.urlOpener));
    auto& audio = e.install(std::make_unique<AudioSystem>(std::move(setup.audio), e.trace()));
    auto& web = e.install(std::make_unique<WebClient>(e.trace(), e.log()));
    e.install(std::make_unique<Resources>(e.log()));
    auto& componentTypes = e.install(std::make_unique<ComponentTypes>());
    auto& assetTypes = e.install(std::make_unique<AssetTypes>());
    registerEngineTypes(componentTypes, assetTypes);
    auto& ui = e.install(std::make_unique<UiEvents>());
    e.install(std::make_unique<ScreenCapture>());
    auto& permissions = e.install(std::make_unique<Permissions>(e, std::move(setup.permissions)));
    auto& tweens = e.install(std::make_unique<TweenManager>());
    e.install(std::make_unique<Physics2D>());
    auto& colliderPresses = e.install(std::make_unique<ColliderPresses>());
    auto& gestures = e.install(std::make_unique<Gestures>());
    // Takes a pointer to the permissions, so they are installed before it.
    e.install(std::make_unique<HostActivity>(e.trace(), &permissions));
    if (setup.gallery) e.install(std::move(setup.gallery));
    else e.install<Gallery>(std::make_unique<FolderGallery>(e.dataFolder().dataDir() + "/gallery", e.trace()));
    e.addFrameHook(FramePhase::Tweens, [&e, &tweens] {
        e.runGuarded("a tween", [&] { tweens.advance(e.time().deltaTime()); });
        // Asked after the step, so tweens that have just ended do not call for another frame.
        if (tweens.anyRunning()) e.requestFrame();
    });

    // The input phase, in this order: answers that arrived, the network, the devices, a
    // modal dialog's claim on them, sound, presses of the interface, of colliders, gestures.
    e.addFrameHook(FramePhase::Input, [&e, &permissions] {
        e.runGuarded("a permission answer", [&permissions] { permissions.deliverAnswers(); });
    });
    // Each asks for the next frame while it has something going on.
    e.addFrameHook(FramePhase::Input, [&e, &web] {
        web.poll();
        if (web.pendingCount() > 0) e.requestFrame();
    });
    e.addFrameHook(FramePhase::Input, [&e, &input] {
        input.beginFrame(e.time().deltaTime());
        if (!input.idle()) e.requestFrame();
    });
    // Must stay after input.beginFrame() and before the press and gesture hooks, or these would
    // act on input the dialog should take.
    e.addFrameHook(FramePhase::Input, [&e, &dialogs] { dialogs.takeInput(e); });
    e.addFrameHook(FramePhase::Input, [&e, &audio] {
        audio.advance(e.time().deltaTime());
        if (audio.needsFrames()) e.requestFrame();
    });
    e.addFrameHook(FramePhase::Input, [&e, &ui] { e.runGuarded("a press", [&e, &ui] { ui.process(e); }); });
    e.addFrameHook(FramePhase::Input, [&e, &colliderPresses] {
        e.runGuarded("a collider press", [&e, &colliderPresses] { colliderPresses.process(e); });
    });
    // Comes last, after the interface and the colliders have processed the same frame's input.
    e.addFrameHook(FramePhase::Input, [&e, &gestures] { e.runGuarded("a gesture", [&e, &gestures] { gestures.process(e); }); });
    return engine;
}

}  // namespace engine
