/*
 * Builds an EngineSetup whose clock, screen, network, permissions, link opener and audio need no
 * real device; each call makes new objects, so two engines set up here share none of them.
 */
#include "engine/headless/HeadlessSetup.h"
#include "engine/net/Network.h"

#include "engine/headless/RecordingUrlOpener.h"
#include "engine/headless/ScriptedPermissions.h"
#include "engine/headless/SilentAudio.h"
#include "engine/headless/SimulatedScreen.h"

namespace engine {

EngineSetup headlessSetup(std::string dataDir, double framesPerSecond) {
    EngineSetup setup;
    setup.dataDir = std::move(dataDir);
    // The clock takes seconds per step, so 60 frames per second become 1/60 s.
    setup.clock = std::make_unique<FixedStepClock>(1.0 / framesPerSecond);
    setup.screen = std::make_unique<SimulatedScreen>(720, 1280);
    setup.network = std::make_unique<FixedNetwork>(Reachability::LocalNetwork);
    setup.permissions = std::make_unique<ScriptedPermissions>();
    setup.urlOpener = std::make_unique<RecordingUrlOpener>();
    setup.audio = std::make_unique<SilentAudio>();
    return setup;
}

}  // namespace engine
