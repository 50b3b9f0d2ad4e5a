#include "engine/ui/Toggle.h"

namespace engine {

void Toggle::setIsOn(bool on) {
    if (isOn_ == on) return;
    isOn_ = on;
    auto actions = onValueChanged_;
    for (auto& action : actions) action(on);
}

void Toggle::click() {
    if (interactable && isActiveAndEnabled()) setIsOn(!isOn_);
}

}  // namespace engine
