/*
 * Reads pointer button 0 once a call and keeps in pressed_ the element a press began on, until the
 * button is released or found to be up.
 */
#include "engine/ui/UiEvents.h"

#include "engine/core/Engine.h"
#include "engine/platform/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiRaycaster.h"

namespace engine {

GameObject* UiEvents::pressableAt(Engine& engine, Vec2 point) {
    auto hits = UiRaycaster::raycastAll(engine, point);
    if (hits.empty()) return nullptr;
    for (GameObject* o = hits.front(); o; o = o->parent())
        if (o->getComponent<Button>() || o->getComponent<Toggle>()) return o;
    return nullptr;
}

void UiEvents::process(Engine& engine) {
    Input& input = engine.input();
    // Down is handled before up, so a press and release within one frame still click.
    if (input.getMouseButtonDown(0)) press(pressableAt(engine, input.mousePosition()));
    if (input.getMouseButtonUp(0)) release(pressableAt(engine, input.mousePosition()));
    else if (!input.getMouseButton(0)) press(nullptr);
    else if (pressed_) showPressed(pressableAt(engine, input.mousePosition()) == pressed_.get());
}

void UiEvents::press(GameObject* pressable) {
    // The old button must be unmarked before pressed_ changes, since showPressed acts on whatever
    // pressed_ holds.
    showPressed(false);
    pressed_ = pressable;
    showPressed(true);
}

void UiEvents::showPressed(bool pressed) {
    if (!pressed_) return;
    if (auto* button = pressed_->getComponent<Button>()) button->setPressed(pressed);
}

void UiEvents::release(GameObject* released) {
    // Kept before press(nullptr) clears pressed_; the click is decided only after the button has
    // stopped looking pressed.
    GameObject* pressed = pressed_.get();
    press(nullptr);
    if (!pressed || pressed != released) return;
    if (auto* button = pressed->getComponent<Button>()) button->click();
    else if (auto* toggle = pressed->getComponent<Toggle>()) toggle->click();
}

}  // namespace engine
