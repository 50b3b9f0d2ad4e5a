#pragma once

#include <functional>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

// An on/off element: a press flips it; every change runs its value actions.
class Toggle : public Component {
public:
    bool interactable = true;

    bool isOn() const { return isOn_; }
    void setIsOn(bool on);
    void addValueAction(std::function<void(bool)> action) { onValueChanged_.push_back(std::move(action)); }
    void click();

private:
    bool isOn_ = false;
    std::vector<std::function<void(bool)>> onValueChanged_;
};

}  // namespace engine
