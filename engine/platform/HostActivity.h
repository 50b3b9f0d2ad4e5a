#pragma once

#include <string>
#include <vector>

#include "engine/core/Forward.h"

namespace engine {

class Permissions;

// Calls into the device's system through the app's host activity. This desktop build has
// no such system: each broadcast is kept and written to the trace, the media scanner's as
// {"event":"media_scan","path":...} with the path of its "file://" address. Each activity
// asked for is kept and traced as {"event":"activity",...} with its whole intent and
// whether it started; the only one there is, the app's page of the system settings
// ("package:" + the app's id), is the permission service's settings page.
class HostActivity {
public:
    static constexpr const char* kMediaScannerScanFile = "android.intent.action.MEDIA_SCANNER_SCAN_FILE";
    static constexpr const char* kApplicationDetailsSettings = "android.settings.APPLICATION_DETAILS_SETTINGS";
    static constexpr const char* kCategoryDefault = "android.intent.category.DEFAULT";
    // Starts the activity in a task of its own.
    static constexpr int kFlagActivityNewTask = 268435456;
    static constexpr const char* kPackageScheme = "package:";

    struct Broadcast {
        std::string action;
        std::string dataUri;
    };
    struct Intent {
        std::string action;
        std::string dataUri;
        std::vector<std::string> categories;
        int flags = 0;
    };

    explicit HostActivity(Trace& trace, Permissions* permissions = nullptr) : trace_(trace), permissions_(permissions) {}
    virtual ~HostActivity() = default;

    virtual void sendBroadcast(const std::string& action, const std::string& dataUri);
    const std::vector<Broadcast>& broadcasts() const { return broadcasts_; }
    // False when no activity answers the intent.
    [[nodiscard]] virtual bool startActivity(const Intent& intent);
    const std::vector<Intent>& activities() const { return activities_; }

private:
    bool openSettingsPage(const Intent& intent);

    Trace& trace_;
    Permissions* permissions_;
    std::vector<Broadcast> broadcasts_;
    std::vector<Intent> activities_;
};

}  // namespace engine
