#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

// Ogg Vorbis files, decoded whole to float samples, and encoded from them.
namespace OggFile {

[[nodiscard]] std::shared_ptr<AudioClip> read(const std::string& path, const std::string& clipName, std::string& error);
[[nodiscard]] std::shared_ptr<AudioClip> decode(const std::vector<unsigned char>& bytes, const std::string& clipName, std::string& error);
// `quality` from -0.1 (smallest) to 1 (best); empty, with the reason, when it cannot encode.
[[nodiscard]] std::vector<unsigned char> encode(const AudioClip& clip, float quality, std::string& error);

}  // namespace OggFile

}  // namespace engine
