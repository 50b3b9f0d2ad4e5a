#pragma once

#include "engine/core/Forward.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

// Turns the pointer into presses of user-interface elements: a press starts on the
// topmost element under the pointer and belongs to the nearest button or toggle at or
// above it; it clicks when the pointer goes up on that same one. A touch whose topmost
// element presses nothing (a cover overlay without a button) is taken by it all the same.
// A pressed button looks pressed while the pointer is over it; a press that ends without a
// release (taken by a dialog, or by the system) clicks nothing.
class UiEvents {
public:
    // Called once a frame, after the input of the frame is in.
    void process(Engine& engine);

private:
    static GameObject* pressableAt(Engine& engine, Vec2 point);
    void press(GameObject* pressable);
    void showPressed(bool pressed);
    void release(GameObject* released);
    Ref<GameObject> pressed_;
};

}  // namespace engine
