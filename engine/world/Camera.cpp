/*
 * Turns a camera's fields and its object's place into what drawing needs, and maps points between
 * the world and screen pixels. Both mappings take the view matrix from a fresh view(), so they
 * follow the object as it stands at the call. The ray for a pixel is built from two of the
 * pixel-to-world mappings, one at each clip plane.
 */
#include "engine/world/Camera.h"

#include "engine/world/WorldMatrix.h"

#include "engine/core/Engine.h"

namespace engine {

Camera3D Camera::view() const {
    Camera3D camera;
    camera.projection = projection;
    camera.fieldOfView = fieldOfView;
    camera.orthographicSize = orthographicSize;
    camera.nearPlane = nearClipPlane;
    camera.farPlane = farClipPlane;
    camera.viewport = viewport;
    // The background colour is handed over only for SolidColour; depth is cleared for DepthOnly as
    // well.
    if (clearFlags == ClearFlags::SolidColour) camera.clearColour = backgroundColour;
    camera.clearDepth = clearFlags != ClearFlags::Nothing;
    camera.depth = depth;
    // Scale does not change what a camera sees: its matrix is taken without it.
    glm::mat4 world = localToWorld(gameObject());
    for (int axis = 0; axis < 3; ++axis) world[axis] = glm::vec4(glm::normalize(glm::vec3(world[axis])), 0);
    camera.view = glm::inverse(world);
    return camera;
}

namespace {
glm::vec3 toGlm(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 fromGlm(glm::vec3 v) { return {v.x, v.y, v.z}; }
}  // namespace

// A part of no height gives 1 instead of a division by zero. The left half of a 1920 by 1080
// screen gives 960 / 1080, about 0.89.
float Camera::aspect(Vec2 screenSize) const {
    float w = screenSize.x * viewport.width;
    float h = screenSize.y * viewport.height;
    return h > 0 ? w / h : 1.0f;
}

Vec3 Camera::worldToScreenPoint(Vec3 world, Vec2 screenSize) const {
    Camera3D v = view();
    glm::vec4 eye = v.view * glm::vec4(toGlm(world), 1);
    glm::vec4 clip = v.projectionMatrix(aspect(screenSize)) * eye;
    // A point in the camera's own plane has w = 0 under perspective and is left undivided.
    glm::vec3 ndc = clip.w != 0 ? glm::vec3(clip) / clip.w : glm::vec3(clip);
    float x = (viewport.x + viewport.width * (ndc.x + 1) / 2) * screenSize.x;
    float y = (viewport.y + viewport.height * (ndc.y + 1) / 2) * screenSize.y;
    // The camera looks along -Z, so the sign is turned to make distances in front positive; a
    // point behind comes out negative.
    return {x, y, -eye.z};
}

Vec3 Camera::screenToWorldPoint(Vec3 screen, Vec2 screenSize) const {
    Camera3D v = view();
    // Undoes the viewport mapping of worldToScreenPoint, giving -1 to 1 across the viewport; an
    // empty screen or viewport counts as its centre.
    float ndcX = screenSize.x > 0 && viewport.width > 0 ? (screen.x / screenSize.x - viewport.x) / viewport.width * 2 - 1 : 0;
    float ndcY = screenSize.y > 0 && viewport.height > 0 ? (screen.y / screenSize.y - viewport.y) / viewport.height * 2 - 1 : 0;
    // The half extents of the view at that distance in front.
    float halfHeight =
        projection == Camera3D::Projection::Orthographic ? orthographicSize : screen.z * std::tan(glm::radians(fieldOfView) / 2);
    // With a field of view of 60 and z = 10, halfHeight is 10 * tan(30°), about 5.77, and the
    // width follows from the aspect.
    float halfWidth = halfHeight * aspect(screenSize);
    glm::vec4 eye{ndcX * halfWidth, ndcY * halfHeight, -screen.z, 1};
    return fromGlm(glm::vec3(glm::inverse(v.view) * eye));
}

Ray Camera::screenPointToRay(Vec2 screen, Vec2 screenSize) const {
    Vec3 nearPoint = screenToWorldPoint({screen.x, screen.y, nearClipPlane}, screenSize);
    Vec3 farPoint = screenToWorldPoint({screen.x, screen.y, farClipPlane}, screenSize);
    Vec3 along = farPoint - nearPoint;
    float length = along.length();
    // When both planes give the same point there is no direction to normalise, and the world's -Z
    // stands in.
    return {nearPoint, length > 0 ? along * (1 / length) : Vec3{0, 0, -1}};
}

Camera* Camera::main(const Engine& engine) {
    for (GameObject* holder : engine.findAllWithTag("MainCamera"))
        for (Camera* camera : holder->getComponents<Camera>())
            if (camera->isActiveAndEnabled()) return camera;
    return nullptr;
}

}  // namespace engine
