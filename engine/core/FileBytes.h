#pragma once

#include <optional>
#include <string>
#include <vector>

namespace engine {

// The whole content of a file, or nothing when it cannot be read.
std::optional<std::vector<unsigned char>> readFileBytes(const std::string& path);

// Reads a whole file and hands its bytes to the decoder; null with "cannot be read" when
// the file cannot be read.
template <class Decode>
auto decodeFile(const std::string& path, std::string& error, Decode decode) -> decltype(decode(std::vector<unsigned char>())) {
    auto bytes = readFileBytes(path);
    if (!bytes) {
        error = "cannot be read";
        return nullptr;
    }
    return decode(*bytes);
}

}  // namespace engine
