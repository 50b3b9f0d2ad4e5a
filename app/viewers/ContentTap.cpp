/*
 * Polls the input and casts one ray, keeping no state between calls. A press counts only in the
 * frame it begins, so callers have to ask in every frame.
 */
#include "app/viewers/ContentTap.h"

#include "engine/core/Engine.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/world/Camera.h"

namespace ContentTap {

engine::GameObject* hitThisFrame(engine::Engine& engine) {
    const engine::Input& input = engine.input();
    bool touched = input.getMouseButtonDown(0) || (input.touchCount() > 0 && input.touch(0).phase == engine::TouchPhase::Began);
    if (!touched) return nullptr;
    engine::Camera* camera = engine::Camera::main(engine);
    auto* world = engine.find<engine::Physics2D>();
    // No main camera or no physics world reads to the caller like a miss.
    if (!camera || !world) return nullptr;
    // A finger on the screen gives the position, even when the mouse button reported the press.
    engine::Vec2 at = input.touchCount() > 0 ? input.touch(0).position : input.mousePosition();
    engine::Vec2 screen{static_cast<float>(engine.screen().width()), static_cast<float>(engine.screen().height())};
    auto hit = world->getRayIntersection(camera->screenPointToRay(at, screen));
    return hit ? &hit->collider->gameObject() : nullptr;
}

}  // namespace ContentTap
