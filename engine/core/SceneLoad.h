#pragma once

#include <string>

namespace engine {

// A scene load in progress. A background load reports progress up to 0.9 and holds there
// until its switch-over is allowed; the new scene replaces the old one at the end of that
// frame, and then the load is done with progress 1.
class SceneLoad {
public:
    SceneLoad(std::string sceneName, int buildIndex, bool allowSwitchOver)
        : sceneName_(std::move(sceneName)), buildIndex_(buildIndex), allowSwitchOver_(allowSwitchOver) {}

    const std::string& sceneName() const { return sceneName_; }
    int buildIndex() const { return buildIndex_; }
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool allowSwitchOver() const { return allowSwitchOver_; }
    void setAllowSwitchOver(bool allow) { allowSwitchOver_ = allow; }

    static constexpr float kHeldProgress = 0.9f;

private:
    friend class SceneManager;

    std::string sceneName_;
    int buildIndex_;
    bool allowSwitchOver_;
    float progress_ = 0;
    int framesLoaded_ = 0;
    bool done_ = false;
};

}  // namespace engine
