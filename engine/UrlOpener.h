#pragma once

#include <string>

namespace engine {

// Hands a link to the system's link handler (a browser, the store).
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual void open(const std::string& url) = 0;
};

}  // namespace engine
