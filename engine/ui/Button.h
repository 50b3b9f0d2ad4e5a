#pragma once

#include <functional>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

// A pressable element: a press that goes down and up on it runs its click actions, in the
// order they were added, while it is interactable.
class Button : public Component {
public:
    bool interactable = true;

    void addClickAction(std::function<void()> action) { onClick_.push_back(std::move(action)); }
    void removeAllClickActions() { onClick_.clear(); }
    // What a finished press does; the user-interface events call it.
    void click();

private:
    std::vector<std::function<void()>> onClick_;
};

}  // namespace engine
