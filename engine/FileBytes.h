#pragma once

#include <optional>
#include <string>
#include <vector>

namespace engine {

// The whole content of a file, or nothing when it cannot be read.
std::optional<std::vector<unsigned char>> readFileBytes(const std::string& path);

}  // namespace engine
