#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace engine {

// The kind and size of a PNG or JPEG picture, read from its first bytes without decoding
// it, so that a picture too large to decode is refused before it takes any memory.
struct PictureHeader {
    enum class Kind { Png, Jpeg };
    Kind kind = Kind::Png;
    int width = 0;
    int height = 0;

    // Nothing when the bytes do not start as a PNG or JPEG picture with a size.
    static std::optional<PictureHeader> read(std::span<const std::uint8_t> bytes);
    // Within the limits of a picture this app decodes; otherwise false, with the reason.
    [[nodiscard]] bool fits(std::string& why) const;
};

}  // namespace engine
