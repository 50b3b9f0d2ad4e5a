#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vision {

// One page picture's trained description, as the tracker needs it: the page's aspect and,
// for each of a few widths the page may be seen at, its features (positions in page
// units, 0 to 1 across and down) with their binary descriptors. Stored in a versioned byte
// format with a checksum, so a damaged or foreign file is refused whole.
struct PageClassifier {
    static constexpr std::uint32_t kVersion = 1;
    static constexpr std::size_t kDescriptorBytes = 32;
    static constexpr std::uint32_t kMostFeatures = 20000;
    static constexpr std::uint32_t kMostLevels = 16;

    struct Feature {
        float x = 0, y = 0;  // page units
        float size = 0, angle = 0, response = 0;
        std::int32_t octave = 0;
        std::array<std::uint8_t, kDescriptorBytes> descriptor{};
    };
    struct Level {
        float width = 0;  // pixels across the page at this level
        std::vector<Feature> features;
    };

    float aspect = 1;  // height over width
    std::vector<Level> levels;

    // A file starts with these eight bytes; its header gives its version, its body's length
    // and the body's checksum (CRC-32).
    static constexpr char kMagic[8] = {'N', 'U', 'R', 'A', 'P', 'A', 'G', 'E'};
    static std::uint32_t checksum(const std::uint8_t* data, std::size_t length);

    std::vector<std::uint8_t> toBytes() const;
    // Nothing, with the reason, for bytes that are not a whole classifier of this version.
    [[nodiscard]] static std::optional<PageClassifier> fromBytes(const std::uint8_t* bytes, std::size_t length, std::string& why);
};

}  // namespace vision
