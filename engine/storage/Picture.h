#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

// A picture in memory: width x height pixels of RGBA, top row first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    // Reads a PNG or JPEG file; nothing when it cannot be read or decoded.
    static std::optional<Picture> load(const std::string& path);
    // The same from a file's bytes, with the reason when it is nothing. A picture whose
    // header gives a size beyond the limits is refused before it is decoded.
    [[nodiscard]] static std::optional<Picture> decode(std::span<const std::uint8_t> bytes, std::string& why);
    // The picture as PNG file bytes; empty when it holds no pixels.
    std::vector<std::uint8_t> encodePng() const;
};

}  // namespace engine
