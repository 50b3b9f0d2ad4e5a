/*
 * Builds clips whose rate and channel count are at least 1, which keeps the length divisions
 * valid.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>

namespace engine {

// An incomplete last frame is not counted: 7 samples in 2 channels make 3 frames.
AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples)
    : name_(std::move(name)),
      sampleRate_(std::max(sampleRate, 1)),
      channels_(std::max(channels, 1)),
      samples_(std::move(samples)),
      frames_(static_cast<long long>(samples_.size()) / channels_) {}

std::shared_ptr<AudioClip> AudioClip::silence(std::string name, double seconds, int sampleRate) {
    auto frames = static_cast<std::size_t>(seconds * sampleRate + 0.5);
    return std::make_shared<AudioClip>(std::move(name), sampleRate, 1, std::vector<float>(frames, 0.0f));
}

}  // namespace engine
