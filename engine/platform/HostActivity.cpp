/*
 * Records broadcasts and activity requests and writes them to the trace. Just one kind of intent
 * is acted on, by handing it to the permission service.
 */
#include "engine/platform/HostActivity.h"

#include <nlohmann/json.hpp>

#include "engine/core/Trace.h"
#include "engine/platform/Permissions.h"

namespace engine {

void HostActivity::sendBroadcast(const std::string& action, const std::string& dataUri) {
    broadcasts_.push_back({action, dataUri});
    constexpr std::string_view kFileScheme = "file://";
    if (action == kMediaScannerScanFile && dataUri.rfind(kFileScheme, 0) == 0) {
        trace_.emit("media_scan", {{"path", dataUri.substr(kFileScheme.size())}});
        return;
    }
    trace_.emit("broadcast", {{"action", action}, {"data", dataUri}});
}

bool HostActivity::startActivity(const Intent& intent) {
    // Kept before the attempt, so refused intents are listed too.
    activities_.push_back(intent);
    bool started = openSettingsPage(intent);
    trace_.emit("activity", {{"action", intent.action},
                             {"data", intent.dataUri},
                             {"categories", intent.categories},
                             {"flags", intent.flags},
                             {"started", started}});
    return started;
}

bool HostActivity::openSettingsPage(const Intent& intent) {
    const std::string_view scheme = kPackageScheme;
    // Without a permission service nothing can start. "package:com.example.app" passes on
    // "com.example.app", and the service's answer decides the result.
    if (!permissions_ || intent.action != kApplicationDetailsSettings || intent.dataUri.rfind(scheme, 0) != 0) return false;
    return permissions_->openAppSettings(intent.dataUri.substr(scheme.size()));
}

}  // namespace engine
