#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Forward.h"
#include "engine/core/SceneLoad.h"

namespace engine {

// Makes a scene's objects, names, tags, children, components and field values, as a scene
// editor would. Components added while it runs are set up together when it returns.
using SceneBuilder = std::function<void(Scene&)>;

// Whether a background load may switch over as soon as it is ready, or waits to be allowed.
enum class SwitchOver { Allowed, Held };

// The registered scenes, the active one, the scene of objects kept across loads, and the
// queue of loads. One load at a time: each switches over at the end of a frame.
class SceneManager {
public:
    explicit SceneManager(Engine& engine);
    ~SceneManager();

    void registerScene(std::string name, int buildIndex, SceneBuilder builder);
    std::optional<std::string> sceneNameAt(int buildIndex) const;
    bool hasScene(std::string_view name) const;

    // Replaces the active scene at the end of this frame; false (and logged) when no such
    // scene is registered.
    bool loadScene(std::string_view name);
    bool loadScene(int buildIndex);
    // Loads over the next frames, on the main thread: the load's progress rises frame by
    // frame and holds at 0.9 until the switch-over is allowed, and the scene is built at the
    // switch-over. Null (and logged) when no such scene is registered.
    std::shared_ptr<SceneLoad> loadSceneAsync(std::string_view name, SwitchOver switchOver = SwitchOver::Allowed);
    std::shared_ptr<SceneLoad> loadSceneAsync(int buildIndex);
    bool isLoading() const { return !queue_.empty(); }
    // Drops a load that has not switched over, for one whose holder is gone: a load held
    // back that nobody will allow would keep every later load behind it.
    void release(const std::shared_ptr<SceneLoad>& load);

    Scene& activeScene() const { return *active_; }
    const std::string& activeSceneName() const;
    // The scene that holds the objects kept across loads.
    Scene& keptScene() const { return *kept_; }
    // Moves the object's root into the kept scene, so that no later load destroys it.
    void keepAcrossLoads(GameObject& object);

    // Lets the runtime free memory that nothing references any more. Memory here is freed
    // as soon as it is unreferenced, so there is nothing to do.
    void freeUnusedMemory() {}

    // How many frames a background load takes to reach 0.9.
    void setBackgroundLoadFrames(int frames) { backgroundLoadFrames_ = frames < 1 ? 1 : frames; }

    // While held, no load switches over, whether it is ready and allowed or immediate: a
    // question before the user that the screen below waits on. Loads go on to 0.9 meanwhile.
    void holdSwitchOvers(bool held) { switchOversHeld_ = held; }

    // Called by the frame loop last in each frame.
    void runSwitchOver();

private:
    struct Entry {
        std::string name;
        int buildIndex;
        SceneBuilder builder;
    };

    const Entry* findEntry(std::string_view name) const;
    const Entry* findEntry(int buildIndex) const;
    std::shared_ptr<SceneLoad> enqueue(const Entry* entry, bool background, std::string_view asked);
    void switchTo(const Entry& entry);

    Engine& engine_;
    std::vector<Entry> entries_;
    std::deque<std::shared_ptr<SceneLoad>> queue_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> kept_;
    int backgroundLoadFrames_ = 3;
    bool switchOversHeld_ = false;
};

}  // namespace engine
