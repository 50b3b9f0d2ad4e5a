#pragma once

#include <string>

namespace engine {

// The user's data folder for the app: $XDG_DATA_HOME/nura, else ~/.local/share/nura.
std::string defaultDataDir();

}  // namespace engine
