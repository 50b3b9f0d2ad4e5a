/*
 * Composes each object's local matrix and recurses up its parents, multiplying theirs on the left,
 * afresh on every call.
 */
#include "engine/world/WorldMatrix.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

glm::mat4 localToWorld(const GameObject& object) {
    const Transform& t = object.transform();
    Vec3 p = t.localPosition(), s = t.localScale();
    Quat q = t.localRotation();
    glm::mat4 local = glm::mat4_cast(glm::quat(q.w, q.x, q.y, q.z));
    // Scaling the columns, not the rows, makes the scale act before the rotation.
    local[0] *= s.x;
    local[1] *= s.y;
    local[2] *= s.z;
    local[3] = glm::vec4(p.x, p.y, p.z, 1);
    return object.parent() ? localToWorld(*object.parent()) * local : local;
}

}  // namespace engine
