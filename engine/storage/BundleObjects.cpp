#include "engine/storage/BundleObjects.h"

#include <vector>

#include "engine/core/ComponentTypes.h"
#include "engine/core/Engine.h"
#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"
#include "engine/storage/BundleLoad.h"

namespace engine {

namespace {

struct PendingFields {
    Component* component;
    std::string type;
    std::string where;  // the object's path, for the log
    const nlohmann::json* fields;
};

class TreeInput : public FieldInput {
public:
    TreeInput(const nlohmann::json& value, GameObject& root, const LoadedAsset& asset, const ComponentTypes& types)
        : FieldInput(value), root_(root), asset_(asset), types_(types) {}

    GameObject* object(const std::string& path) const override {
        GameObject* at = &root_;
        std::size_t start = 0;
        while (at && start < path.size()) {
            std::size_t end = path.find('/', start);
            if (end == std::string::npos) end = path.size();
            std::string name = path.substr(start, end - start);
            GameObject* next = nullptr;
            for (GameObject* child : at->children())
                if (child->name() == name) {
                    next = child;
                    break;
                }
            at = next;
            start = end + 1;
        }
        return at;
    }
    std::shared_ptr<const void> asset(const std::string& path, std::type_index type, std::string& why) const override {
        auto it = asset_.files.find(path);
        if (it == asset_.files.end()) {
            why = "no file '" + path + "' in the bundle";
            return nullptr;
        }
        if (it->second.type != type) {
            why = "'" + path + "' is not of the kind the field takes";
            return nullptr;
        }
        return it->second.value;
    }
    std::unique_ptr<FieldInput> with(const nlohmann::json& value) const override {
        return std::make_unique<TreeInput>(value, root_, asset_, types_);
    }
    std::function<void()> call(const std::string& path, const std::string& type, const std::string& operation,
                               std::string& why) const override {
        GameObject* target = object(path);
        if (!target) {
            why = "no object at '" + path + "'";
            return nullptr;
        }
        return types_.bind(*target, type, operation, why);
    }

private:
    GameObject& root_;
    const LoadedAsset& asset_;
    const ComponentTypes& types_;
};

template <class T>
bool readInto(const nlohmann::json& node, const char* key, T& out, Log& log, const std::string& where) {
    if (!node.contains(key)) return false;
    struct Plain : FieldInput {
        using FieldInput::FieldInput;
        GameObject* object(const std::string&) const override { return nullptr; }
        std::shared_ptr<const void> asset(const std::string&, std::type_index, std::string& why) const override {
            why = "not here";
            return nullptr;
        }
        std::unique_ptr<FieldInput> with(const nlohmann::json& value) const override { return std::make_unique<Plain>(value); }
        std::function<void()> call(const std::string&, const std::string&, const std::string&, std::string& why) const override {
            why = "not here";
            return nullptr;
        }
    } in(node[key]);
    std::string why;
    if (readField(in, out, why)) return true;
    log.warning("bundle object " + where + ": " + key + ": " + why);
    return false;
}

void place(GameObject& object, const nlohmann::json& node, Log& log, const std::string& where) {
    Transform& t = object.transform();
    Vec3 v3;
    Vec2 v2;
    if (readInto(node, "position", v3, log, where)) t.setLocalPosition(v3);
    if (readInto(node, "rotation", v3, log, where)) t.setLocalEulerAngles(v3);
    if (readInto(node, "scale", v3, log, where)) t.setLocalScale(v3);
    if (readInto(node, "size", v2, log, where)) t.setSize(v2);
    if (readInto(node, "pivot", v2, log, where)) t.setPivot(v2);
    Vec2 anchorMin = t.anchorMin(), anchorMax = t.anchorMax();
    bool anchored = readInto(node, "anchorMin", anchorMin, log, where);
    anchored = readInto(node, "anchorMax", anchorMax, log, where) || anchored;
    if (anchored) t.setAnchors(anchorMin, anchorMax);
    std::string tag;
    if (readInto(node, "tag", tag, log, where)) object.setTag(tag);
    int layer = 0;
    if (readInto(node, "layer", layer, log, where)) object.setLayer(layer);
}

std::string nameOf(const nlohmann::json& node, const std::string& fallback) {
    return node.is_object() && node.contains("name") && node["name"].is_string() ? node["name"].get<std::string>() : fallback;
}

void addComponents(Engine& engine, GameObject& object, const nlohmann::json& node, const std::string& where,
                   std::vector<PendingFields>& pending) {
    if (!node.contains("components")) return;
    if (!node["components"].is_array()) return engine.log().warning("bundle object " + where + ": its components cannot be read");
    for (const auto& entry : node["components"]) {
        std::string type = entry.is_object() && entry.contains("type") && entry["type"].is_string() ? entry["type"].get<std::string>() : "";
        Component* component = engine.componentTypes().create(type, object);
        if (!component) {
            engine.log().warning("bundle object " + where + ": no component type '" + type + "'; the object is made without it");
            continue;
        }
        bool enabled = true;
        if (readInto(entry, "enabled", enabled, engine.log(), where)) component->setEnabled(enabled);
        if (entry.contains("fields") && entry["fields"].is_object()) pending.push_back({component, type, where, &entry["fields"]});
    }
}

// The object of a node and its subtree. The root is held inactive while it is made.
GameObject& build(Engine& engine, const nlohmann::json& node, GameObject* parent, const std::string& where,
                  std::vector<PendingFields>& pending, int depth) {
    Log& log = engine.log();
    GameObject& object = engine.createObject(nameOf(node, "Object"), parent);
    if (depth == 0) object.setActive(false);
    if (!node.is_object()) {
        log.warning("bundle object " + where + ": not an object");
        return object;
    }
    place(object, node, log, where);
    bool active = true;
    if (readInto(node, "active", active, log, where) && depth > 0) object.setActive(active);
    addComponents(engine, object, node, where, pending);
    if (!node.contains("children")) return object;
    if (!node["children"].is_array() || static_cast<std::size_t>(depth) >= kJsonDepthLimit) {
        log.warning("bundle object " + where + ": its children cannot be read");
        return object;
    }
    for (const auto& child : node["children"]) build(engine, child, &object, where + "/" + nameOf(child, "Object"), pending, depth + 1);
    return object;
}

}  // namespace

GameObject& BundleObjects::instantiate(Engine& engine, const LoadedAsset& asset, GameObject* parent) {
    std::vector<PendingFields> pending;
    const nlohmann::json& description = asset.description;
    std::string rootName = nameOf(description, asset.name);
    GameObject& root = build(engine, description, parent, rootName, pending, 0);
    // Fields go in once every object is there, so that references find what they name.
    for (const auto& p : pending)
        for (const auto& [field, value] : p.fields->items()) {
            TreeInput in(value, root, asset, engine.componentTypes());
            std::string why;
            if (!engine.componentTypes().setField(p.type, *p.component, field, in, why))
                engine.log().warning("bundle object " + p.where + ": " + p.type + "." + field + ": " + why);
        }
    bool active = true;
    if (description.is_object() && description.contains("active") && description["active"].is_boolean())
        active = description["active"].get<bool>();
    root.setActive(active);
    return root;
}

}  // namespace engine
