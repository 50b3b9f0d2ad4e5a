#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

// RIFF WAVE files: 8-, 16- and 24-bit integer PCM and 32-bit float, any rate and channels.
namespace WavFile {

[[nodiscard]] std::shared_ptr<AudioClip> read(const std::string& path, const std::string& clipName, std::string& error);
[[nodiscard]] std::shared_ptr<AudioClip> decode(const std::vector<unsigned char>& bytes, const std::string& clipName, std::string& error);
// Writes 16-bit PCM; false when the file cannot be written.
bool write(const std::string& path, const AudioClip& clip);

}  // namespace WavFile

}  // namespace engine
