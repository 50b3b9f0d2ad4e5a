#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/FrameCount.h"
#include "engine/core/FrameTime.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TaskScheduler.h"
#include "engine/core/Trace.h"
#include "engine/core/Verify.h"

namespace engine {

class Component;
class GameObject;
class Scene;

// The services that the other engine folders install, named here for their accessors
// alone: core includes none of their headers and calls none of their code.
class AssetTypes;
class AudioSystem;
class ComponentTypes;
class DataFolder;
class DialogService;
class Input;
class Network;
class Permissions;
class PrefsStore;
class Resources;
class Screen;
class TweenManager;
class UrlOpener;
class WebClient;
enum class PlatformKind;

// A moment of local wall-clock time.
struct LocalTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};

// What the core of an engine is made of: the clock, where the trace goes, and the values
// the app reads by name. The services come after, installed by the engine's builder.
struct CoreSetup {
    std::string appId = "kr.nura.science";
    std::string tracePath;
    bool echoLog = true;
    std::unique_ptr<Clock> clock;
    // Values the app reads by name (the web service's address, for one).
    std::map<std::string, std::string> settings;
    // Where local date and time come from; the system's clock when empty.
    std::function<LocalTime()> localTime;
    // The seed of the engine's random numbers: tests give one, so their runs repeat.
    std::uint32_t randomSeed = 5489u;
};

// Stages of the frame that services hook into: Input runs first (after posted actions),
// Tweens and Drawing after the after-update calls, AfterFrame once the frame is over.
enum class FramePhase { Input, Tweens, Drawing, AfterFrame, Count };

// The engine: objects and their components, tasks, scenes, time, and the services other
// folders install. A component is set up when it is added to an active object (after its
// scene's builder, for a scene's; when its object first becomes active, for an inactive
// one's), whatever the moment in the frame. One frame, in this order: posted actions and
// input; the start of components set up since the last; every-frame calls; tasks waiting for
// a frame, for seconds or for a condition; after-update calls; tweens; drawing; end-of-frame
// tasks; deferred destroys; scene switch-over; the after-frame hooks (the store's commit).
class Engine {
public:
    explicit Engine(CoreSetup setup);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Runs one frame.
    void step();
    // Takes its time from this clock from now on; only before the first frame.
    void useClock(std::unique_ptr<Clock> clock);
    // The frame loop waited this long on purpose since the last frame (nothing was due).
    void rested(double seconds) { clock_->rested(seconds); }
    // Something moves or waits on other threads and needs the next frame at the usual pace
    // (a tween, an animation, a video, the camera, a download, sound): asked for again in
    // each frame that needs the one after it.
    void requestFrame() { frameRequested_ = true; }
    // How long after the frame that just ran the next one is due, if nothing comes from
    // outside (input, the window) first: 0 when it is due at the usual pace, the time to the
    // first sleeping task's wake, or infinity when nothing waits. A loop that may rest
    // waits that long for outside events instead of running frames that change nothing.
    double secondsUntilDue() const;
    // The frame that just ran was drawn (said by the display that draws it), for the trace's
    // `frames` counts.
    void frameDrawn() { frameCount_.frameDrawn(); }
    void quit();
    bool quitRequested() const { return quitRequested_; }

    // A new object in the active scene (in the scene being built while a builder runs).
    GameObject& createObject(std::string name, GameObject* parent = nullptr);
    GameObject& createObjectIn(Scene& scene, std::string name, GameObject* parent);
    // Destroyed at the end of the frame, with its children and components.
    void destroy(GameObject& object);
    void destroy(Component& component);

    // Active objects of the loaded scenes (the active scene first, then the kept objects).
    // A name, or a path of names such as "BackCanvas/No" that ends at the object; a path
    // that starts with "/" begins at a root.
    GameObject* find(std::string_view nameOrPath) const;
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    template <class T>
    T* findComponent() const;
    // Slots of the per-frame lists: one for each awakened component whose class has that
    // per-frame call, whether it is enabled now or not.
    std::size_t updateSlots() const { return updateList_.size(); }
    std::size_t lateUpdateSlots() const { return lateUpdateList_.size(); }
    // Visits the active objects in hierarchy order until the visitor returns true.
    void forEachActiveObject(const std::function<bool(GameObject&)>& visit) const;

    SceneManager& scenes() { return scenes_; }
    const SceneManager& scenes() const { return scenes_; }
    TaskScheduler& tasks() { return tasks_; }
    const FrameTime& time() const { return time_; }
    Log& log() { return log_; }
    Trace& trace() { return trace_; }
    // A setting of the set-up, or the fallback when it has none.
    std::string setting(const std::string& name, const std::string& fallback = "") const;
    const std::string& appId() const { return appId_; }
    LocalTime localTime() const;
    // A random number from min to max, from the engine's own seeded source.
    float randomRange(float min, float max);

    // Services: each installed once under its type (an interface's type for a back-end),
    // owned by the engine and let go in the reverse order, after the scenes.
    template <class T>
    T& install(std::unique_ptr<T> service);
    template <class T>
    T* find() const {
        return static_cast<T*>(findService(serviceKey<T>()));
    }
    template <class T>
    T& get() const {
        T* service = find<T>();
        NURA_VERIFY(service != nullptr);
        return *service;
    }
    PrefsStore& prefs() { return get<PrefsStore>(); }
    DialogService& dialogs() { return get<DialogService>(); }
    Permissions& permissions() { return get<Permissions>(); }
    Screen& screen() { return get<Screen>(); }
    const Screen& screen() const { return get<Screen>(); }
    Network& network() { return get<Network>(); }
    UrlOpener* urlOpener() { return find<UrlOpener>(); }
    Input& input() { return get<Input>(); }
    AudioSystem& audio() { return get<AudioSystem>(); }
    WebClient& web() { return get<WebClient>(); }
    Resources& resources() { return get<Resources>(); }
    TweenManager& tweens() { return get<TweenManager>(); }
    const DataFolder& dataFolder() const { return get<DataFolder>(); }
    ComponentTypes& componentTypes() { return get<ComponentTypes>(); }
    AssetTypes& assetTypes() { return get<AssetTypes>(); }
    PlatformKind platform() const { return get<PlatformKind>(); }

    // Runs an action at the start of the next frame, after the present call has unwound.
    // For the main thread only (the list is not locked): a worker thread hands its results
    // over through a queue of its own, which the main thread reads.
    void post(std::function<void()> action) { posted_.push_back(std::move(action)); }
    // The app gained or lost the system's focus.
    void setFocus(bool focused);
    // A press of the object's collider began, or such a press ended: every active and
    // enabled component of the object hears it.
    void sendPointerDown(GameObject& object);
    void sendPointerUp(GameObject& object);
    void addFrameHook(FramePhase phase, std::function<void()> hook);
    // Runs an action of a dialog, button, answer or post; a failure is logged, not thrown on.
    void runGuarded(const std::string& what, const std::function<void()>& action);

    // Used by GameObject, Component and SceneManager.
    void onComponentAdded(Component& component);
    void onActiveChanged(const std::vector<GameObject*>& changed);
    void refreshEnabledState(Component& component);
    void moveRootToScene(GameObject& root, Scene& scene);
    void unloadScene(Scene& scene);
    void buildScene(Scene& scene, const SceneBuilder& builder);

private:
    template <class F>
    void guarded(Component& component, const char* stage, F&& call);
    void reportComponentFailure(Component& component, const char* stage, std::string_view what);
    void runHooks(FramePhase phase);
    void sendPointer(GameObject& object, const char* stage, void (Component::*call)());
    void runStarts();
    void runUpdates(std::vector<Component*>& list, bool late);
    void callFrameWork(const std::vector<Component*>& list, std::size_t i, std::size_t count, bool late, Component*& called);
    void takeSlots(Component& component);
    void setSlots(Component& component, bool armed);
    void compactFrameLists();
    void awaken(Component& component);
    void retire(Component& component);
    void destroyObjectNow(GameObject& object);
    void destroyComponentNow(Component& component);
    void flushDestroys();
    void compactLive();

    struct Service {
        const void* key;
        void* object;
        void (*destroy)(void*);
    };
    template <class T>
    static const void* serviceKey() {
        static const char key = 0;
        return &key;
    }
    void* findService(const void* key) const;
    void addService(const void* key, void* object, void (*release)(void*));

    std::string appId_;
    FrameTime time_;
    Trace trace_;
    Log log_;
    std::unique_ptr<Clock> clock_;
    TaskScheduler tasks_;
    std::map<std::string, std::string> settings_;
    std::function<LocalTime()> localTime_;
    std::mt19937 random_;
    SceneManager scenes_;
    std::vector<Service> services_;

    std::uint64_t nextFrame_ = 0;
    bool frameRequested_ = false;
    FrameCount frameCount_{trace_};
    bool quitRequested_ = false;
    Scene* building_ = nullptr;
    std::vector<Component*> live_;  // awakened components; null where one was destroyed
    std::size_t liveHoles_ = 0;
    // Awakened components whose class has per-frame work, in the order they were awakened;
    // a slot is null until its component has started, and while it is disabled or inactive.
    std::vector<Component*> updateList_;
    std::vector<Component*> lateUpdateList_;
    std::vector<Component*> pendingStarts_;
    std::vector<Ref<GameObject>> objectsToDestroy_;
    std::vector<Ref<Component>> componentsToDestroy_;
    std::vector<std::function<void()>> posted_;
    std::array<std::vector<std::function<void()>>, static_cast<std::size_t>(FramePhase::Count)> hooks_;
};

}  // namespace engine

#include "engine/core/Component.h"

namespace engine {

template <class T>
T& Engine::install(std::unique_ptr<T> service) {
    T& installed = *service;
    addService(serviceKey<T>(), service.release(), [](void* object) { delete static_cast<T*>(object); });
    return installed;
}

template <class T>
T* Engine::findComponent() const {
    T* found = nullptr;
    forEachActiveObject([&](GameObject& object) {
        found = object.getComponent<T>();
        return found != nullptr;
    });
    return found;
}

}  // namespace engine
