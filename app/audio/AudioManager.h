#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/audio/Sound.h"
#include "app/audio/SoundRegistry.h"
#include "engine/core/Component.h"

// A play request for a clip that is not there.
class MissingClipError : public std::runtime_error {
public:
    explicit MissingClipError(const std::string& name);
};

// The sound registry of the current scene: every sound a screen plays, refreshed once a
// frame. Each scene gets its own on first use; its sounds end with the scene.
class AudioManager : public engine::Component, public SoundRegistry {
public:
    std::vector<std::shared_ptr<Sound>> sounds;
    std::vector<engine::AudioClipPtr> audioClipArray;
    static engine::Ref<AudioManager> _instance;

    static AudioManager& Main(engine::Engine& engine);

    // Make a sound without playing it; a missing clip throws MissingClipError, which ends
    // the caller's operation there.
    std::shared_ptr<Sound> NewSoundClip(engine::AudioClipPtr clip, const std::string& soundName, float volume, bool loop, bool interrupts,
                                        Sound::Callback callback);
    std::shared_ptr<Sound> NewSound(const std::string& soundName, float volume, bool loop, bool interrupts, Sound::Callback callback);
    // The same, then playing.
    std::shared_ptr<Sound> PlayNewSoundClip(engine::AudioClipPtr clip, const std::string& soundName, float volume, bool loop,
                                            bool interrupts, Sound::Callback callback);
    std::shared_ptr<Sound> PlayNewSound(const std::string& soundName, float volume, bool loop, bool interrupts, Sound::Callback callback);
    void RegisterSound(const std::shared_ptr<Sound>& sound) override;
    const std::vector<std::shared_ptr<Sound>>& registeredSounds() const override { return sounds; }
    std::weak_ptr<void> lifeToken() const override { return Component::lifeToken(); }

protected:
    void update() override;
};
