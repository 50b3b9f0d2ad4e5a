#pragma once

#include <functional>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"

namespace engine {

// A pressable element: a press that goes down and up on it runs its click actions, in the
// order they were added, while it is interactable. While the finger that went down on it
// is over it, it looks pressed: its pictures are drawn tinted (a clear one is shaded), so
// the press is seen before it acts.
class Button : public Component {
public:
    bool interactable = true;
    Color pressedTint{0.78f, 0.78f, 0.78f, 1};

    bool isPressed() const { return pressed_ && interactable && isActiveAndEnabled(); }
    // The user-interface events set it while the press lasts.
    void setPressed(bool pressed) { pressed_ = pressed; }

    void addClickAction(std::function<void()> action) { onClick_.push_back(std::move(action)); }
    void removeAllClickActions() { onClick_.clear(); }
    // What a finished press does; the user-interface events call it.
    void click();

private:
    std::vector<std::function<void()>> onClick_;
    bool pressed_ = false;
};

}  // namespace engine
