#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/Network.h"
#include "engine/Permissions.h"
#include "engine/PlatformKind.h"

// The app's command line.
struct AppOptions {
    bool help = false;
    bool headless = false;
    std::string dataDir;  // empty: the user's data folder
    engine::PlatformKind platform = engine::PlatformKind::Android;
    engine::Reachability network = engine::Reachability::LocalNetwork;
    // What the user answers when asked for a permission; nullopt: everything is granted.
    std::optional<engine::PermissionAnswer> permissionAnswer;
    std::string script;
    std::string trace;
    double fps = 60;
    long long maxFrames = -1;  // -1: no limit
    int width = 720;
    int height = 1280;

    // Reads the arguments after the program name; on a bad one, returns nullopt and says why.
    static std::optional<AppOptions> parse(const std::vector<std::string>& args, std::string& error);
    static const char* usage();
};
