/*
 * Turns the two answers of the web service into plain structures without throwing on a field of
 * the wrong kind. Each answer has a request form, which deals with a failed request, and a text
 * form, which does the parsing and can be used without a request. Problems travel in the result's
 * problem text, and the small readers above the class methods settle what each odd field becomes.
 */
#include "app/core/ServiceAnswers.h"

#include <charconv>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "app/core/PrefsValues.h"
#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"
#include "engine/net/WebRequest.h"

namespace {

// "Version" and "ArticleNo": a JSON number, or a text that holds a decimal integer;
// anything else counts as 0.
long long readInteger(const nlohmann::json& value) {
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_number_float()) {
        double d = value.get<double>();
        // The bound lies just under the largest long long, about 9.22e18, because casting a double
        // outside the range is undefined. The fraction is dropped: 3.7 gives 3.
        return std::isfinite(d) && std::fabs(d) < 9e18 ? static_cast<long long>(d) : 0;
    }
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        long long parsed = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
        // The whole text must be the number: "12" gives 12, while "12a", " 12", "+12" and a number
        // too large for long long give 0.
        return ec == std::errc() && end == text.data() + text.size() ? parsed : 0;
    }
    return 0;
}

// A number outside the range of int becomes 0 instead of a wrapped value: 3000000000 gives 0.
int toInt(long long value) {
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return 0;
    return static_cast<int>(value);
}

// A text field of an object; a missing field, or one that is not text, reads as none.
std::string readText(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// "use": true for true or "true" in any letter case; false for false, "false", an empty
// text, null or a missing field; any other value counts as true.
bool readUse(const nlohmann::json& item) {
    auto it = item.find("use");
    if (it == item.end() || it->is_null()) return false;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_string()) {
        const auto& text = it->get_ref<const std::string&>();
        if (text.empty()) return false;
        auto parsed = PrefsValues::parseBool(text);
        return parsed.value_or(true);
    }
    return true;
}

ServiceAnswers::Book readBook(const nlohmann::json& item) {
    ServiceAnswers::Book book;
    book.url = readText(item, "Url");
    book.path = readText(item, "Path");
    auto number = item.find("ArticleNo");
    // The missing field is tested first, since the end iterator must not be dereferenced.
    book.articleNo = number == item.end() ? 0 : toInt(readInteger(*number));
    book.use = readUse(item);
    return book;
}

}  // namespace

ServiceAnswers::Version ServiceAnswers::readVersion(const engine::WebRequest& request) {
    if (request.failed()) {
        Version answer;
        answer.problem = "version check failed: " + request.error();
        return answer;
    }
    return readVersionText(request.text());
}

ServiceAnswers::Version ServiceAnswers::readVersionText(std::string_view text) {
    Version answer;
    // Leaves the kind Unreadable with no problem text, which is how a caller tells an empty answer
    // from a broken one.
    if (text.empty()) return answer;
    std::string why;
    auto parsed = engine::parseJson(text, why);
    if (!parsed) {
        answer.problem = "version answer is not JSON (" + why + ")";
        return answer;
    }
    if (!parsed->is_object()) {
        answer.kind = Version::Kind::NotAnObject;
        answer.problem = "version answer is " + engine::jsonKind(*parsed) + ", not an object: " + engine::excerpt(text, 100);
        return answer;
    }
    answer.kind = Version::Kind::Object;
    answer.storeLink = readText(*parsed, "upDataURL");
    auto version = parsed->find("Version");
    // A missing field leaves the version unset, while one that is present but unusable sets it to
    // 0.
    if (version != parsed->end()) answer.version = readInteger(*version);
    return answer;
}

ServiceAnswers::BookList ServiceAnswers::readBookList(const engine::WebRequest& request) {
    if (request.failed()) return BookList{request.error(), {}};
    return readBookListText(request.text());
}

ServiceAnswers::BookList ServiceAnswers::readBookListText(std::string_view text) {
    BookList list;
    if (text.empty()) {
        list.problem = "an empty answer";
        return list;
    }
    std::string why;
    auto parsed = engine::parseJson(text, why);
    if (!parsed) {
        list.problem = "not JSON: " + why;
        return list;
    }
    if (!parsed->is_array()) {
        list.problem = "not a JSON array but " + engine::jsonKind(*parsed);
        return list;
    }
    for (const auto& item : *parsed) {
        // An item that is no object keeps its place as an empty entry, so positions in the list
        // match those in the JSON array.
        if (item.is_object()) list.items.emplace_back(readBook(item));
        else list.items.emplace_back(std::nullopt);
    }
    return list;
}
