/*
 * Reads typed fields from a JSON object and turns mismatches into a reason text. Every read goes
 * through field(), which gives null for a missing key or after a failure, so the output keeps its
 * value. The reason doubles as the failure flag: once it is set, chained reads do nothing. The
 * narrower number reads go through the wide ones and then check the range.
 */
#include "engine/core/JsonFields.h"

#include <cmath>
#include <limits>

#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"

namespace engine {

JsonFields::JsonFields(const nlohmann::json& object, std::string where) : object_(object), where_(std::move(where)) {
    if (!object_.is_object()) why_ = where_ + " is " + jsonKind(object_) + ", not an object";
}

const nlohmann::json* JsonFields::field(std::string_view key) {
    if (!ok()) return nullptr;
    auto it = object_.find(key);
    // A key holding null is present, so it fails as a wrong type instead of keeping the default.
    return it == object_.end() ? nullptr : &*it;
}

void JsonFields::fail(std::string_view key, const char* wanted, const nlohmann::json& value) {
    why_ = where_ + ": \"" + excerpt(key, 60) + "\" is " + jsonKind(value) + ", not " + wanted;
}

void JsonFields::failTooLarge(std::string_view key) { why_ = where_ + ": \"" + excerpt(key, 60) + "\" is too large a number"; }

JsonFields& JsonFields::text(std::string_view key, std::string& out) {
    if (const auto* value = field(key)) {
        if (value->is_string()) out = value->get<std::string>();
        else fail(key, "a text", *value);
    }
    return *this;
}

JsonFields& JsonFields::flag(std::string_view key, bool& out) {
    if (const auto* value = field(key)) {
        if (value->is_boolean()) out = value->get<bool>();
        else fail(key, "true or false", *value);
    }
    return *this;
}

JsonFields& JsonFields::number(std::string_view key, double& out) {
    if (const auto* value = field(key)) {
        // NaN stands for a value that is no number, so one finite check refuses both cases.
        double number = value->is_number() ? value->get<double>() : std::numeric_limits<double>::quiet_NaN();
        if (std::isfinite(number)) out = number;
        else fail(key, "a finite number", *value);
    }
    return *this;
}

JsonFields& JsonFields::number(std::string_view key, float& out) {
    // Starts from the caller's value, so a missing field brings the default back through the wide
    // read.
    double wide = out;
    number(key, wide);
    if (!ok()) return *this;
    // Checked before narrowing: 1e39 is a finite double but beyond a float's range.
    if (std::abs(wide) > static_cast<double>(std::numeric_limits<float>::max())) {
        failTooLarge(key);
        return *this;
    }
    out = static_cast<float>(wide);
    return *this;
}

JsonFields& JsonFields::integer(std::string_view key, std::int64_t& out) {
    if (const auto* value = field(key)) {
        // Comes first because unsigned values count as integers too, and one above the signed
        // maximum would not survive the conversion. A number written 3.0 is a float and is refused
        // as not whole.
        if (value->is_number_unsigned() &&
            value->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            failTooLarge(key);
        else if (value->is_number_integer()) out = value->get<std::int64_t>();
        else fail(key, "a whole number", *value);
    }
    return *this;
}

JsonFields& JsonFields::integer(std::string_view key, int& out) {
    std::int64_t wide = out;
    integer(key, wide);
    if (!ok()) return *this;
    // 3000000000 fits the wide read but not a 32-bit int, so it fails and the output stays
    // untouched.
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max()) {
        failTooLarge(key);
        return *this;
    }
    out = static_cast<int>(wide);
    return *this;
}

}  // namespace engine
