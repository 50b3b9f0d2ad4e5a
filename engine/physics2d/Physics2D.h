#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "engine/core/Forward.h"
#include "engine/core/Layers.h"
#include "engine/core/Math.h"

namespace engine {

class BoxCollider2D;

struct RaycastHit2D {
    BoxCollider2D* collider = nullptr;
    Vec2 point;
    float distance = 0;
};

// The 2D physics world: the colliders that are active and enabled now, and the queries on
// them. Only colliders on a layer of a query's mask take part in it.
class Physics2D {
public:
    static constexpr float kUnlimited = std::numeric_limits<float>::infinity();

    // The collider that a 3D ray meets first, where the ray crosses the collider's plane,
    // within `maxDistance` along the ray; a tie goes to the collider enabled first.
    std::optional<RaycastHit2D> getRayIntersection(Ray ray, float maxDistance = kUnlimited,
                                                   std::uint32_t layerMask = Layers::defaultRaycastMask()) const;
    // Every collider whose rectangle holds the world point (x, y), in the order they were enabled.
    std::vector<BoxCollider2D*> overlapPointAll(Vec2 point, std::uint32_t layerMask = Layers::defaultRaycastMask()) const;

    std::size_t colliderCount() const { return colliders_.size(); }

    // Used by BoxCollider2D as it is enabled and disabled.
    void add(BoxCollider2D& collider);
    void remove(BoxCollider2D& collider);

private:
    std::vector<BoxCollider2D*> colliders_;
};

}  // namespace engine
