#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioStream.h"
#include "engine/audio/AudioSystem.h"

namespace testing_support {

// A sound output that plays a stream only as far as its sound has arrived, as a sound card
// waits on an empty buffer: before it moves a stream's position on, it waits until the
// stream holds the sound through the new position and `ahead` seconds more (or holds all of
// it). A video's pictures are decoded in step with its sound, so on the engine's fixed clock
// the picture due at the sound's time is there however slow the machine is. A wait longer
// than the watchdog gives up and is counted in `stalls`.
class PacedAudio : public engine::AudioBackend {
public:
    explicit PacedAudio(double latency = 0, double ahead = 0.2) : latency_(latency), ahead_(ahead) {}

    void advance(const std::vector<engine::AudioSource*>& sources, double seconds, float /*listenerVolume*/) override {
        for (engine::AudioSource* source : sources) {
            if (source->isPlaying() && source->stream()) awaitSound(*source->stream(), source->time() + seconds + ahead_);
            source->advance(seconds);
        }
    }
    double outputLatency() const override { return latency_; }

    int stalls = 0;

private:
    void awaitSound(const engine::AudioStream& stream, double through) {
        const int rate = stream.sampleRate();
        auto last = static_cast<std::int64_t>(std::ceil(through * rate));
        auto due = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        float frame[2];
        while (!stream.complete() && stream.read(last, 1, frame) < 1) {
            if (std::chrono::steady_clock::now() > due) {
                ++stalls;
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    double latency_;
    double ahead_;
};

}  // namespace testing_support
