#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

// Decoded sound: interleaved float samples at a sample rate.
class AudioClip {
public:
    AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples);
    // A clip of the given length that holds silence, for tests and stand-ins.
    static std::shared_ptr<AudioClip> silence(std::string name, double seconds, int sampleRate = 44100);

    const std::string& name() const { return name_; }
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    // Length in samples per channel.
    long long frames() const { return frames_; }
    double length() const { return static_cast<double>(frames_) / sampleRate_; }
    const std::vector<float>& samples() const { return samples_; }

private:
    std::string name_;
    int sampleRate_;
    int channels_;
    std::vector<float> samples_;
    long long frames_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine
