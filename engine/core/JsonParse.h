#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// Outside JSON (a web answer, a stored value) read safely: nesting deeper than the limit
// is refused, so that nothing that later walks the value (printing it, copying it) can
// recurse without bound; a failure says where in the document it is, by item number and
// field name, and quotes no more than a short excerpt of the text. Returns the value, or
// nothing with the reason in `why`.
constexpr std::size_t kJsonDepthLimit = 64;

[[nodiscard]] std::optional<nlohmann::json> parseJson(std::string_view text, std::string& why, std::size_t depthLimit = kJsonDepthLimit);

// "an object", "an array", "a number" ...: what a value is, for a log line.
std::string jsonKind(const nlohmann::json& value);

}  // namespace engine
