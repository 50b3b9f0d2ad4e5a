/*
 * Pairs each pointer release with the object that took the press. The press is found by a ray
 * query on the physics world and remembered in a Ref between frames. Down is handled before up, so
 * a tap within one frame delivers both.
 */
#include "engine/physics2d/ColliderPresses.h"

#include "engine/core/Engine.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/world/Camera.h"

namespace engine {

void ColliderPresses::process(Engine& engine) {
    Input& input = engine.input();
    if (input.getMouseButtonDown(0)) {
        // Forget the former press first, so a press that misses leaves nothing to release.
        pressed_ = Ref<GameObject>();
        Camera* camera = Camera::main(engine);
        auto* world = engine.find<Physics2D>();
        if (camera && world) {
            Vec2 screenSize{static_cast<float>(engine.screen().width()), static_cast<float>(engine.screen().height())};
            if (auto hit = world->getRayIntersection(camera->screenPointToRay(input.mousePosition(), screenSize))) {
                pressed_ = &hit->collider->gameObject();
                engine.sendPointerDown(hit->collider->gameObject());
            }
        }
    }
    if (input.getMouseButtonUp(0) && pressed_) {
        GameObject& released = *pressed_;
        // Cleared before the call, so handlers already see no press in progress.
        pressed_ = Ref<GameObject>();
        engine.sendPointerUp(released);
    }
}

}  // namespace engine
