#include "engine/ui/Button.h"

namespace engine {

void Button::click() {
    if (!interactable || !isActiveAndEnabled()) return;
    // An action may add or remove actions; this press runs the ones it started with.
    auto actions = onClick_;
    for (auto& action : actions) action();
}

}  // namespace engine
