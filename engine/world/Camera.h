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

    // Width over height of the part of a screen of that size (pixels) it covers.
    float aspect(Vec2 screenSize) const;
    // A world point to screen pixels (from the bottom left); z is how far in front of the
    // camera the point lies, in world units.
    Vec3 worldToScreenPoint(Vec3 world, Vec2 screenSize) const;
    // The world point under the screen pixel (x, y) that lies z world units in front.
    Vec3 screenToWorldPoint(Vec3 screen, Vec2 screenSize) const;
    // The ray from the near plane through the screen pixel, away from the camera.
    Ray screenPointToRay(Vec2 screen, Vec2 screenSize) const;

    // The first active, enabled camera on an object tagged "MainCamera", or null.
    static Camera* main(const Engine& engine);
};

}  // namespace engine
