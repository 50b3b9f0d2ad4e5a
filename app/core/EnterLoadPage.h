#pragma once

#include "engine/core/Component.h"
#include "engine/ui/ProgressBar.h"

// The loading scene: a progress bar while the next scene loads in the background; it hands
// over once the bar is full.
class EnterLoadPage : public engine::Component {
public:
    engine::Ref<engine::ProgressBar> Slider;

protected:
    void awake() override;
    void start() override;

private:
    engine::Task LoadNextScene(std::string scene);
};
