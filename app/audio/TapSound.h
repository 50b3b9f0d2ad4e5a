#pragma once

#include <string>

#include "engine/core/Forward.h"

// The answer of a tap that has no sound of its own: one of the app's built-in clips, played
// once through the screen's sound registry, so that every tap is heard.
namespace TapSound {

constexpr const char* kClick = "BtnSnd";

// Plays the clip; a clip that is not there is logged and nothing plays.
void play(engine::Engine& engine, const std::string& clip = kClick, float volume = 1.0f);

}  // namespace TapSound
