#pragma once

#include <string>

namespace engine {

// The user's data folder for the app: $XDG_DATA_HOME/nura, else $HOME/.local/share/nura,
// else the same under the home folder the user database gives. A relative XDG_DATA_HOME or
// HOME is passed over (it would name a folder that moves with the current folder); empty
// when no home folder is known at all.
std::string defaultDataDir();

}  // namespace engine
