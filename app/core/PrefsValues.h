#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The text forms of stored values: booleans as "True" and "False", integer arrays as
// compact JSON ("[1,1,1,0,0,0,0,0,0,0]").
namespace PrefsValues {

std::string boolText(bool value);
// "True" or "False" in any letter case; nothing for any other text.
std::optional<bool> parseBool(std::string_view text);

std::string intArrayText(const std::vector<int>& values);
// A JSON array of integers; nothing for any other text.
std::optional<std::vector<int>> parseIntArray(std::string_view text);

}  // namespace PrefsValues
