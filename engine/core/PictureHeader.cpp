#include "engine/core/PictureHeader.h"

#include <cstring>

#include "engine/core/InputLimits.h"

namespace engine {

namespace {
std::uint32_t bigEndian(const std::uint8_t* p, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | p[i];
    return value;
}

std::optional<PictureHeader> pngHeader(std::span<const std::uint8_t> bytes) {
    // The signature, then the first chunk, which must be the header: its length, its type,
    // then the width and the height.
    static const std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < 24 || std::memcmp(bytes.data(), kSignature, sizeof kSignature) != 0 ||
        std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
        return std::nullopt;
    std::uint32_t width = bigEndian(bytes.data() + 16, 4), height = bigEndian(bytes.data() + 20, 4);
    if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX) return std::nullopt;
    return PictureHeader{PictureHeader::Kind::Png, static_cast<int>(width), static_cast<int>(height)};
}

// A start-of-frame marker, which gives the size: all of C0 to CF but the table and
// arithmetic-coding markers among them.
bool isFrameStart(std::uint8_t marker) { return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc; }

std::optional<PictureHeader> jpegHeader(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 4 || bytes[0] != 0xff || bytes[1] != 0xd8) return std::nullopt;
    std::size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (bytes[at] != 0xff) return std::nullopt;
        std::uint8_t marker = bytes[at + 1];
        // Fill bytes, and markers that stand alone without a length.
        if (marker == 0xff) {
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
            at += 2;
            continue;
        }
        // The pictures' data begins, or the picture ends, before any size was given.
        if (marker == 0xda || marker == 0xd9) return std::nullopt;
        std::size_t length = bigEndian(bytes.data() + at + 2, 2);
        if (length < 2) return std::nullopt;
        if (isFrameStart(marker)) {
            if (at + 9 > bytes.size() || length < 7) return std::nullopt;
            std::uint32_t height = bigEndian(bytes.data() + at + 5, 2), width = bigEndian(bytes.data() + at + 7, 2);
            if (width == 0 || height == 0) return std::nullopt;
            return PictureHeader{PictureHeader::Kind::Jpeg, static_cast<int>(width), static_cast<int>(height)};
        }
        at += 2 + length;
    }
    return std::nullopt;
}
}  // namespace

std::optional<PictureHeader> PictureHeader::read(std::span<const std::uint8_t> bytes) {
    if (auto png = pngHeader(bytes)) return png;
    return jpegHeader(bytes);
}

bool PictureHeader::fits(std::string& why) const {
    if (width <= limits::kPictureSide && height <= limits::kPictureSide &&
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) <= limits::kPicturePixels)
        return true;
    why = "a picture of " + std::to_string(width) + "x" + std::to_string(height) + ", more than the " +
          std::to_string(limits::kPictureSide) + " a side and " + std::to_string(limits::kPicturePixels) + " pixels this app decodes";
    return false;
}

}  // namespace engine
