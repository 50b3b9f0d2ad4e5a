/*
 * Keeps the play state of one sound output: what plays, whether it runs or is paused, and where it
 * stands. A clip and a stream exclude each other, since setting either clears the other. The owner
 * registers with the audio system on waking and leaves it on destruction; between the two,
 * advance() moves the positions on by elapsed time. One-shots have positions of their own and move
 * on even while the main sound is paused.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"

namespace engine {

void AudioSource::awake() { engine().audio().add(*this); }

void AudioSource::onDestroy() { engine().audio().remove(*this); }

void AudioSource::setClip(AudioClipPtr clip) {
    clip_ = std::move(clip);
    stream_.reset();
    playing_ = false;
    paused_ = false;
    position_ = 0;
    fraction_ = 0;
}

void AudioSource::setStream(std::shared_ptr<const AudioStream> stream) {
    // Clears the old stream as well as the clip, so it has to come before the new stream is
    // stored.
    setClip(nullptr);
    stream_ = std::move(stream);
}

int AudioSource::rate() const {
    if (stream_) return stream_->sampleRate();
    return clip_ ? clip_->sampleRate() : 0;
}

void AudioSource::play() {
    if (stream_) {
        if (!paused_) {
            position_ = 0;
            fraction_ = 0;
        }
        playing_ = true;
        paused_ = false;
        return;
    }
    if (!clip_) return;
    // Resumes only from a pause short of the end; playing again while already playing starts over.
    bool fromTheStart = !paused_ || position_ >= clip_->frames();
    if (fromTheStart) {
        position_ = 0;
        fraction_ = 0;
    }
    playing_ = true;
    paused_ = false;
    if (fromTheStart) engine().trace().emit("sound", {{"clip", clip_->name()}});
}

void AudioSource::pause() {
    if (!playing_) return;
    playing_ = false;
    paused_ = true;
}

void AudioSource::unPause() {
    if (!paused_) return;
    playing_ = true;
    paused_ = false;
}

void AudioSource::stop() {
    playing_ = false;
    paused_ = false;
    position_ = 0;
    fraction_ = 0;
    oneShots_.clear();
}

void AudioSource::playOneShot(AudioClipPtr clip, float volume) {
    if (!clip) return;
    engine().trace().emit("sound", {{"clip", clip->name()}});
    oneShots_.push_back({std::move(clip), volume, 0});
}

void AudioSource::setVolume(float volume) { volume_ = std::clamp(volume, 0.0f, 1.0f); }

void AudioSource::setTimeSamples(long long position) {
    // The end itself is a valid position, as a finished clip rests there; a stream has no upper
    // bound.
    long long end = clip_ ? clip_->frames() : stream_ ? std::numeric_limits<long long>::max() : 0;
    position_ = std::clamp<long long>(position, 0, end);
    fraction_ = 0;
}

double AudioSource::time() const { return rate() > 0 ? static_cast<double>(position_) / rate() : 0.0; }

void AudioSource::setTime(double seconds) {
    if (rate() > 0) setTimeSamples(static_cast<long long>(std::llround(seconds * rate())));
}

void AudioSource::advance(double seconds) {
    for (auto& shot : oneShots_) shot.position += static_cast<long long>(std::llround(seconds * shot.clip->sampleRate()));
    std::erase_if(oneShots_, [](const OneShot& s) { return s.position >= s.clip->frames(); });

    if (!playing_ || rate() <= 0) return;
    // Carries the part of a sample over so that playback does not drift: at 22050 Hz, frames of
    // 1/60 s are 367.5 samples long, and the steps come out as 367, then 368.
    double exact = seconds * rate() + fraction_;
    auto step = static_cast<long long>(std::floor(exact));
    fraction_ = exact - static_cast<double>(step);
    position_ += step;
    if (stream_) return;
    long long frames = clip_->frames();
    if (position_ < frames) return;
    if (loop_ && frames > 0) {
        // Keeps the overshoot: position 1050 in a clip of 1000 frames becomes 50.
        position_ %= frames;
    } else {
        position_ = frames;
        playing_ = false;
    }
}

}  // namespace engine
