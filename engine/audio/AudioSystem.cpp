/*
 * Holds the list of live outputs and hands it to the back-end with the listener volume; without a
 * back-end, advancing leaves the play positions where they are.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/core/Trace.h"

namespace engine {

void AudioSystem::setListenerVolume(float volume) {
    volume = std::clamp(volume, 0.0f, 1.0f);
    // Compared after clamping, so asking for 2 when the volume is already 1 emits no trace.
    if (volume == listenerVolume_) return;
    listenerVolume_ = volume;
    trace_.emit("mute", {{"volume", volume}});
}

void AudioSystem::add(AudioSource& source) {
    if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

void AudioSystem::remove(AudioSource& source) { std::erase(sources_, &source); }

bool AudioSystem::needsFrames() const {
    bool mixing = backend_ && backend_->mixesEachFrame();
    return std::any_of(sources_.begin(), sources_.end(), [mixing](const AudioSource* source) {
        // Looping clips and streams have no end to wait for, so they need frames only when the
        // back-end mixes each frame.
        bool ends = source->isPlaying() && !source->loop() && !source->stream();
        return !source->oneShots().empty() || ends || (mixing && source->isPlaying());
    });
}

void AudioSystem::advance(double seconds) {
    if (backend_) backend_->advance(sources_, seconds, listenerVolume_);
}

}  // namespace engine
