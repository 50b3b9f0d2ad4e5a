// The Ogg Vorbis reader.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/OggFile.h"
#include "engine/core/Verify.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    // A file that is refused says why.
    if (!engine::OggFile::decode(std::vector<unsigned char>(data, data + size), "fuzz", error)) NURA_VERIFY(!error.empty());
    return 0;
}
