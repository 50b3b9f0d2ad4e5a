#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Forward.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/core/TaskScheduler.h"

namespace engine {

// A piece of behaviour on an object. The engine calls, in this order over its life:
// awake (set-up, once, when its object is first active), onEnable, start (once, before its
// first frame), then every frame update and lateUpdate, onApplicationFocus on focus changes,
// onPointerDown and onPointerUp on presses of the object's collider, onDisable whenever it stops being active and enabled, and onDestroy
// last.
//
// The engine visits a component every frame only when its class overrides update (or
// lateUpdate), which it reads from the class when the component is added: a scene of
// thousands of idle objects costs nothing a frame. Those calls stay protected (not
// private) in components, and component classes are not final, so that it can be read.
class Component : public LifeToken {
public:
    Component() = default;
    virtual ~Component() = default;
    // Components of similar sizes are kept side by side (ComponentPool).
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *object_; }
    Transform& transform() const;
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    template <class T>
    T* getComponent() const;

    // Tasks: run at once up to their first wait; stopped by name (every task of that name),
    // by id, or all together; all end when this component is destroyed.
    TaskId startTask(std::string name, Task task);
    TaskId startTask(Task task) { return startTask(std::string(), std::move(task)); }
    void stopTask(std::string_view name);
    void stopTask(TaskId id);
    void stopAllTasks();
    bool isTaskRunning(std::string_view name) const;

protected:
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onApplicationFocus(bool /*focused*/) {}
    // The pointer went down on this object's collider, and went up after such a press
    // (wherever it is then).
    virtual void onPointerDown() {}
    virtual void onPointerUp() {}

private:
    friend class Engine;
    friend class GameObject;

    GameObject* object_ = nullptr;
    bool enabled_ = true;
    bool awakened_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool inEnabledState_ = false;  // onEnable has run and onDisable not yet
    bool destroyQueued_ = false;
    bool destroyed_ = false;
    std::size_t liveIndex_ = 0;  // place in the engine's list of awakened components
    // Whether the class overrides the per-frame calls, and the component's slot in the
    // engine's list for each (the slot is kept while it is disabled, so that it comes back
    // in its place).
    bool hasUpdate_ = false;
    bool hasLateUpdate_ = false;
    std::size_t updateSlot_ = 0;
    std::size_t lateUpdateSlot_ = 0;
};

namespace detail {
// Names T's per-frame calls from a class derived from T, which may see them though they
// are protected; the type of each pointer says which class declared the call last.
template <class T>
struct FrameCallsOf : T {
    using T::lateUpdate;
    using T::update;
};
// Asked from outside the class: it is whole there, which every compiler needs to take a
// member's address in a constant.
template <class T>
struct FrameCalls {
    static constexpr bool overridesUpdate = !std::is_same_v<decltype(&FrameCallsOf<T>::update), void (Component::*)()>;
    static constexpr bool overridesLateUpdate = !std::is_same_v<decltype(&FrameCallsOf<T>::lateUpdate), void (Component::*)()>;
};
}  // namespace detail

}  // namespace engine

#include "engine/core/GameObject.h"

namespace engine {

template <class T>
T* Component::getComponent() const {
    return object_->getComponent<T>();
}

}  // namespace engine
