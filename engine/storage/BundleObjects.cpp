/*
 * Builds live objects from a decoded tree in two passes. The constructor makes the root at once
 * and leaves it inactive; step() then takes waiting nodes off a stack, and make() creates each
 * object, places it, adds its components and pushes its children. Component fields are not set on
 * the way but queued, and finish() applies them when the stack is empty, then gives the root its
 * active flag. Both queues point into the asset's description, so the asset has to stay alive and
 * unchanged until the build is done.
 */
#include "engine/storage/BundleObjects.h"

#include <vector>

#include "engine/core/ComponentTypes.h"
#include "engine/core/Engine.h"
#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"
#include "engine/storage/BundleLoad.h"

namespace engine {

namespace {

// The input a component field is read from when it may name objects, files or operations of the
// tree. It holds references, so the root and the asset must outlive it; finish() makes one for
// each value and drops it at once.
class TreeInput : public FieldInput {
public:
    TreeInput(const nlohmann::json& value, GameObject& root, const LoadedAsset& asset, const ComponentTypes& types)
        : FieldInput(value), root_(root), asset_(asset), types_(types) {}

    // Walks down from the root one name at a time: "arm/hand" looks for "arm" among the root's
    // children, then "hand" among those of "arm". An empty path gives the root itself, whose own
    // name is not part of a path. Among siblings of the same name the first is taken, and a name
    // not found ends the walk with null.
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
        // The value goes out as a pointer to void, so this comparison is what keeps a field from
        // reading a file as another type.
        if (it->second.type != type) {
            why = "'" + path + "' is not of the kind the field takes";
            return nullptr;
        }
        return it->second.value;
    }
    // A value nested in this one keeps the same root and files, so its paths are still counted
    // from the tree's root.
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

// An object of the tree, named in a log line by its path from the tree's root: the path is
// made only when a line is written.
struct Where {
    const GameObject* object;
    const GameObject* root;
    std::string text() const {
        std::string path = object->name();
        // The walk stops at the tree's root, so objects above it stay out of the text. Unlike the
        // paths object() takes, this one begins with the root's name.
        for (const GameObject* at = object; at != root && at->parent(); at = at->parent()) path = at->parent()->name() + "/" + path;
        return path;
    }
};

// Reads one plain value of a node. A missing key gives false silently; a value that does not fit
// gives false with a warning, so callers apply a value on true alone.
template <class T>
bool readInto(const nlohmann::json& node, const char* key, T& out, Log& log, const Where& where) {
    if (!node.contains(key)) return false;
    // A plain value has no tree around it: object paths find nothing, and files and operations are
    // refused with a reason.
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
    log.warning("bundle object " + where.text() + ": " + key + ": " + why);
    return false;
}

void place(GameObject& object, const nlohmann::json& node, Log& log, const Where& where) {
    Transform& t = object.transform();
    Vec3 v3;
    Vec2 v2;
    if (readInto(node, "position", v3, log, where)) t.setLocalPosition(v3);
    if (readInto(node, "rotation", v3, log, where)) t.setLocalEulerAngles(v3);
    if (readInto(node, "scale", v3, log, where)) t.setLocalScale(v3);
    if (readInto(node, "size", v2, log, where)) t.setSize(v2);
    if (readInto(node, "pivot", v2, log, where)) t.setPivot(v2);
    // Both anchors are set in one call, so they start from the present ones: a node that gives
    // just "anchorMin" keeps the maximum it had.
    Vec2 anchorMin = t.anchorMin(), anchorMax = t.anchorMax();
    bool anchored = readInto(node, "anchorMin", anchorMin, log, where);
    // The read stands left of the ||, since the other way round a node with "anchorMin" would
    // never have its "anchorMax" read.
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

// The number of objects in a node's subtree, as far down as children are read.
std::size_t countObjects(const nlohmann::json& node, int depth) {
    // A node counts even when it is not an object, because make() creates an object for it too.
    // The depth test is the same as in make(), which keeps the total equal to what an undisturbed
    // build makes. A root with two children, one of them with a child of its own, gives 4.
    std::size_t n = 1;
    if (!node.is_object() || !node.contains("children") || !node["children"].is_array() ||
        static_cast<std::size_t>(depth) >= kJsonDepthLimit)
        return n;
    for (const auto& child : node["children"]) n += countObjects(child, depth + 1);
    return n;
}

}  // namespace

// An object still to be made. The parent reference turns null when the parent is destroyed;
// hasParent tells that case from a tree that was given no parent.
struct BundleObjects::Pending {
    const nlohmann::json* node;
    Ref<GameObject> parent;
    bool hasParent;
    int depth;
};

struct BundleObjects::Fields {
    Component* component;
    std::string type;
    const nlohmann::json* fields;
};

BundleObjects::BundleObjects(Engine& engine, std::shared_ptr<const LoadedAsset> asset, GameObject* parent)
    : engine_(engine), asset_(std::move(asset)) {
    const nlohmann::json& description = asset_->description;
    // Counted before the first make(), as progress() divides by it.
    total_ = countObjects(description, 0);
    make({&description, Ref<GameObject>(parent), parent != nullptr, 0});
}

// Defined here because the vectors of Pending and Fields can be destroyed only where both types
// are complete.
BundleObjects::~BundleObjects() = default;

GameObject* BundleObjects::root() const { return root_.get(); }

float BundleObjects::progress() const {
    if (done_) return 1;
    // The extra one stands for finish(): with 4 of 4 objects made this reads 0.8, and 1 comes with
    // done_.
    return static_cast<float>(made_) / static_cast<float>(total_ + 1);
}

GameObject& BundleObjects::instantiate(Engine& engine, const LoadedAsset& asset, GameObject* parent) {
    // The asset outlives the call: it is shared without being owned.
    BundleObjects build(engine, std::shared_ptr<const LoadedAsset>(std::shared_ptr<const LoadedAsset>(), &asset), parent);
    // No elapsed time reaches this budget, so the step does not break off between objects.
    build.step(std::chrono::microseconds::max());
    return *build.root();
}

bool BundleObjects::step(std::chrono::microseconds budget) {
    if (done_) return true;
    auto start = std::chrono::steady_clock::now();
    while (!stack_.empty() && root_) {
        // Moved out before make() runs, which pushes children onto the same vector and could leave
        // a reference to its last element dangling. The time is checked after the work, so even a
        // budget of zero takes one node a step.
        Pending next = std::move(stack_.back());
        stack_.pop_back();
        // A parent destroyed on the way takes its subtree with it.
        if (!next.hasParent || next.parent) make(next);
        // In the budget's own unit, so that the largest budget does not overflow.
        if (std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start) >= budget) break;
    }
    if (!root_) {
        done_ = true;
        return true;
    }
    // The last object and finish() share a step; the time finish() takes is not held against the
    // budget.
    if (stack_.empty()) finish();
    return done_;
}

// One object of the tree, with its components; its children wait on the stack, the first
// on top, so that the tree is made in its own order.
void BundleObjects::make(const Pending& pending) {
    Log& log = engine_.log();
    const nlohmann::json& node = *pending.node;
    GameObject& object = engine_.createObject(nameOf(node, "Object"), pending.parent.get());
    // Counted ahead of the checks below, as countObjects() does.
    ++made_;
    if (pending.depth == 0) {
        root_ = &object;
        object.setActive(false);
    }
    // Made after root_ is set, since its text ends at the root.
    Where where{&object, root_.get()};
    if (!node.is_object()) return log.warning("bundle object " + where.text() + ": not an object");
    place(object, node, log, where);
    bool active = true;
    // The flag is read for the root too, so that a bad value is logged, but it is not applied
    // there: finish() does that.
    if (readInto(node, "active", active, log, where) && pending.depth > 0) object.setActive(active);
    addComponents(object, node);
    if (!node.contains("children")) return;
    if (!node["children"].is_array() || static_cast<std::size_t>(pending.depth) >= kJsonDepthLimit)
        return log.warning("bundle object " + where.text() + ": its children cannot be read");
    const auto& children = node["children"];
    // Pushed in reverse: for children A and B, B goes in first, so A comes off next and its whole
    // subtree is made before B.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        stack_.push_back({&*it, Ref<GameObject>(&object), true, pending.depth + 1});
}

// Needs a living root, which step() has checked. A field that cannot be set is logged and the rest
// still go in.
void BundleObjects::finish() {
    // Fields go in once every object is there, so that references find what they name.
    for (const auto& f : fields_)
        for (const auto& [field, value] : f.fields->items()) {
            TreeInput in(value, *root_, *asset_, engine_.componentTypes());
            std::string why;
            if (!engine_.componentTypes().setField(f.type, *f.component, field, in, why))
                engine_.log().warning("bundle object " + Where{&f.component->gameObject(), root_.get()}.text() + ": " + f.type + "." +
                                      field + ": " + why);
        }
    fields_.clear();
    const nlohmann::json& description = asset_->description;
    bool active = true;
    // Read without a warning, as make() has already logged a value that does not fit; the root is
    // then active.
    if (description.is_object() && description.contains("active") && description["active"].is_boolean())
        active = description["active"].get<bool>();
    root_->setActive(active);
    done_ = true;
}

void BundleObjects::addComponents(GameObject& object, const nlohmann::json& node) {
    if (!node.contains("components")) return;
    Where where{&object, root_.get()};
    if (!node["components"].is_array()) return engine_.log().warning("bundle object " + where.text() + ": its components cannot be read");
    for (const auto& entry : node["components"]) {
        std::string type = entry.is_object() && entry.contains("type") && entry["type"].is_string() ? entry["type"].get<std::string>() : "";
        Component* component = engine_.componentTypes().create(type, object);
        if (!component) {
            engine_.log().warning("bundle object " + where.text() + ": no component type '" + type + "'; the object is made without it");
            continue;
        }
        bool enabled = true;
        if (readInto(entry, "enabled", enabled, engine_.log(), where)) component->setEnabled(enabled);
        // Queued, since a field may name an object that is not made yet. A "fields" that is not an
        // object is passed over without a log line.
        if (entry.contains("fields") && entry["fields"].is_object()) fields_.push_back({component, type, &entry["fields"]});
    }
}

}  // namespace engine
