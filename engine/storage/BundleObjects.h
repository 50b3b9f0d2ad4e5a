#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Forward.h"
#include "engine/core/Ref.h"

namespace engine {

struct LoadedAsset;

// Makes the objects of a loaded asset's tree in the active scene: names, tags, layers,
// active flags, transforms, children, and components by their registered type names with
// their fields, references to objects of the same tree by path and to its decoded files.
// What cannot be made is said in the log and left out: an unknown component type (the
// object is made without it), an unknown field or a value that does not fit (the field
// keeps its value). The components are set up once every field is in place.
//
// Made here and now, or step by step over frames: each step makes objects until its time
// is spent; the tree stays inactive, and its fields unset, until the last object is there.
class BundleObjects {
public:
    // The whole tree at once; returns the root.
    static GameObject& instantiate(Engine& engine, const LoadedAsset& asset, GameObject* parent = nullptr);

    // Makes the root (inactive) under the parent; the rest comes with the steps.
    BundleObjects(Engine& engine, std::shared_ptr<const LoadedAsset> asset, GameObject* parent = nullptr);
    ~BundleObjects();
    BundleObjects(const BundleObjects&) = delete;
    BundleObjects& operator=(const BundleObjects&) = delete;

    // True once the tree is whole and set up, or once its root is gone (destroyed by
    // someone else on the way: nothing more is made).
    bool step(std::chrono::microseconds budget);
    bool isDone() const { return done_; }
    // The share of the tree's objects made, 1 once set up.
    float progress() const;
    // Null once destroyed.
    GameObject* root() const;

private:
    struct Pending;
    struct Fields;
    void make(const Pending& pending);
    void addComponents(GameObject& object, const nlohmann::json& node);
    void finish();

    Engine& engine_;
    std::shared_ptr<const LoadedAsset> asset_;
    Ref<GameObject> root_;
    std::vector<Pending> stack_;
    std::vector<Fields> fields_;
    std::size_t total_ = 0;
    std::size_t made_ = 0;
    bool done_ = false;
};

}  // namespace engine
