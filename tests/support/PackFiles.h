#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace testing_support {

// Bytes that differ from place to place (so that a splice or a shift shows), from a seed.
inline std::string patterned(std::size_t bytes, char seed) {
    std::string s(bytes, '\0');
    for (std::size_t i = 0; i < bytes; ++i) s[i] = static_cast<char>(seed + (i * 31 + i / 7) % 23);
    return s;
}

inline std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Every file of a folder, by name, with its bytes; empty for a folder that is not there.
inline std::map<std::string, std::string> folderFiles(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        files[entry.path().filename().string()] = fileText(entry.path());
    return files;
}

}  // namespace testing_support
