#pragma once

#include <string>

#include "engine/core/Forward.h"

namespace engine {

// Hands a link to the system's link handler (a browser, the store); what goes wrong is
// said in the log.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual void open(const std::string& url, Log& log) = 0;
};

// Opens a link through the engine's opener, when it has one; traced and logged either way.
void openUrl(Engine& engine, const std::string& url);

}  // namespace engine
