#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// A rectangle that presses and rays can meet, in the plane of its object (its world z),
// upright: the object's rotation does not turn it. Its size and offset are in the object's
// own units, so they grow with the object's scale.
class BoxCollider2D : public Component {
public:
    Vec2 size{1, 1};
    Vec2 offset{0, 0};

    struct Bounds {
        Vec2 min;
        Vec2 max;
        float z = 0;
        bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
        Vec2 center() const { return {(min.x + max.x) / 2, (min.y + max.y) / 2}; }
    };
    // Where it is in the world now.
    Bounds worldBounds() const;

protected:
    void onEnable() override;
    void onDisable() override;
};

}  // namespace engine
