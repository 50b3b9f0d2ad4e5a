/*
 * Normalises a path by its text alone, without asking the file system, and cuts off its folder
 * part.
 */
#include "engine/core/RelativePath.h"

#include <vector>

namespace engine {

std::optional<std::string> normaliseRelativePath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) return std::nullopt;
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The bound is inclusive so that a path ending in "/" yields one last empty part, which is
    // dropped like the one in "a//b".
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(start, end - start);
        if (part == "..") {
            // Refused as soon as a step climbs above the top, even if later parts would come back:
            // "a/../../b" fails at its second "..".
            if (parts.empty()) return std::nullopt;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        start = end + 1;
    }
    if (parts.empty()) return std::nullopt;
    std::string joined;
    for (const auto& part : parts) joined += (joined.empty() ? "" : "/") + part;
    return joined;
}

std::string folderOfPath(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace engine
