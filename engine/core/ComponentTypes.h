#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

// What a saved object tree gives for one field of a component: the value as written, the
// objects of the same tree by their paths, and its assets (models, pictures, clips) by
// their paths, decoded as the field's type asks.
class FieldInput {
public:
    explicit FieldInput(const nlohmann::json& value) : value_(value) {}
    virtual ~FieldInput() = default;
    const nlohmann::json& value() const { return value_; }
    // The object at a path of names from the tree's root ("" is the root); null when none.
    virtual GameObject* object(const std::string& path) const = 0;
    // The asset at a path of the tree's store as the given type; null, with the reason, when
    // there is none or it is of another kind.
    [[nodiscard]] virtual std::shared_ptr<const void> asset(const std::string& path, std::type_index type, std::string& why) const = 0;
    // The same input for another value (an item of a list).
    virtual std::unique_ptr<FieldInput> with(const nlohmann::json& value) const = 0;
    // An operation of a component of the tree, to be run later (a button's press); empty,
    // with the reason, when there is no such component or operation.
    virtual std::function<void()> call(const std::string& path, const std::string& type, const std::string& operation,
                                       std::string& why) const = 0;

private:
    const nlohmann::json& value_;
};

// Field readers: each says why when the value does not fit.
[[nodiscard]] bool readField(const FieldInput& in, bool& out, std::string& why);
[[nodiscard]] bool readField(const FieldInput& in, int& out, std::string& why);
[[nodiscard]] bool readField(const FieldInput& in, float& out, std::string& why);
[[nodiscard]] bool readField(const FieldInput& in, double& out, std::string& why);
[[nodiscard]] bool readField(const FieldInput& in, std::string& out, std::string& why);
[[nodiscard]] bool readField(const FieldInput& in, Vec2& out, std::string& why);
[[nodiscard]] bool readField(const FieldInput& in, Vec3& out, std::string& why);
[[nodiscard]] bool readField(const FieldInput& in, Color& out, std::string& why);
// An object of the tree: {"ref": "Path/To/Object"}, or null for none.
[[nodiscard]] bool readField(const FieldInput& in, Ref<GameObject>& out, std::string& why);
[[nodiscard]] bool readObjectPointer(const FieldInput& in, GameObject*& out, std::string& why);
// An operation of a component: {"ref": PATH, "type": TYPE, "call": OPERATION}.
[[nodiscard]] bool readField(const FieldInput& in, std::function<void()>& out, std::string& why);

// A component on an object of the tree: {"ref": "Path"}, its first component of the type.
template <class T>
requires std::is_base_of_v<Component, T>
[[nodiscard]] bool readField(const FieldInput& in, Ref<T>& out, std::string& why) {
    GameObject* object = nullptr;
    if (!readObjectPointer(in, object, why)) return false;
    T* component = object ? object->getComponent<T>() : nullptr;
    if (object && !component) {
        why = "the object there has no such component";
        return false;
    }
    out = component;
    return true;
}

// An asset of the tree's store: {"asset": "files/earth.glb"}, or null for none.
template <class T>
[[nodiscard]] bool readField(const FieldInput& in, std::shared_ptr<const T>& out, std::string& why) {
    if (in.value().is_null()) {
        out.reset();
        return true;
    }
    if (!in.value().is_object() || !in.value().contains("asset") || !in.value()["asset"].is_string()) {
        why = "expected {\"asset\": PATH}";
        return false;
    }
    auto found = in.asset(in.value()["asset"].get<std::string>(), std::type_index(typeid(T)), why);
    if (!found) return false;
    out = std::static_pointer_cast<const T>(found);
    return true;
}

template <class T>
[[nodiscard]] bool readField(const FieldInput& in, std::vector<T>& out, std::string& why) {
    if (!in.value().is_array()) {
        why = "expected a list";
        return false;
    }
    std::vector<T> items;
    for (std::size_t i = 0; i < in.value().size(); ++i) {
        T item{};
        if (!readField(*in.with(in.value()[i]), item, why)) {
            why = "item " + std::to_string(i) + ": " + why;
            return false;
        }
        items.push_back(std::move(item));
    }
    out = std::move(items);
    return true;
}

// A table of texts to values: a JSON object.
template <class T>
[[nodiscard]] bool readField(const FieldInput& in, std::map<std::string, T>& out, std::string& why) {
    if (!in.value().is_object()) {
        why = "expected an object";
        return false;
    }
    std::map<std::string, T> items;
    for (const auto& [key, value] : in.value().items()) {
        T item{};
        if (!readField(*in.with(value), item, why)) {
            why = "'" + key + "': " + why;
            return false;
        }
        items.emplace(key, std::move(item));
    }
    out = std::move(items);
    return true;
}

// The component types that a saved object tree may name, each with its fields: a type is
// registered once under its name, with a reader for each field it takes.
class ComponentTypes {
public:
    using Setter = std::function<bool(Component&, const FieldInput&, std::string& why)>;

private:
    struct Entry {
        std::function<Component&(GameObject&)> create;
        std::function<Component*(GameObject&)> find;
        std::map<std::string, Setter> fields;
        std::map<std::string, std::function<void(Component&)>> operations;
    };

public:
    template <class T>
    class Type {
    public:
        // A field read straight into a member (of the type or of a class it derives from).
        template <class V, class Owner>
        requires std::is_base_of_v<Owner, T> Type& field(const std::string& name, V Owner::*member) {
            entry_.fields[name] = [member](Component& c, const FieldInput& in, std::string& why) {
                return readField(in, static_cast<Owner&>(static_cast<T&>(c)).*member, why);
            };
            return *this;
        }
        // A field given to a setter of the component's own.
        template <class V>
        Type& field(const std::string& name, std::function<void(T&, V)> set) {
            entry_.fields[name] = [set](Component& c, const FieldInput& in, std::string& why) {
                V value{};
                if (!readField(in, value, why)) return false;
                set(static_cast<T&>(c), std::move(value));
                return true;
            };
            return *this;
        }

        // An operation without arguments that a saved tree may bind (to a button, say).
        Type& operation(const std::string& name, std::function<void(T&)> run) {
            entry_.operations[name] = [run](Component& c) { run(static_cast<T&>(c)); };
            return *this;
        }

    private:
        friend class ComponentTypes;
        explicit Type(Entry& entry) : entry_(entry) {}
        Entry& entry_;
    };

    template <class T>
    requires std::is_base_of_v<Component, T> Type<T> add(const std::string& name) {
        Entry& entry = types_[name];
        entry.create = [](GameObject& object) -> Component& { return object.addComponent<T>(); };
        entry.find = [](GameObject& object) -> Component* { return object.getComponent<T>(); };
        entry.fields.clear();
        entry.operations.clear();
        return Type<T>(entry);
    }

    bool has(const std::string& name) const { return types_.contains(name); }
    // Adds a component of a registered type to the object; null when the type is unknown.
    Component* create(const std::string& name, GameObject& object) const;
    // Sets one field; false, with the reason, for an unknown field or a value that does not fit.
    [[nodiscard]] bool setField(const std::string& type, Component& component, const std::string& field, const FieldInput& in,
                                std::string& why) const;
    // An operation of the object's component of that type, bound to it for later: it does
    // nothing once the component is gone. Empty, with the reason, when there is none.
    std::function<void()> bind(GameObject& object, const std::string& type, const std::string& operation, std::string& why) const;

private:
    std::map<std::string, Entry> types_;
};

}  // namespace engine
