#pragma once

#include <functional>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

// The sound-then-act press every button uses: stops the owner's pending "NaSoundDelayCall"
// task, plays the click once, and runs the action one click length later. A second press
// within that time replaces the first one's action. A missing click clip throws, and the
// press stops there.
namespace SoundDelayCall {

constexpr const char* kTaskName = "NaSoundDelayCall";

void press(engine::Component& owner, const engine::AudioClipPtr& click, std::function<void()> action);

}  // namespace SoundDelayCall
