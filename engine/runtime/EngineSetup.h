#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/net/Network.h"
#include "engine/platform/Permissions.h"
#include "engine/platform/Gallery.h"
#include "engine/platform/PlatformKind.h"
#include "engine/platform/Screen.h"
#include "engine/platform/UrlOpener.h"

namespace engine {

// Everything an engine is made of that differs between the app and its tests: the clock,
// the platform back-ends, and where data and the trace go.
struct EngineSetup {
    PlatformKind platform = PlatformKind::Android;
    std::string dataDir;
    std::string appId = "kr.nura.science";
    std::string tracePath;
    bool echoLog = true;
    std::unique_ptr<Clock> clock;
    std::unique_ptr<Screen> screen;
    std::unique_ptr<Network> network;
    std::unique_ptr<PermissionBackend> permissions;
    // Values the app reads by name (the web service's address, for one).
    std::map<std::string, std::string> settings;
    // Where local date and time come from; the system's clock when empty.
    std::function<LocalTime()> localTime;
    std::unique_ptr<UrlOpener> urlOpener;
    // The photo gallery; a folder gallery in the data folder ("gallery") when empty.
    std::unique_ptr<Gallery> gallery;
    std::unique_ptr<AudioBackend> audio;
    std::uint32_t randomSeed = 5489u;
};

// Builds an engine: its core, then every service in the order the frame uses them, with
// their frame hooks. The setup must have a screen.
std::unique_ptr<Engine> buildEngine(EngineSetup setup);

}  // namespace engine
