#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/SceneLoad.h"
#include "engine/ui/ProgressBar.h"

// The loading scene: a progress bar while the next scene loads in the background; it hands
// over once the bar is full.
class EnterLoadPage : public engine::Component {
public:
    engine::Ref<engine::ProgressBar> Slider;

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    engine::Task LoadNextScene(std::string scene);

    // Held back until the bar is full; let go of when this scene goes first.
    std::shared_ptr<engine::SceneLoad> load_;
};
