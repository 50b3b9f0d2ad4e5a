/*
 * Computes a collider's upright world rectangle and enters or removes the collider in the physics
 * world as it is enabled and disabled.
 */
#include "engine/physics2d/BoxCollider2D.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics2d/Physics2D.h"

namespace engine {

BoxCollider2D::Bounds BoxCollider2D::worldBounds() const {
    Vec3 at = transform().position();
    Vec3 s = transform().lossyScale();
    Vec2 centre{at.x + offset.x * s.x, at.y + offset.y * s.y};
    // A mirrored object has a negative scale; without fabs its min would exceed its max and
    // contain no point.
    Vec2 half{std::fabs(size.x * s.x) / 2, std::fabs(size.y * s.y) / 2};
    return {{centre.x - half.x, centre.y - half.y}, {centre.x + half.x, centre.y + half.y}, at.z};
}

void BoxCollider2D::onEnable() {
    if (auto* world = engine().find<Physics2D>()) world->add(*this);
}

void BoxCollider2D::onDisable() {
    if (auto* world = engine().find<Physics2D>()) world->remove(*this);
}

}  // namespace engine
