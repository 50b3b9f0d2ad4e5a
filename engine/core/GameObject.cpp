/*
 * Keeps the object tree: ownership moves between sibling lists, and cached active flags follow it.
 * A list is either a parent's children or a scene's roots, and siblings() picks it from the
 * current parent, so code that moves an object must take it out before changing the parent.
 * Changes of activity are first gathered over the whole subtree, then given to the engine in one
 * call.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Verify.h"

namespace engine {

GameObject::GameObject(Engine& engine, Scene& scene, std::string name)
    : engine_(engine), rootScene_(&scene), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

Scene& GameObject::scene() const {
    // Only a root keeps a scene pointer, so a child finds its scene by climbing.
    const GameObject* root = this;
    while (root->parent_) root = root->parent_;
    return *root->rootScene_;
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    std::vector<GameObject*> changed;
    refreshActive(changed);
    engine_.onActiveChanged(changed);
}

void GameObject::refreshActive(std::vector<GameObject*>& changed) {
    bool now = activeSelf_ && (parent_ ? parent_->activeInHierarchy_ : true);
    // Descendants depend on this flag alone, so an unchanged one ends the walk. A child switched
    // off itself stays off when its parent comes on, and is not listed.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    changed.push_back(this);
    for (auto& child : children_) child->refreshActive(changed);
}

void GameObject::setParent(GameObject* parent) {
    if (parent == parent_) return;
    // Starts at the new parent itself, so an object cannot become its own parent either.
    for (GameObject* p = parent; p; p = p->parent_) {
        if (p == this) {
            engine_.log().error("cannot move '" + name_ + "' under its own descendant '" + parent->name_ + "'");
            return;
        }
    }
    // Taken while the old parent links still stand: an object becoming a root stays in the scene
    // it was in.
    Scene& home = parent ? parent->scene() : scene();
    // Holds the object while it is in no list; siblings() below already means the new list.
    std::unique_ptr<GameObject> self = detach();
    parent_ = parent;
    rootScene_ = parent ? nullptr : &home;
    siblings().push_back(std::move(self));
    std::vector<GameObject*> changed;
    refreshActive(changed);
    engine_.onActiveChanged(changed);
}

std::vector<GameObject*> GameObject::children() const {
    std::vector<GameObject*> list;
    list.reserve(children_.size());
    for (const auto& child : children_) list.push_back(child.get());
    return list;
}

GameObject* GameObject::findChild(std::string_view path) const {
    const GameObject* at = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view segment = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (const auto& child : at->children_) {
            if (child->name_ == segment) {
                next = child.get();
                break;
            }
        }
        if (!next) return nullptr;
        at = next;
        // The last segment leaves an empty rest, which ends the loop; "Panel/" therefore finds the
        // same child as "Panel".
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    // An empty path takes no step and gives null, not this object.
    return at == this ? nullptr : const_cast<GameObject*>(at);
}

std::string GameObject::path() const {
    return parent_ ? parent_->path() + "/" + name_ : name_;
}

std::size_t GameObject::siblingIndex() const {
    auto& list = const_cast<GameObject*>(this)->siblings();
    auto it = std::find_if(list.begin(), list.end(), [this](const auto& o) { return o.get() == this; });
    return static_cast<std::size_t>(it - list.begin());
}

void GameObject::setSiblingIndex(std::size_t index) {
    auto& list = siblings();
    std::size_t from = siblingIndex();
    index = std::min(index, list.size() - 1);
    if (from == index) return;
    auto moved = std::move(list[from]);
    // The index is the final place, counted after the removal: in A, B, C, moving A to 2 leaves B,
    // C and then gives B, C, A.
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(moved));
}

void GameObject::setAsLastSibling() { setSiblingIndex(siblings().size() - 1); }

Component& GameObject::attach(std::unique_ptr<Component> component) {
    // Set before the engine is told, so the component already knows its object then.
    component->object_ = this;
    Component& added = *component;
    components_.push_back(std::move(component));
    engine_.onComponentAdded(added);
    return added;
}

std::vector<std::unique_ptr<GameObject>>& GameObject::siblings() {
    return parent_ ? parent_->children_ : rootScene_->roots_;
}

std::unique_ptr<GameObject> GameObject::detach() {
    auto& list = siblings();
    // Looked for from the end: the object that goes is most often the last one made, or the
    // last root of a scene being unloaded.
    auto found = std::find_if(list.rbegin(), list.rend(), [this](const auto& o) { return o.get() == this; });
    // An object is always among its parent's children, or its scene's roots.
    NURA_VERIFY(found != list.rend());
    // A reverse iterator's base is one past its element, so one step back gives the element to
    // erase.
    auto it = std::prev(found.base());
    std::unique_ptr<GameObject> self = std::move(*it);
    list.erase(it);
    return self;
}

}  // namespace engine
