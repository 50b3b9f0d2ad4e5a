#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/audio/SoundRegistry.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"

// One sound of a screen: a clip, how to play it, and its own audio output while it plays.
// The scene's registry refreshes it every frame and finishes it at the end of its clip.
class Sound : public std::enable_shared_from_this<Sound> {
public:
    using Callback = std::function<void(Sound&)>;

    Sound(engine::AudioClipPtr audioClip, std::string soundName) : name(std::move(soundName)), clip(std::move(audioClip)) {}

    engine::Ref<SoundRegistry> audioManager;
    std::string name;
    engine::AudioClipPtr clip;
    engine::Ref<engine::AudioSource> source;
    Callback callback;
    bool loop = false;
    bool interrupts = false;
    float volume = 1.0f;
    std::vector<std::shared_ptr<Sound>> interruptedSounds;

    // Play position over the clip's length; 0 without an output or a clip.
    float progress() const;
    bool finished() const { return !loop && progress() >= 1.0f; }
    bool playing() const { return source && source->isPlaying(); }
    // True registers the sound again (a new output if it had finished) and plays it, or
    // pauses it when it is playing already; false pauses it.
    void setPlaying(bool play);
    bool mute() const { return source && source->mute(); }
    void setMute(bool mute);

    void stop();
    void Reset();
    void PlayOrPause(bool play, bool pauseOthers);
    void Finish();
    void Update();
};
