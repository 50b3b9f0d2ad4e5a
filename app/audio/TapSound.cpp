/*
 * Fetches a clip from the app's resources and plays it through the scene's AudioManager.
 */
#include "app/audio/TapSound.h"

#include "app/audio/AudioManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/Resources.h"

namespace TapSound {

void play(engine::Engine& engine, const std::string& clip, float volume) {
    engine::AudioClipPtr sound = engine.resources().clip(clip);
    // Checked here because PlayNewSoundClip throws on a null clip, which would end the caller's
    // tap handling.
    if (!sound) {
        engine.log().warning("no built-in clip '" + clip + "' for a tap");
        return;
    }
    AudioManager::Main(engine).PlayNewSoundClip(sound, clip, volume, false, false, nullptr);
}

}  // namespace TapSound
