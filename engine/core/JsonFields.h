#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// The fields of an object of outside JSON, read by their types. A missing field leaves its
// default in place; a field of another type (or a number that does not fit) is a failure
// with a reason that names the field, never an exception. The first failure is kept and
// the reads after it change nothing:
//
//     JsonFields fields(state, "state 'idle'");
//     fields.text("clip", clip).flag("loop", loop).number("length", length);
//     if (!fields.ok()) return refuse(fields.why());
class JsonFields {
public:
    // `where` names the object in the reason ("state 'idle'"). The object is read where it
    // is, so it must outlive the reads: a temporary is refused.
    JsonFields(const nlohmann::json& object, std::string where);
    JsonFields(nlohmann::json&&, std::string) = delete;

    JsonFields& text(std::string_view key, std::string& out);
    JsonFields& flag(std::string_view key, bool& out);
    // Finite numbers only; a float must also be within a float's range.
    JsonFields& number(std::string_view key, double& out);
    JsonFields& number(std::string_view key, float& out);
    JsonFields& integer(std::string_view key, std::int64_t& out);
    JsonFields& integer(std::string_view key, int& out);

    [[nodiscard]] bool ok() const { return why_.empty(); }
    const std::string& why() const { return why_; }

private:
    // The field when it is there and nothing has failed yet.
    const nlohmann::json* field(std::string_view key);
    void fail(std::string_view key, const char* wanted, const nlohmann::json& value);
    void failTooLarge(std::string_view key);

    const nlohmann::json& object_;
    std::string where_;
    std::string why_;
};

}  // namespace engine
