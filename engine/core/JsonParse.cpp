#include "engine/core/JsonParse.h"

#include <vector>

#include "engine/core/Log.h"

namespace engine {

namespace {
using Json = nlohmann::json;

// Walks the text without building anything, keeping the path to where it is, so that a
// refusal can name the place.
class CheckingReader : public nlohmann::json_sax<Json> {
public:
    explicit CheckingReader(std::size_t depthLimit) : depthLimit_(depthLimit) {}

    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool string(string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }
    bool start_object(std::size_t) override { return open(false); }
    bool key(string_t& name) override {
        levels_.back().key = name;
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(true); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& problem) override {
        std::string_view what = problem.what();
        // The library's own prefix ("[json.exception.parse_error.101] ") says nothing to a reader.
        if (auto end = what.find("] "); !what.empty() && what.front() == '[' && end != std::string_view::npos) what.remove_prefix(end + 2);
        error_ = excerpt(what);
        return false;
    }

    // Empty when the text was read to its end.
    std::string error() const {
        if (error_.empty()) return {};
        std::string where = tooDeep_ ? std::string() : path();
        return where.empty() ? error_ : where + ": " + error_;
    }

private:
    struct Level {
        bool array;
        std::size_t index = 0;
        std::string key;
    };

    bool value() {
        if (!levels_.empty() && levels_.back().array) ++levels_.back().index;
        return true;
    }
    bool open(bool array) {
        if (levels_.size() >= depthLimit_) {
            // The path down there would be the same step sixty-four times: no help to a reader.
            error_ = "nested deeper than " + std::to_string(depthLimit_) + " levels";
            tooDeep_ = true;
            return false;
        }
        levels_.push_back({array, 0, {}});
        return true;
    }
    bool close() {
        levels_.pop_back();
        return value();
    }
    std::string path() const {
        std::string text;
        for (const auto& level : levels_) {
            if (!text.empty()) text += ", ";
            text += level.array ? "item " + std::to_string(level.index) : "field \"" + excerpt(level.key, 60) + "\"";
        }
        return excerpt(text);
    }

    std::size_t depthLimit_;
    std::vector<Level> levels_;
    std::string error_;
    bool tooDeep_ = false;
};
}  // namespace

std::optional<nlohmann::json> parseJson(std::string_view text, std::string& why, std::size_t depthLimit) {
    CheckingReader reader(depthLimit);
    if (!Json::sax_parse(text, &reader) || !reader.error().empty()) {
        why = reader.error().empty() ? "not JSON" : reader.error();
        return std::nullopt;
    }
    // Checked: the value is no deeper than the limit, so building it is safe.
    return Json::parse(text, nullptr, false);
}

std::string jsonKind(const nlohmann::json& value) {
    switch (value.type()) {
        case Json::value_t::object: return "an object";
        case Json::value_t::array: return "an array";
        case Json::value_t::string: return "a text";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return "a number";
        case Json::value_t::null: return "null";
        default: return "an unknown value";
    }
}

}  // namespace engine
