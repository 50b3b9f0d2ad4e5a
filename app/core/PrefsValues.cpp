/*
 * Converts booleans and integer arrays to and from preference text. The parsers return nullopt on
 * bad input and leave the fallback to the caller. loadBool builds on them: it trims the stored
 * text and changes the caller's mirror only when the text is valid, while saveBool sets mirror and
 * store together.
 */
#include "app/core/PrefsValues.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"
#include "engine/storage/PrefsStore.h"

namespace PrefsValues {

namespace {
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values, which a plain char may hold, hence the
               // casts.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}
}  // namespace

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n\f\v";
    auto first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    // For " True\n" first is 1 and the last non-space is 4, so the length is 4 - 1 + 1 = 4.
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

std::string boolText(bool value) { return value ? "True" : "False"; }

std::optional<bool> parseBool(std::string_view text) {
    if (equalsIgnoringCase(text, "true")) return true;
    if (equalsIgnoringCase(text, "false")) return false;
    return std::nullopt;
}

std::string intArrayText(const std::vector<int>& values) { return nlohmann::json(values).dump(); }

std::optional<std::vector<int>> parseIntArray(std::string_view text) {
    std::string why;
    auto json = engine::parseJson(text, why);
    if (!json || !json->is_array()) return std::nullopt;
    std::vector<int> values;
    for (const auto& item : *json) {
        // One bad item rejects the whole array: [1, 2.5] gives nullopt, not a shortened list.
        if (!item.is_number_integer()) return std::nullopt;
        auto value = item.get<long long>();
        // Checked while still a long long, since 3000000000 would not survive the cast to a 32-bit
        // int.
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
        values.push_back(static_cast<int>(value));
    }
    return values;
}

bool loadBool(engine::PrefsStore& prefs, engine::Log& log, const char* key, bool& mirror) {
    std::string stored = prefs.getString(key);
    // A view into stored, which must outlive it.
    std::string_view text = trimmed(stored);
    if (text.empty()) return mirror;
    auto value = parseBool(text);
    if (!value) {
        log.warning(std::string("stored ") + key + " '" + engine::excerpt(stored) + "' is neither True nor False; keeping " +
                    boolText(mirror));
        return mirror;
    }
    mirror = *value;
    return mirror;
}

void saveBool(engine::PrefsStore& prefs, const char* key, bool value, bool& mirror) {
    mirror = value;
    prefs.setString(key, boolText(value));
}

}  // namespace PrefsValues
