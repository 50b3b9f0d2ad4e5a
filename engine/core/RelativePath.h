#pragma once

#include <optional>
#include <string>

namespace engine {

// A path that a file names for another file of its source (a model's buffer, an
// animation's image), with its "." parts dropped and its ".." parts applied; nothing when it
// would leave the source, or starts at the root, or holds a backslash. Parts are joined by
// "/".
[[nodiscard]] std::optional<std::string> normaliseRelativePath(const std::string& path);

// The folder part of a path ("" for a file at the top), without its last "/".
std::string folderOfPath(const std::string& path);

}  // namespace engine
