#pragma once

#include "engine/core/Forward.h"
#include "engine/core/Ref.h"

namespace engine {

// Turns the pointer into presses of colliders: when it goes down, a ray from the main
// camera through it finds the first collider on the raycast layers, and that object's
// components hear onPointerDown; when it goes up, the same object hears onPointerUp,
// wherever the pointer is then. Runs once a frame after the input is in.
class ColliderPresses {
public:
    void process(Engine& engine);
    // The object of the press in progress, or null.
    GameObject* pressed() const { return pressed_.get(); }

private:
    Ref<GameObject> pressed_;
};

}  // namespace engine
