#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/scenes/AppScenes.h"
#include "engine/net/Network.h"
#include "engine/platform/Permissions.h"
#include "engine/platform/PlatformKind.h"

// The app's command line.
struct AppOptions {
    bool help = false;
    bool version = false;
    bool headless = false;
    // The screen keeps the shape of its size whatever orientation a screen asks for, as a
    // desktop window does (a window always does).
    bool keepShape = false;
    std::string dataDir;  // empty: the user's data folder
    engine::PlatformKind platform = engine::PlatformKind::Android;
    engine::Reachability network = engine::Reachability::LocalNetwork;
    // What the user does with permission questions.
    enum class PermissionMode { Granted, Denied, ForeverDenied, Ask };
    PermissionMode permissions = PermissionMode::Granted;
    // Whether the user grants what was asked for when the app's settings page is opened.
    bool settingsPageGrants = false;
    // The web service's address: --service, else $NURA_SERVICE, else empty for the default.
    std::string service;
    std::string script;
    // What the camera shows; empty: the first webcam, else none.
    std::string camera;
    // Content to open at once in the container scene, from a downloaded book, instead of the shelf.
    std::string openContent;
    int book = 1;
    // Which player the video screen plays a page's video on.
    VideoScreenKind videoScreen = VideoScreenKind::Texture;
    std::string trace;
    double fps = 60;
    long long maxFrames = -1;  // -1: no limit
    int width = 720;
    int height = 1280;

    // Reads the arguments after the program name; on a bad one, returns nullopt and says why.
    // `environmentService` is the value of NURA_SERVICE, if any.
    [[nodiscard]] static std::optional<AppOptions> parse(const std::vector<std::string>& args, std::string& error,
                                                         const char* environmentService = nullptr);
    static const char* usage();
};
