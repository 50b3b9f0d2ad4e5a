/*
 * Flips a toggle and runs its value actions, first switching off its sibling toggles when it goes
 * on under a parent with a group.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/ToggleGroup.h"

namespace engine {

void Toggle::setIsOn(bool on) {
    if (isOn_ == on) return;
    isOn_ = on;
    if (on && gameObject().parent() && gameObject().parent()->getComponent<ToggleGroup>())
        for (GameObject* sibling : gameObject().parent()->children())
            if (auto* other = sibling->getComponent<Toggle>(); other && other != this) other->setIsOn(false);
    // Copied, so an action that adds another does not disturb this loop.
    auto actions = onValueChanged_;
    for (auto& action : actions) action(on);
}

void Toggle::click() {
    if (interactable && isActiveAndEnabled()) setIsOn(!isOn_);
}

}  // namespace engine
