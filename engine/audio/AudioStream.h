#pragma once

#include <cstdint>

namespace engine {

// Sound that arrives while it plays (a video's track): stereo float frames at a rate, read
// by their position from the start. What has not arrived yet plays as silence.
class AudioStream {
public:
    virtual ~AudioStream() = default;
    virtual int sampleRate() const = 0;
    // Copies up to `frames` stereo frames from `from` into `stereo`; returns how many were there.
    virtual std::int64_t read(std::int64_t from, std::int64_t frames, float* stereo) const = 0;
    // All of the sound has arrived: the stream grows no more.
    virtual bool complete() const = 0;
};

}  // namespace engine
