#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Forward.h"

namespace engine {

// Sound through SDL2's audio output. Each frame the main thread mixes exactly the frame's
// length of sound and queues it, so play positions move as they do without sound and no
// other thread touches the app's outputs.
class SdlAudio : public AudioBackend {
public:
    // Null (and logged) when there is no audio device.
    static std::unique_ptr<SdlAudio> open(Log& log);
    ~SdlAudio() override;

    void advance(const std::vector<AudioSource*>& sources, double seconds, float listenerVolume) override;
    // What is queued, and the device's own buffer.
    double outputLatency() const override;
    bool mixesEachFrame() const override { return true; }

    static constexpr int kRate = 44100;

private:
    SdlAudio(std::uint32_t device, int deviceFrames) : device_(device), deviceFrames_(deviceFrames) {}

    std::uint32_t device_;
    int deviceFrames_;
    double carry_ = 0;  // the part of an output frame the last step left over
    std::vector<float> buffer_;
};

}  // namespace engine
