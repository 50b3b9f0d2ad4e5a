/*
 * Reads a file's bytes in binary mode, unchanged; an empty file gives an empty vector, not
 * nullopt.
 */
#include "engine/core/FileBytes.h"

#include <fstream>
#include <iterator>

namespace engine {

std::optional<std::vector<unsigned char>> readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace engine
