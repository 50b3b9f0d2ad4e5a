/*
 * Carries out a component's requests by passing them on: memory to ComponentPool, enabling and
 * tasks to the engine reached through the owning object. That object must therefore be set before
 * most of these calls.
 */
#include "engine/core/Component.h"

#include "engine/core/ComponentPool.h"
#include "engine/core/Engine.h"

namespace engine {

void* Component::operator new(std::size_t size) { return ComponentPool::allocate(size); }

// The virtual destructor makes `size` that of the real class, so the block returns to the size
// class it came from.
void Component::operator delete(void* block, std::size_t size) noexcept { ComponentPool::release(block, size); }

Transform& Component::transform() const { return object_->transform(); }

Engine& Component::engine() const { return object_->engine(); }

void Component::setEnabled(bool enabled) {
    // Setting the same value again must not trigger another refresh.
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    engine().refreshEnabledState(*this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }

TaskId Component::startTask(std::string name, Task task) {
    // A destroyed component's tasks have been stopped for good; a new one would outlive it.
    if (destroyed_) return 0;
    return engine().tasks().start(this, std::move(name), std::move(task));
}

void Component::stopTask(std::string_view name) { engine().tasks().stop(this, name); }

void Component::stopTask(TaskId id) { engine().tasks().stop(id); }

void Component::stopAllTasks() { engine().tasks().stopAll(this); }

bool Component::isTaskRunning(std::string_view name) const { return engine().tasks().isRunning(this, name); }

}  // namespace engine
