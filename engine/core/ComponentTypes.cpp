/*
 * Fills component fields from JSON and looks up registered component types by name.
 * ComponentTypes::setField finds the setter for a type's field, and that setter usually goes
 * through the readField overload for the member's C++ type. Readers check the JSON first and
 * assign afterwards, reporting a mismatch through `why`. References to objects and operations are
 * resolved by the FieldInput.
 */
#include "engine/core/ComponentTypes.h"

#include <cmath>
#include <limits>

namespace engine {

namespace {
// A number that a float holds: finite, and within a float's range (a double beyond it does
// not turn into one).
bool asFloat(const nlohmann::json& value, float& out) {
    if (!value.is_number()) return false;
    double wide = value.get<double>();
    // 1e39 is a valid double but exceeds the largest float, about 3.4e38, so it is refused.
    if (!std::isfinite(wide) || std::abs(wide) > static_cast<double>(std::numeric_limits<float>::max())) return false;
    out = static_cast<float>(wide);
    return true;
}

// Elements are written as they are read, so a bad third item leaves the first two in `out`.
// Callers pass a local array and copy it only on success, which keeps a field from being half
// changed.
bool numbers(const nlohmann::json& value, std::size_t count, float* out, std::string& why) {
    if (!value.is_array() || value.size() != count) {
        why = "expected a list of " + std::to_string(count) + " numbers";
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!asFloat(value[i], out[i])) {
            why = "expected a list of " + std::to_string(count) + " numbers";
            return false;
        }
    }
    return true;
}
}  // namespace

bool readField(const FieldInput& in, bool& out, std::string& why) {
    // The comma stores the reason and then yields false; the same form is used throughout the
    // readers below.
    if (!in.value().is_boolean()) return why = "expected true or false", false;
    out = in.value().get<bool>();
    return true;
}

bool readField(const FieldInput& in, int& out, std::string& why) {
    const auto& v = in.value();
    // The test is on how the number was written: 3.0 is a floating-point value in JSON and is
    // refused.
    if (!v.is_number_integer() || v.get<long long>() < INT32_MIN || v.get<long long>() > INT32_MAX)
        return why = "expected a whole number", false;
    out = v.get<int>();
    return true;
}

bool readField(const FieldInput& in, float& out, std::string& why) {
    if (!asFloat(in.value(), out)) return why = "expected a number", false;
    return true;
}

bool readField(const FieldInput& in, double& out, std::string& why) {
    if (!in.value().is_number() || !std::isfinite(in.value().get<double>())) return why = "expected a number", false;
    out = in.value().get<double>();
    return true;
}

bool readField(const FieldInput& in, std::string& out, std::string& why) {
    if (!in.value().is_string()) return why = "expected a text", false;
    out = in.value().get<std::string>();
    return true;
}

bool readField(const FieldInput& in, Vec2& out, std::string& why) {
    float v[2];
    if (!numbers(in.value(), 2, v, why)) return false;
    out = {v[0], v[1]};
    return true;
}

bool readField(const FieldInput& in, Vec3& out, std::string& why) {
    float v[3];
    if (!numbers(in.value(), 3, v, why)) return false;
    out = {v[0], v[1], v[2]};
    return true;
}

// All four parts are required, alpha included, and they are not limited to 0 to 1 here.
bool readField(const FieldInput& in, Color& out, std::string& why) {
    float v[4];
    if (!numbers(in.value(), 4, v, why)) return false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

// Null is a valid value and succeeds with no object, while a path that leads nowhere fails.
// Callers must tell the two apart by the result, since `out` is null in both cases.
bool readObjectPointer(const FieldInput& in, GameObject*& out, std::string& why) {
    const auto& v = in.value();
    if (v.is_null()) {
        out = nullptr;
        return true;
    }
    if (!v.is_object() || !v.contains("ref") || !v["ref"].is_string()) return why = "expected {\"ref\": PATH}", false;
    out = in.object(v["ref"].get<std::string>());
    if (!out) return why = "no object at '" + v["ref"].get<std::string>() + "'", false;
    return true;
}

bool readField(const FieldInput& in, Ref<GameObject>& out, std::string& why) {
    GameObject* object = nullptr;
    if (!readObjectPointer(in, object, why)) return false;
    out = object;
    return true;
}

bool readField(const FieldInput& in, std::function<void()>& out, std::string& why) {
    const auto& v = in.value();
    if (!v.is_object() || !v.contains("ref") || !v["ref"].is_string() || !v.contains("type") || !v["type"].is_string() ||
        !v.contains("call") || !v["call"].is_string())
        return why = "expected {\"ref\": PATH, \"type\": TYPE, \"call\": OPERATION}", false;
    // An empty function marks failure, with the reason already put in `why` by the call.
    out = in.call(v["ref"].get<std::string>(), v["type"].get<std::string>(), v["call"].get<std::string>(), why);
    return static_cast<bool>(out);
}

// Type, operation and component are all looked up now, so a wrong name is reported while loading
// and not when the action is run.
std::function<void()> ComponentTypes::bind(GameObject& object, const std::string& type, const std::string& operation,
                                           std::string& why) const {
    auto it = types_.find(type);
    if (it == types_.end()) return why = "no component type '" + type + "'", nullptr;
    auto run = it->second.operations.find(operation);
    if (run == it->second.operations.end()) return why = type + " has no operation '" + operation + "'", nullptr;
    Component* component = it->second.find(object);
    if (!component) return why = "the object has no " + type, nullptr;
    Ref<Component> target(component);
    // Copied so that the returned function does not depend on the table entry, whose operations
    // are cleared if the type is added again.
    auto action = run->second;
    return [target, action] {
        // Tested at every run, because the component may have been destroyed since the binding.
        if (target) action(*target);
    };
}

Component* ComponentTypes::create(const std::string& name, GameObject& object) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : &it->second.create(object);
}

// The component must really be of the named type: the registered setters cast to it without a
// check.
bool ComponentTypes::setField(const std::string& type, Component& component, const std::string& field, const FieldInput& in,
                              std::string& why) const {
    auto it = types_.find(type);
    if (it == types_.end()) return why = "unknown type", false;
    auto setter = it->second.fields.find(field);
    if (setter == it->second.fields.end()) return why = "no such field", false;
    return setter->second(component, in, why);
}

}  // namespace engine
