#pragma once

#include <optional>

#include <glm/glm.hpp>

#include "engine/core/Color.h"
#include "engine/core/Math.h"

namespace engine {

// How a 3D view is seen: a perspective with a vertical field of view, or an orthographic
// view of a given half-height; the part of the target it covers (shares 0 to 1, from the
// bottom left); whether it clears colour (to a colour, or not at all) and depth first; and
// its place among cameras (lower depth draws first, so later ones draw over it).
struct Camera3D {
    enum class Projection { Perspective, Orthographic };

    Projection projection = Projection::Perspective;
    float fieldOfView = 60;      // degrees, vertical
    float orthographicSize = 5;  // half the view's height, in world units
    float nearPlane = 0.3f;
    float farPlane = 1000;
    Rect viewport{0, 0, 1, 1};
    std::optional<Color> clearColour;
    bool clearDepth = true;
    int depth = 0;
    // World to camera; the camera looks down its -Z axis, +Y up.
    glm::mat4 view{1.0f};

    glm::mat4 projectionMatrix(float aspect) const;
};

}  // namespace engine
