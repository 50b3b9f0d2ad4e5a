#pragma once

#include <vector>

#include "engine/platform/UrlOpener.h"

namespace engine {

// Opens http and https links with the desktop's link handler (xdg-open). The link is passed
// as one argument to the program, never through a shell, and other schemes are refused.
class DesktopUrlOpener : public UrlOpener {
public:
    void open(const std::string& url, Log& log) override;
    static bool isOpenable(const std::string& url);

private:
    // Handlers started and not yet reaped; only these are waited for, never another
    // child of the process.
    std::vector<int> handlers_;
};

}  // namespace engine
