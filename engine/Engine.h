#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AudioSystem.h"
#include "engine/Clock.h"
#include "engine/DataFolder.h"
#include "engine/DialogService.h"
#include "engine/FrameTime.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Network.h"
#include "engine/Permissions.h"
#include "engine/PlatformKind.h"
#include "engine/PrefsStore.h"
#include "engine/Ref.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/TaskScheduler.h"
#include "engine/UiEvents.h"
#include "engine/Trace.h"
#include "engine/UrlOpener.h"
#include "engine/WebClient.h"

namespace engine {

class Component;
class GameObject;
class Scene;

// A moment of local wall-clock time.
struct LocalTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};

// Everything an engine is made of that differs between the app and its tests: the clock,
// the platform back-ends, and where data and the trace go.
struct EngineSetup {
    PlatformKind platform = PlatformKind::Android;
    std::string dataDir;
    std::string appId = "kr.nura.science";
    std::string tracePath;
    bool echoLog = true;
    std::unique_ptr<Clock> clock;
    std::unique_ptr<Screen> screen;
    std::unique_ptr<Network> network;
    std::unique_ptr<PermissionBackend> permissions;
    // Values the app reads by name (the web service's address, for one).
    std::map<std::string, std::string> settings;
    // Where local date and time come from; the system's clock when empty.
    std::function<LocalTime()> localTime;
    std::unique_ptr<UrlOpener> urlOpener;
    std::unique_ptr<AudioBackend> audio;
};

// Stages of the frame that engine modules (tweens, the renderer) hook into.
enum class FramePhase { Tweens, Drawing, Count };

// The engine: objects and their components, tasks, scenes, time, input and the platform
// services. One frame, in this order: input; set-up and start of new components; every-frame
// calls; tasks waiting for a frame, for seconds or for a condition; after-update calls;
// tweens; drawing; end-of-frame tasks; deferred destroys; scene switch-over.
class Engine {
public:
    explicit Engine(EngineSetup setup);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Runs one frame.
    void step();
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
    // Visits the active objects in hierarchy order until the visitor returns true.
    void forEachActiveObject(const std::function<bool(GameObject&)>& visit) const;

    SceneManager& scenes() { return scenes_; }
    const SceneManager& scenes() const { return scenes_; }
    TaskScheduler& tasks() { return tasks_; }
    const FrameTime& time() const { return time_; }
    Input& input() { return input_; }
    Log& log() { return log_; }
    Trace& trace() { return trace_; }
    PrefsStore& prefs() { return *prefs_; }
    DialogService& dialogs() { return dialogs_; }
    Permissions& permissions() { return *permissions_; }
    // A setting of the set-up, or the fallback when it has none.
    std::string setting(const std::string& name, const std::string& fallback = "") const;
    Screen& screen() { return *screen_; }
    const Screen& screen() const { return *screen_; }
    Network& network() { return *network_; }
    UrlOpener& urlOpener() { return *urlOpener_; }
    AudioSystem& audio() { return audio_; }
    WebClient& web() { return web_; }
    Resources& resources() { return resources_; }
    const DataFolder& dataFolder() const { return dataFolder_; }
    PlatformKind platform() const { return platform_; }
    const std::string& appId() const { return appId_; }

    void openUrl(const std::string& url);
    LocalTime localTime() const;
    // Runs an action on the main thread at the start of the next frame.
    void post(std::function<void()> action) { posted_.push_back(std::move(action)); }
    // The app gained or lost the system's focus.
    void setFocus(bool focused);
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
    void runInputPhase(float deltaTime);
    void pressDialogButtonUnderPointer();
    void runStarts();
    void runUpdates(bool late);
    void awaken(Component& component);
    void retire(Component& component);
    void destroyObjectNow(GameObject& object);
    void destroyComponentNow(Component& component);
    void flushDestroys();
    void compactLive();

    PlatformKind platform_;
    std::string appId_;
    FrameTime time_;
    Trace trace_;
    Log log_;
    std::unique_ptr<Clock> clock_;
    DataFolder dataFolder_;
    std::unique_ptr<PrefsStore> prefs_;
    TaskScheduler tasks_;
    Input input_;
    DialogService dialogs_;
    std::unique_ptr<Screen> screen_;
    std::unique_ptr<Network> network_;
    std::map<std::string, std::string> settings_;
    std::function<LocalTime()> localTime_;
    std::unique_ptr<Permissions> permissions_;
    std::unique_ptr<UrlOpener> urlOpener_;
    AudioSystem audio_;
    WebClient web_;
    Resources resources_;
    UiEvents uiEvents_;
    SceneManager scenes_;

    std::uint64_t nextFrame_ = 0;
    double lastTime_ = 0;
    bool quitRequested_ = false;
    int dialogButtonDown_ = -1;
    Scene* building_ = nullptr;
    std::vector<Component*> live_;  // awakened components; null where one was destroyed
    std::size_t liveHoles_ = 0;
    std::vector<Component*> pendingStarts_;
    std::vector<Ref<GameObject>> objectsToDestroy_;
    std::vector<Ref<Component>> componentsToDestroy_;
    std::vector<std::function<void()>> posted_;
    std::array<std::vector<std::function<void()>>, static_cast<std::size_t>(FramePhase::Count)> hooks_;
};

}  // namespace engine

#include "engine/Component.h"

namespace engine {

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
