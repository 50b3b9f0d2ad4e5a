#pragma once

#include <utility>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/BoxCollider2D.h"

// Keeps its object's 2D collider over a user-interface element as the main camera sees it:
// the element's rectangle on the screen, taken back into the world at the collider's depth,
// whenever the screen changes its size. A world area that takes drags so stays under the
// part of the layout it belongs to on screens of every shape.
class ColliderOverRect : public engine::Component {
public:
    engine::Ref<engine::GameObject> element;

protected:
    void start() override;
    void update() override;

private:
    void fit();
    std::pair<int, int> fittedTo_{0, 0};
};
