/*
 * Spreads the copying of loaded objects over several frames: the static InstanceAsync hands the
 * list to the instance that awoke last, whose task makes one copy, waits a frame and goes on.
 * Without a live instance the call does nothing.
 */
#include "app/content/InstantateAsyncManager.h"

#include "engine/core/Engine.h"
#include "engine/storage/BundleObjects.h"

engine::Ref<InstantateAsyncManager> InstantateAsyncManager::Instance;

void InstantateAsyncManager::awake() { Instance = this; }

void InstantateAsyncManager::onDestroy() {
    // Only the registered instance clears the pointer, so one that replaced it in awake stays
    // registered.
    if (Instance.get() == this) Instance.reset();
}

void InstantateAsyncManager::InstanceAsync(Objects objects, engine::GameObject& self) {
    if (!Instance) return;
    Instance->startTask(Instance->InstanceObjects(std::move(objects), &self));
}

engine::Task InstantateAsyncManager::InstanceObjects(Objects objects, engine::Ref<engine::GameObject> self) {
    if (!self) co_return;
    self->setActive(false);
    for (const auto& object : objects) {
        if (object) engine::BundleObjects::instantiate(engine(), *object, self.get());
        co_await engine::nextFrame();
        // The parent went while the copies were made: nothing is left to make them under.
        if (!self) co_return;
    }
    self->setActive(true);
}
