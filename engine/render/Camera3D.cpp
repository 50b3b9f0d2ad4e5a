/*
 * Builds the projection from the camera's fields; aspect is width over height, so an
 * orthographicSize of 5 at aspect 2 shows 20 by 10 units.
 */
#include "engine/render/Camera3D.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

glm::mat4 Camera3D::projectionMatrix(float aspect) const {
    if (projection == Projection::Orthographic) {
        float halfWidth = orthographicSize * aspect;
        return glm::ortho(-halfWidth, halfWidth, -orthographicSize, orthographicSize, nearPlane, farPlane);
    }
    return glm::perspective(glm::radians(fieldOfView), aspect, nearPlane, farPlane);
}

}  // namespace engine
