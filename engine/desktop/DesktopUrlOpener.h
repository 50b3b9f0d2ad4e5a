#pragma once

#include "engine/platform/UrlOpener.h"

namespace engine {

// Opens http and https links with the desktop's link handler (xdg-open). The link is passed
// as one argument to the program, never through a shell, and other schemes are refused.
class DesktopUrlOpener : public UrlOpener {
public:
    void open(const std::string& url) override;
    static bool isOpenable(const std::string& url);
};

}  // namespace engine
