#pragma once

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "tests/support/HandMadeZip.h"

namespace testing_support {

// A black grey-scale PNG of any size, a few hundred kilobytes however large: its pixels are
// all zero bytes, so its data is a stream of zeros (deflatedZeros) in zlib's wrapping.
inline std::string hugePng(std::uint32_t width, std::uint32_t height) {
    auto big = [](std::uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
    };
    auto chunk = [&](const std::string& type, const std::string& data) {
        std::string body = type + data;
        auto crc = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
        return big(static_cast<std::uint32_t>(data.size())) + body + big(crc);
    };
    // Each row is its filter byte and its pixels.
    std::uint64_t raw = static_cast<std::uint64_t>(height) * (width + 1ull);
    std::uint32_t adler = static_cast<std::uint32_t>(raw % 65521) << 16 | 1;
    std::string data = std::string("\x78\xda") + deflatedZeros(raw) + big(adler);
    std::string header = big(width) + big(height) + std::string("\x08\x00\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", data) + chunk("IEND", "");
}

inline std::string writeHugePng(const std::string& path, std::uint32_t width, std::uint32_t height) {
    std::ofstream(path, std::ios::binary) << hugePng(width, height);
    return path;
}

}  // namespace testing_support
