#include "engine/desktop/DesktopPaths.h"

#include <cstdlib>

namespace engine {

std::string defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/nura";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/nura";
    return ".nura";
}

}  // namespace engine
