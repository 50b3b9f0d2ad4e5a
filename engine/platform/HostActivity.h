#pragma once

#include <string>
#include <vector>

#include "engine/core/Forward.h"

namespace engine {

// Calls into the device's system through the app's host activity. This desktop build has
// no such system: each broadcast is kept and written to the trace, the media scanner's as
// {"event":"media_scan","path":...} with the path of its "file://" address.
class HostActivity {
public:
    static constexpr const char* kMediaScannerScanFile = "android.intent.action.MEDIA_SCANNER_SCAN_FILE";

    struct Broadcast {
        std::string action;
        std::string dataUri;
    };

    explicit HostActivity(Trace& trace) : trace_(trace) {}
    virtual ~HostActivity() = default;

    virtual void sendBroadcast(const std::string& action, const std::string& dataUri);
    const std::vector<Broadcast>& broadcasts() const { return broadcasts_; }

private:
    Trace& trace_;
    std::vector<Broadcast> broadcasts_;
};

}  // namespace engine
