#include "engine/platform/HostActivity.h"

#include <nlohmann/json.hpp>

#include "engine/core/Trace.h"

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

}  // namespace engine
