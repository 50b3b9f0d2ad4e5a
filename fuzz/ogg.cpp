// The Ogg Vorbis reader.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/OggFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    engine::OggFile::decode(std::vector<unsigned char>(data, data + size), "fuzz", error);
    return 0;
}
