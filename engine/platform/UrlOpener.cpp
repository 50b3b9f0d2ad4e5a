/*
 * Records the link in the trace and the log first, so both entries come before anything the opener
 * logs.
 */
#include "engine/platform/UrlOpener.h"

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"

namespace engine {

void openUrl(Engine& engine, const std::string& url) {
    engine.trace().emit("open_url", {{"url", url}});
    engine.log().info("open url " + url);
    if (UrlOpener* opener = engine.urlOpener()) opener->open(url, engine.log());
}

}  // namespace engine
