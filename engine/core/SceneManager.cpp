/*
 * Keeps a registry of scene builders and a queue of loads, and swaps the active scene when the
 * frame loop calls runSwitchOver. Every load request, immediate or background, goes through
 * enqueue, so none replaces the scene during the call that asks for it. Only the load at the front
 * of the queue advances.
 */
#include "engine/core/SceneManager.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

namespace engine {

// Both scenes exist from the start, so activeScene and keptScene can be used before the first
// load. Their build index of -1 marks a scene that was not built from the registry.
SceneManager::SceneManager(Engine& engine)
    : engine_(engine), active_(std::make_unique<Scene>(engine, "", -1)), kept_(std::make_unique<Scene>(engine, "KeptAcrossLoads", -1)) {}

SceneManager::~SceneManager() = default;

void SceneManager::registerScene(std::string name, int buildIndex, SceneBuilder builder) {
    // Either match removes an entry, so names and build indices both stay unique; one call can
    // replace two entries. It also invalidates pointers that findEntry returned earlier.
    std::erase_if(entries_, [&](const Entry& e) { return e.name == name || e.buildIndex == buildIndex; });
    entries_.push_back({std::move(name), buildIndex, std::move(builder)});
}

std::optional<std::string> SceneManager::sceneNameAt(int buildIndex) const {
    const Entry* entry = findEntry(buildIndex);
    return entry ? std::optional<std::string>(entry->name) : std::nullopt;
}

bool SceneManager::hasScene(std::string_view name) const { return findEntry(name) != nullptr; }

const std::string& SceneManager::activeSceneName() const { return active_->name(); }

bool SceneManager::loadScene(std::string_view name) { return enqueue(findEntry(name), false, name) != nullptr; }

bool SceneManager::loadScene(int buildIndex) { return enqueue(findEntry(buildIndex), false, "#" + std::to_string(buildIndex)) != nullptr; }

std::shared_ptr<SceneLoad> SceneManager::loadSceneAsync(std::string_view name, SwitchOver switchOver) {
    auto load = enqueue(findEntry(name), true, name);
    if (load) load->setAllowSwitchOver(switchOver == SwitchOver::Allowed);
    return load;
}

std::shared_ptr<SceneLoad> SceneManager::loadSceneAsync(int buildIndex) {
    return enqueue(findEntry(buildIndex), true, "#" + std::to_string(buildIndex));
}

void SceneManager::release(const std::shared_ptr<SceneLoad>& load) {
    // A load that has already switched over has left the queue, so releasing it does nothing and
    // logs nothing.
    if (std::erase(queue_, load) > 0) engine_.log().info("scene load of '" + load->sceneName() + "' released");
}

void SceneManager::keepAcrossLoads(GameObject& object) {
    // Only roots can change scene, so the whole tree above and below the object moves with it.
    GameObject* root = &object;
    while (root->parent()) root = root->parent();
    if (&root->scene() == kept_.get()) return;
    engine_.moveRootToScene(*root, *kept_);
}

const SceneManager::Entry* SceneManager::findEntry(std::string_view name) const {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; });
    return it == entries_.end() ? nullptr : &*it;
}

const SceneManager::Entry* SceneManager::findEntry(int buildIndex) const {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.buildIndex == buildIndex; });
    return it == entries_.end() ? nullptr : &*it;
}

std::shared_ptr<SceneLoad> SceneManager::enqueue(const Entry* entry, bool background, std::string_view asked) {
    if (!entry) {
        engine_.log().error("scene '" + std::string(asked) + "' is not registered; nothing loaded");
        return nullptr;
    }
    auto load = std::make_shared<SceneLoad>(entry->name, entry->buildIndex, true);
    // An immediate load starts at the held progress, so it skips the frame counting and can switch
    // over as soon as it reaches the front.
    if (!background) load->progress_ = SceneLoad::kHeldProgress;
    queue_.push_back(load);
    return load;
}

void SceneManager::runSwitchOver() {
    if (queue_.empty()) return;
    auto load = queue_.front();
    if (load->progress_ < SceneLoad::kHeldProgress) {
        ++load->framesLoaded_;
        // With 3 background frames the progress goes 0.3, 0.6, 0.9, and an allowed load switches
        // over in that same third call.
        load->progress_ =
            load->framesLoaded_ >= backgroundLoadFrames_
                ? SceneLoad::kHeldProgress
                : SceneLoad::kHeldProgress * static_cast<float>(load->framesLoaded_) / static_cast<float>(backgroundLoadFrames_);
    }
    if (load->progress_ < SceneLoad::kHeldProgress || !load->allowSwitchOver_ || switchOversHeld_) return;
    // Taken off the queue before the scene is built, so that a load the builder asks for queues up
    // behind the others; the local pointer keeps this one alive.
    queue_.pop_front();
    // Looked up again by name, because the registry may have changed since the load was queued; a
    // scene registered anew is built by its latest builder.
    if (const Entry* entry = findEntry(load->sceneName_)) switchTo(*entry);
    load->progress_ = 1.0f;
    load->done_ = true;
}

void SceneManager::switchTo(const Entry& entry) {
    // The old scene is unloaded while it is still the active one. The new scene then becomes
    // active before its builder runs, so code called during the build already sees it as active.
    engine_.unloadScene(*active_);
    // The builder may register scenes; it runs from a copy of the entry.
    Entry building = entry;
    active_ = std::make_unique<Scene>(engine_, building.name, building.buildIndex);
    engine_.buildScene(*active_, building.builder);
}

}  // namespace engine
