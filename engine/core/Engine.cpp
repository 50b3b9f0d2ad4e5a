#include "engine/core/Engine.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {

namespace {
// Start calls may make components that must start in the same frame; this bounds a
// runaway chain of them.
constexpr int kMaxStartRounds = 64;
constexpr std::size_t kPrefetchAhead = 32;

bool isBeingDestroyed(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent())
        if (o->isDestroyQueued()) return true;
    return false;
}

void collectSubtree(GameObject& object, std::vector<GameObject*>& out) {
    out.push_back(&object);
    for (GameObject* child : object.children()) collectSubtree(*child, out);
}

std::vector<std::string_view> splitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        auto slash = path.find('/');
        parts.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}

bool endsWithPath(const GameObject& object, const std::vector<std::string_view>& parts, bool fromRoot) {
    const GameObject* at = &object;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (!at || at->name() != *it) return false;
        at = at->parent();
    }
    return !fromRoot || at == nullptr;
}
}  // namespace

Engine::Engine(CoreSetup setup)
    : appId_(std::move(setup.appId)),
      trace_(time_),
      log_(trace_),
      clock_(setup.clock ? std::move(setup.clock) : std::make_unique<RealClock>()),
      tasks_(time_, log_),
      settings_(std::move(setup.settings)),
      localTime_(std::move(setup.localTime)),
      random_(setup.randomSeed),
      scenes_(*this) {
    log_.setEcho(setup.echoLog);
    if (!setup.tracePath.empty() && !trace_.open(setup.tracePath))
        log_.error("cannot write the trace to '" + setup.tracePath + "'");
}

LocalTime Engine::localTime() const {
    if (localTime_) return localTime_();
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
            static_cast<int>(millis)};
}

float Engine::randomRange(float min, float max) {
    std::uniform_real_distribution<float> range(min, max);
    return range(random_);
}

std::string Engine::setting(const std::string& name, const std::string& fallback) const {
    auto it = settings_.find(name);
    return it == settings_.end() ? fallback : it->second;
}

Engine::~Engine() {
    unloadScene(scenes_.activeScene());
    unloadScene(scenes_.keptScene());
    // Services let go in the reverse order of their installing: later ones use earlier ones.
    for (auto it = services_.rbegin(); it != services_.rend(); ++it) it->destroy(it->object);
}

void* Engine::findService(const void* key) const {
    for (const Service& service : services_)
        if (service.key == key) return service.object;
    return nullptr;
}

void Engine::addService(const void* key, void* object, void (*release)(void*)) {
    NURA_VERIFY(findService(key) == nullptr);
    services_.push_back({key, object, release});
}

void Engine::step() {
    std::uint64_t frame = nextFrame_++;
    FrameTick tick = clock_->tick(frame);
    time_.beginFrame(frame, tick.time, static_cast<float>(tick.delta));
    frameRequested_ = false;
    tasks_.beginFrame();

    std::vector<std::function<void()>> posted;
    posted.swap(posted_);
    for (auto& action : posted) runGuarded("a posted action", action);
    runHooks(FramePhase::Input);
    runStarts();
    runUpdates(updateList_, false);
    tasks_.runFramePhase();
    runUpdates(lateUpdateList_, true);
    runHooks(FramePhase::Tweens);
    runHooks(FramePhase::Drawing);
    tasks_.runEndOfFramePhase();
    flushDestroys();
    scenes_.runSwitchOver();
    compactLive();
    runHooks(FramePhase::AfterFrame);
    frameCount_.frameRan(time_.time());
}

double Engine::secondsUntilDue() const {
    bool due = frameRequested_ || !posted_.empty() || !pendingStarts_.empty() || !objectsToDestroy_.empty() ||
               !componentsToDestroy_.empty() || scenes_.isLoading() || tasks_.waitsForAFrame();
    if (due) return 0;
    auto wake = tasks_.nextWake();
    return wake ? std::max(0.0, *wake - time_.time()) : std::numeric_limits<double>::infinity();
}

void Engine::useClock(std::unique_ptr<Clock> clock) {
    NURA_VERIFY(nextFrame_ == 0 && clock != nullptr);
    clock_ = std::move(clock);
}

void Engine::runHooks(FramePhase phase) {
    for (auto& hook : hooks_[static_cast<std::size_t>(phase)]) hook();
}

void Engine::quit() {
    if (quitRequested_) return;
    quitRequested_ = true;
    trace_.emit("quit");
    log_.info("quit");
}

void Engine::setFocus(bool focused) {
    std::size_t count = live_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = live_[i];
        if (c && c->isActiveAndEnabled()) guarded(*c, "focus change", [&] { c->onApplicationFocus(focused); });
    }
}

void Engine::sendPointerDown(GameObject& object) { sendPointer(object, "pointer press", &Component::onPointerDown); }

void Engine::sendPointerUp(GameObject& object) { sendPointer(object, "pointer release", &Component::onPointerUp); }

void Engine::sendPointer(GameObject& object, const char* stage, void (Component::*call)()) {
    if (!object.activeInHierarchy()) return;
    // A component may add or destroy components while it hears the press.
    std::vector<Ref<Component>> heard;
    for (const auto& c : object.components()) heard.emplace_back(c.get());
    for (const auto& c : heard)
        if (c && c->isActiveAndEnabled()) guarded(*c, stage, [&] { ((*c).*call)(); });
}

void Engine::runGuarded(const std::string& what, const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        log_.error(what + " failed: " + e.what());
    } catch (...) {
        log_.error(what + " failed");
    }
}

void Engine::addFrameHook(FramePhase phase, std::function<void()> hook) {
    hooks_[static_cast<std::size_t>(phase)].push_back(std::move(hook));
}

GameObject& Engine::createObject(std::string name, GameObject* parent) {
    Scene& scene = building_ ? *building_ : scenes_.activeScene();
    return createObjectIn(scene, std::move(name), parent);
}

GameObject& Engine::createObjectIn(Scene& scene, std::string name, GameObject* parent) {
    auto object = std::make_unique<GameObject>(*this, scene, std::move(name));
    GameObject& made = *object;
    scene.roots_.push_back(std::move(object));
    if (parent) made.setParent(parent);
    return made;
}

void Engine::destroy(GameObject& object) {
    if (object.destroyQueued_) return;
    object.destroyQueued_ = true;
    objectsToDestroy_.emplace_back(&object);
}

void Engine::destroy(Component& component) {
    if (component.destroyQueued_) return;
    component.destroyQueued_ = true;
    componentsToDestroy_.emplace_back(&component);
}

void Engine::forEachActiveObject(const std::function<bool(GameObject&)>& visit) const {
    std::function<bool(GameObject&)> walk = [&](GameObject& object) {
        if (!object.activeInHierarchy()) return false;
        if (visit(object)) return true;
        for (GameObject* child : object.children())
            if (walk(*child)) return true;
        return false;
    };
    for (const Scene* scene : {&scenes_.activeScene(), &scenes_.keptScene()})
        for (GameObject* root : scene->rootObjects())
            if (walk(*root)) return;
}

GameObject* Engine::find(std::string_view nameOrPath) const {
    bool fromRoot = !nameOrPath.empty() && nameOrPath.front() == '/';
    auto parts = splitPath(fromRoot ? nameOrPath.substr(1) : nameOrPath);
    if (parts.empty()) return nullptr;
    GameObject* found = nullptr;
    forEachActiveObject([&](GameObject& object) {
        if (endsWithPath(object, parts, fromRoot)) found = &object;
        return found != nullptr;
    });
    return found;
}

GameObject* Engine::findWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    forEachActiveObject([&](GameObject& object) {
        if (object.compareTag(tag)) found = &object;
        return found != nullptr;
    });
    return found;
}

std::vector<GameObject*> Engine::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> found;
    forEachActiveObject([&](GameObject& object) {
        if (object.compareTag(tag)) found.push_back(&object);
        return false;
    });
    return found;
}

template <class F>
void Engine::guarded(Component& component, const char* stage, F&& call) {
    // A failing component is reported and the frame goes on, as a device build would.
    try {
        call();
    } catch (const std::exception& e) {
        reportComponentFailure(component, stage, e.what());
    } catch (...) {
        reportComponentFailure(component, stage, "an unknown error");
    }
}

void Engine::reportComponentFailure(Component& component, const char* stage, std::string_view what) {
    // A component that fails every frame is said once, not sixty times a second.
    std::string name = "'" + component.gameObject().name() + "'";
    log_.writeUnlessRepeated(name + " in " + stage, LogLevel::Error, name + " failed in " + stage + ": " + std::string(what));
}

void Engine::onComponentAdded(Component& component) {
    // In a build, set-up waits for the builder to finish; an inactive object's components
    // are set up when it first becomes active.
    if (building_ == &component.gameObject().scene() || !component.gameObject().activeInHierarchy()) return;
    awaken(component);
}

void Engine::awaken(Component& component) {
    component.awakened_ = true;
    component.liveIndex_ = live_.size();
    live_.push_back(&component);
    takeSlots(component);
    guarded(component, "set-up", [&] { component.awake(); });
    refreshEnabledState(component);
}

void Engine::refreshEnabledState(Component& component) {
    if (!component.awakened_ || component.destroyed_) return;
    bool shouldBeEnabled = component.isActiveAndEnabled();
    if (shouldBeEnabled && !component.inEnabledState_) {
        component.inEnabledState_ = true;
        setSlots(component, component.started_);
        guarded(component, "enable", [&] { component.onEnable(); });
        if (!component.started_ && !component.startQueued_ && !component.destroyed_) {
            component.startQueued_ = true;
            pendingStarts_.push_back(&component);
        }
    } else if (!shouldBeEnabled && component.inEnabledState_) {
        component.inEnabledState_ = false;
        setSlots(component, false);
        guarded(component, "disable", [&] { component.onDisable(); });
    }
}

void Engine::takeSlots(Component& component) {
    if (component.hasUpdate_) {
        component.updateSlot_ = updateList_.size();
        updateList_.push_back(nullptr);
    }
    if (component.hasLateUpdate_) {
        component.lateUpdateSlot_ = lateUpdateList_.size();
        lateUpdateList_.push_back(nullptr);
    }
}

void Engine::setSlots(Component& component, bool armed) {
    // O(1) either way: the slot stays the component's, so order is kept without a search.
    if (component.hasUpdate_) updateList_[component.updateSlot_] = armed ? &component : nullptr;
    if (component.hasLateUpdate_) lateUpdateList_[component.lateUpdateSlot_] = armed ? &component : nullptr;
}

void Engine::onActiveChanged(const std::vector<GameObject*>& changed) {
    for (GameObject* object : changed) {
        if (building_ == &object->scene()) continue;
        std::vector<Component*> components;
        for (const auto& c : object->components()) components.push_back(c.get());
        for (Component* c : components) {
            if (c->destroyed_) continue;
            if (!c->awakened_ && object->activeInHierarchy()) awaken(*c);
            else refreshEnabledState(*c);
        }
    }
}

void Engine::runStarts() {
    for (int round = 0; round < kMaxStartRounds && !pendingStarts_.empty(); ++round) {
        std::vector<Component*> batch;
        batch.swap(pendingStarts_);
        for (Component* c : batch) {
            c->startQueued_ = false;
            // An object that destroys itself while it is set up never starts.
            if (c->destroyed_ || c->started_ || c->destroyQueued_ || isBeingDestroyed(c->gameObject())) continue;
            // Disabled since it was queued: it starts when it is enabled again.
            if (!c->isActiveAndEnabled()) continue;
            c->started_ = true;
            setSlots(*c, true);
            guarded(*c, "start", [&] { c->start(); });
        }
    }
}

void Engine::runUpdates(std::vector<Component*>& list, bool late) {
    // Components added during the pass wait for the next frame; the list may grow (and move)
    // under the loop, so it is read by index. One guard covers the whole pass, so a call
    // costs nothing extra when nothing throws; a failure is said and the pass goes on
    // after the component that failed.
    // The failing component is the one called last, not the one in its slot now: one that
    // disabled itself (or its object) before it threw has emptied its slot.
    const char* stage = late ? "late update" : "update";
    std::size_t count = list.size();
    std::size_t i = 0;
    Component* called = nullptr;
    while (i < count) {
        try {
            for (; i < count; ++i) callFrameWork(list, i, count, late, called);
        } catch (const std::exception& e) {
            reportComponentFailure(*called, stage, e.what());
            ++i;
        } catch (...) {
            reportComponentFailure(*called, stage, "an unknown error");
            ++i;
        }
    }
}

inline void Engine::callFrameWork(const std::vector<Component*>& list, std::size_t i, std::size_t count, bool late, Component*& called) {
    // Components live apart on the heap: asking for one a few places ahead hides the wait
    // for its memory behind the calls before it.
    if (i + kPrefetchAhead < count) __builtin_prefetch(list[i + kPrefetchAhead]);
    Component* c = list[i];
    if (!c) return;
    called = c;
    if (late) c->lateUpdate();
    else c->update();
}

void Engine::retire(Component& component) {
    if (component.destroyed_) return;
    component.destroyed_ = true;
    if (component.inEnabledState_) {
        component.inEnabledState_ = false;
        setSlots(component, false);
        guarded(component, "disable", [&] { component.onDisable(); });
    }
    if (component.awakened_) {
        guarded(component, "destroy", [&] { component.onDestroy(); });
        live_[component.liveIndex_] = nullptr;
        ++liveHoles_;
    }
    tasks_.stopAll(&component);
    if (component.startQueued_) std::erase(pendingStarts_, &component);
    component.endLife();
}

void Engine::destroyObjectNow(GameObject& object) {
    std::vector<GameObject*> subtree;
    collectSubtree(object, subtree);
    for (GameObject* o : subtree) {
        std::vector<Component*> components;
        for (const auto& c : o->components()) components.push_back(c.get());
        for (Component* c : components) retire(*c);
    }
    for (GameObject* o : subtree) o->endLife();
    // Freed here, children and components with it.
    auto owned = object.detach();
}

void Engine::destroyComponentNow(Component& component) {
    retire(component);
    auto& list = component.gameObject().components_;
    std::erase_if(list, [&](const auto& c) { return c.get() == &component; });
}

void Engine::flushDestroys() {
    while (!objectsToDestroy_.empty() || !componentsToDestroy_.empty()) {
        std::vector<Ref<Component>> components;
        components.swap(componentsToDestroy_);
        for (auto& ref : components)
            if (Component* c = ref.get()) destroyComponentNow(*c);
        std::vector<Ref<GameObject>> objects;
        objects.swap(objectsToDestroy_);
        for (auto& ref : objects)
            if (GameObject* o = ref.get()) destroyObjectNow(*o);
    }
}

void Engine::compactLive() {
    if (liveHoles_ == 0) return;
    std::erase(live_, nullptr);
    for (std::size_t i = 0; i < live_.size(); ++i) live_[i]->liveIndex_ = i;
    liveHoles_ = 0;
    compactFrameLists();
}

void Engine::compactFrameLists() {
    // The survivors keep their order: the lists follow the order of awakening, as live_ does.
    updateList_.clear();
    lateUpdateList_.clear();
    for (Component* c : live_) {
        takeSlots(*c);
        setSlots(*c, c->inEnabledState_ && c->started_);
    }
}

void Engine::moveRootToScene(GameObject& root, Scene& scene) {
    auto owned = root.detach();
    root.rootScene_ = &scene;
    scene.roots_.push_back(std::move(owned));
}

void Engine::unloadScene(Scene& scene) {
    // Objects made while the scene's objects are destroyed go with them. The roots go first
    // to last; the list is turned round while they go, so that each leaves it from its end
    // and a scene of many roots goes in a time that grows with their number, not its square.
    for (int round = 0; round < kMaxStartRounds && !scene.roots_.empty(); ++round) {
        std::vector<Ref<GameObject>> roots;
        for (const auto& root : scene.roots_) roots.emplace_back(root.get());
        std::reverse(scene.roots_.begin(), scene.roots_.end());
        // A root kept across loads meanwhile has left the scene, and stays.
        for (auto& ref : roots)
            if (GameObject* root = ref.get(); root && root->rootScene_ == &scene) destroyObjectNow(*root);
    }
}

void Engine::buildScene(Scene& scene, const SceneBuilder& builder) {
    building_ = &scene;
    try {
        builder(scene);
    } catch (const std::exception& e) {
        log_.error("building scene '" + scene.name() + "' failed: " + e.what());
    }
    building_ = nullptr;

    std::vector<Ref<GameObject>> order;
    for (GameObject* root : scene.rootObjects()) {
        std::vector<GameObject*> subtree;
        collectSubtree(*root, subtree);
        for (GameObject* o : subtree) order.emplace_back(o);
    }
    for (auto& ref : order) {
        GameObject* object = ref.get();
        if (!object || !object->activeInHierarchy()) continue;
        std::vector<Component*> components;
        for (const auto& c : object->components()) components.push_back(c.get());
        for (Component* c : components)
            if (!c->awakened_ && !c->destroyed_) awaken(*c);
    }
    // What destroyed itself during set-up is gone before the scene's first frame.
    flushDestroys();
    trace_.emit("scene", {{"name", scene.name()}});
    log_.info("scene loaded: " + scene.name());
}

}  // namespace engine
