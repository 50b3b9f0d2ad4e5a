#pragma once

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Camera3D.h"

namespace engine {

// A view of the 3D world from its object: the object's position and rotation place it
// (it looks along its -Z axis, +Y up); the fields say how it projects and clears.
class Camera : public Component {
public:
    enum class ClearFlags { SolidColour, DepthOnly, Nothing };

    Camera3D::Projection projection = Camera3D::Projection::Perspective;
    float fieldOfView = 60;
    float orthographicSize = 5;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Rect viewport{0, 0, 1, 1};
    ClearFlags clearFlags = ClearFlags::SolidColour;
    Color backgroundColour{0.19f, 0.3f, 0.47f, 1};
    int depth = 0;

    // What the renderer needs of it, at the object's place now.
    Camera3D view() const;
};

}  // namespace engine
