/*
 * Creates sounds, gives each an audio output on its own object and refreshes them once per frame.
 * The creation methods all end in NewSoundClip, which registers the sound; the playing variants
 * then call setPlaying, which registers it again. That is harmless, because registration adds only
 * what is lacking.
 */
#include "app/audio/AudioManager.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/storage/Resources.h"

engine::Ref<AudioManager> AudioManager::_instance;

MissingClipError::MissingClipError(const std::string& name)
    : std::runtime_error("Couldn't find AudioClip with name '" + name + "'. Are you sure the file is in a folder named 'Resources'?") {}

AudioManager& AudioManager::Main(engine::Engine& engine) {
    // The reference reads as empty once its manager is destroyed, so the next scene looks for a
    // manager of its own before making one.
    if (!_instance) _instance = engine.findComponent<AudioManager>();
    if (!_instance) _instance = &engine.createObject("AudioManager").addComponent<AudioManager>();
    return *_instance;
}

std::shared_ptr<Sound> AudioManager::NewSoundClip(engine::AudioClipPtr clip, const std::string& soundName, float volume, bool loop,
                                                  bool interrupts, Sound::Callback callback) {
    // Thrown before anything is registered, so a failed request leaves no sound and no output
    // behind.
    if (!clip) throw MissingClipError(soundName);
    auto sound = std::make_shared<Sound>(std::move(clip), soundName);
    RegisterSound(sound);
    // Loop and volume are only stored here; Sound::Update passes them on to the output.
    sound->volume = volume;
    sound->loop = loop;
    sound->interrupts = interrupts;
    sound->callback = std::move(callback);
    return sound;
}

std::shared_ptr<Sound> AudioManager::NewSound(const std::string& soundName, float volume, bool loop, bool interrupts,
                                              Sound::Callback callback) {
    return NewSoundClip(engine().resources().clip(soundName), soundName, volume, loop, interrupts, std::move(callback));
}

std::shared_ptr<Sound> AudioManager::PlayNewSoundClip(engine::AudioClipPtr clip, const std::string& soundName, float volume, bool loop,
                                                      bool interrupts, Sound::Callback callback) {
    auto sound = NewSoundClip(std::move(clip), soundName, volume, loop, interrupts, std::move(callback));
    sound->setPlaying(true);
    return sound;
}

std::shared_ptr<Sound> AudioManager::PlayNewSound(const std::string& soundName, float volume, bool loop, bool interrupts,
                                                  Sound::Callback callback) {
    auto sound = NewSound(soundName, volume, loop, interrupts, std::move(callback));
    sound->setPlaying(true);
    return sound;
}

void AudioManager::RegisterSound(const std::shared_ptr<Sound>& sound) {
    // A finished sound played again is still listed but has lost its output. The two checks are
    // separate, so it gets a new output without being listed, and refreshed, twice.
    if (std::find(sounds.begin(), sounds.end(), sound) == sounds.end()) sounds.push_back(sound);
    sound->audioManager = this;
    if (!sound->source) {
        auto& output = gameObject().addComponent<engine::AudioSource>();
        output.setClip(sound->clip);
        sound->source = &output;
    }
}

void AudioManager::update() {
    // Sounds started by a callback during the pass are refreshed from the next frame on.
    auto snapshot = sounds;
    // Walks the copy because a callback may register a sound and reallocate the original vector,
    // which would invalidate the iterators.
    for (const auto& sound : snapshot) sound->Update();
}
