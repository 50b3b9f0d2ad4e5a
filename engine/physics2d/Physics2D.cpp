/*
 * Answers ray and point queries by a linear scan over the enabled colliders. The list holds plain
 * pointers it does not own, so a collider must be removed before it is destroyed. Rectangles are
 * computed afresh in each query, so moved objects need no update here.
 */
#include "engine/physics2d/Physics2D.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics2d/BoxCollider2D.h"

namespace engine {

namespace {
bool onMask(const BoxCollider2D& collider, std::uint32_t mask) { return (Layers::maskOf(collider.gameObject().layer()) & mask) != 0; }
}  // namespace

std::optional<RaycastHit2D> Physics2D::getRayIntersection(Ray ray, float maxDistance, std::uint32_t layerMask) const {
    std::optional<RaycastHit2D> nearest;
    // A ray parallel to the colliders' planes never crosses them, and the division below would be
    // by zero.
    if (ray.direction.z == 0) return nearest;
    for (BoxCollider2D* collider : colliders_) {
        if (!onMask(*collider, layerMask)) continue;
        BoxCollider2D::Bounds bounds = collider->worldBounds();
        // From z -10 with direction z 2, a plane at z 0 lies at distance 5; a negative result is
        // behind the origin.
        float distance = (bounds.z - ray.origin.z) / ray.direction.z;
        if (distance < 0 || distance > maxDistance) continue;
        Vec3 at = ray.pointAt(distance);
        if (!bounds.contains({at.x, at.y})) continue;
        if (!nearest || distance < nearest->distance) nearest = RaycastHit2D{collider, {at.x, at.y}, distance};
    }
    return nearest;
}

std::vector<BoxCollider2D*> Physics2D::overlapPointAll(Vec2 point, std::uint32_t layerMask) const {
    std::vector<BoxCollider2D*> found;
    for (BoxCollider2D* collider : colliders_)
        if (onMask(*collider, layerMask) && collider->worldBounds().contains(point)) found.push_back(collider);
    return found;
}

void Physics2D::add(BoxCollider2D& collider) {
    // A second add is ignored, so no query reports a collider twice.
    if (std::find(colliders_.begin(), colliders_.end(), &collider) == colliders_.end()) colliders_.push_back(&collider);
}

void Physics2D::remove(BoxCollider2D& collider) { std::erase(colliders_, &collider); }

}  // namespace engine
