#pragma once

#include <map>
#include <memory>
#include <string>

#include "app/audio/Sound.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

// The shelf's sound-name table: role key to clip name of the shelf's clip list.
namespace ShelfSounds {

const std::map<std::string, std::string>& table();

// Plays the clip of a role key through the scene's sound registry, from the audio
// controller of the screen's "ObjectManager": volume 1, once unless looped, not
// interrupting. A key or clip that is not there throws, and the caller's operation stops
// there. Returns the sound, for callers that keep it in a slot of the audio controller.
std::shared_ptr<Sound> play(engine::Engine& engine, const std::string& key, bool loop = false);
// The clip of a role key, or null when the key or its clip is not there.
engine::AudioClipPtr clip(engine::Engine& engine, const std::string& key);

}  // namespace ShelfSounds
