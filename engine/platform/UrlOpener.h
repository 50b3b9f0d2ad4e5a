#pragma once

#include <string>

#include "engine/core/Forward.h"

namespace engine {

// Hands a link to the system's link handler (a browser, the store).
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual void open(const std::string& url) = 0;
};

// Opens a link through the engine's opener, when it has one; traced and logged either way.
void openUrl(Engine& engine, const std::string& url);

}  // namespace engine
