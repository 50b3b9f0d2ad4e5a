#include "engine/world/Camera.h"

#include "engine/world/WorldMatrix.h"

namespace engine {

Camera3D Camera::view() const {
    Camera3D camera;
    camera.projection = projection;
    camera.fieldOfView = fieldOfView;
    camera.orthographicSize = orthographicSize;
    camera.nearPlane = nearClipPlane;
    camera.farPlane = farClipPlane;
    camera.viewport = viewport;
    if (clearFlags == ClearFlags::SolidColour) camera.clearColour = backgroundColour;
    camera.clearDepth = clearFlags != ClearFlags::Nothing;
    camera.depth = depth;
    // Scale does not change what a camera sees: its matrix is taken without it.
    glm::mat4 world = localToWorld(gameObject());
    for (int axis = 0; axis < 3; ++axis) world[axis] = glm::vec4(glm::normalize(glm::vec3(world[axis])), 0);
    camera.view = glm::inverse(world);
    return camera;
}

}  // namespace engine
