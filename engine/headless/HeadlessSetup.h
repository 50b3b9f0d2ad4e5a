#pragma once

#include <string>

#include "engine/runtime/EngineSetup.h"

namespace engine {

// An engine set-up without a display or a sound card: a fixed-step clock, a simulated
// 720 x 1280 portrait screen, a local network, permissions that grant what is asked, links
// that are only recorded, and silent audio. Tests and headless runs start from it.
EngineSetup headlessSetup(std::string dataDir, double framesPerSecond = 60.0);

}  // namespace engine
