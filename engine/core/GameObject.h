#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Forward.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {

namespace detail {
template <class T>
struct FrameCalls;
}  // namespace detail

// An object of a scene: a name, a tag, a layer, an active flag, a place in the hierarchy
// (parent and ordered children; sibling order is draw order), a transform and components.
// A scene owns its root objects, an object owns its children and components. Make objects
// with Scene::createObject or Engine::createObject; destroy them with Engine::destroy.
class GameObject : public LifeToken {
public:
    GameObject(Engine& engine, Scene& scene, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    Engine& engine() const { return engine_; }
    // The scene that holds this object's root.
    Scene& scene() const;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    GameObject* parent() const { return parent_; }
    // Moves this object under another parent (nullptr: a root of its scene), as its last
    // child. The local transform is kept as it is.
    void setParent(GameObject* parent);
    std::size_t childCount() const { return children_.size(); }
    GameObject& child(std::size_t index) const { return *children_.at(index); }
    std::vector<GameObject*> children() const;
    // A direct child by name, or a path of names ("Panel/Button") through the descendants;
    // inactive children are found too.
    GameObject* findChild(std::string_view path) const;
    // The names from the root down to this object, joined with "/".
    std::string path() const;

    std::size_t siblingIndex() const;
    void setSiblingIndex(std::size_t index);
    void setAsLastSibling();
    void setAsFirstSibling() { setSiblingIndex(0); }

    template <class T, class... Args>
    T& addComponent(Args&&... args);
    template <class T>
    T* getComponent() const;
    template <class T>
    std::vector<T*> getComponents() const;
    // This object's first component of type T, else the first in its descendants.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    bool isDestroyQueued() const { return destroyQueued_; }

private:
    friend class Engine;
    friend class Scene;

    Component& attach(std::unique_ptr<Component> component);
    std::vector<std::unique_ptr<GameObject>>& siblings();
    std::unique_ptr<GameObject> detach();
    // Recomputes the cached active-in-hierarchy flags of this subtree; objects whose flag
    // changed are appended in hierarchy order.
    void refreshActive(std::vector<GameObject*>& changed);

    Engine& engine_;
    Scene* rootScene_;  // set on root objects only
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyQueued_ = false;
    Transform transform_;
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T, class... Args>
T& GameObject::addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    component->hasUpdate_ = detail::FrameCalls<T>::overridesUpdate;
    component->hasLateUpdate_ = detail::FrameCalls<T>::overridesLateUpdate;
    T& added = *component;
    attach(std::move(component));
    return added;
}

template <class T>
T* GameObject::getComponent() const {
    for (const auto& c : components_)
        if (auto* found = dynamic_cast<T*>(c.get())) return found;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponents() const {
    std::vector<T*> found;
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) found.push_back(t);
    return found;
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* own = getComponent<T>()) return own;
    for (const auto& child : children_)
        if (auto* found = child->getComponentInChildren<T>(includeInactive)) return found;
    return nullptr;
}

}  // namespace engine
