#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Forward.h"
#include "engine/storage/Forward.h"

// The text forms of stored values: booleans as "True" and "False", integer arrays as
// compact JSON ("[1,1,1,0,0,0,0,0,0,0]").
namespace PrefsValues {

// The text without the white space around it: a stored text may carry some (a store edited
// by hand or by another tool), and the word is what counts.
std::string_view trimmed(std::string_view text);

std::string boolText(bool value);
// "True" or "False" in any letter case; nothing for any other text.
std::optional<bool> parseBool(std::string_view text);

std::string intArrayText(const std::vector<int>& values);
// A JSON array of integers; nothing for any other text.
std::optional<std::vector<int>> parseIntArray(std::string_view text);

// The load rule of a stored boolean and its mirror field, the white space around the text
// trimmed: an absent or empty value keeps the mirror, as does a text that is no boolean
// (said in the log); otherwise the mirror takes the stored value. Returns the mirror.
bool loadBool(engine::PrefsStore& prefs, engine::Log& log, const char* key, bool& mirror);
// Stores the value and sets the mirror.
void saveBool(engine::PrefsStore& prefs, const char* key, bool value, bool& mirror);

}  // namespace PrefsValues
