#include "engine/world/MeshRenderer.h"

#include "engine/world/WorldMatrix.h"

namespace engine {

std::vector<glm::mat4> MeshRenderer::jointMatrices() const {
    std::vector<glm::mat4> joints;
    // Joint matrices are taken relative to the mesh's own object, which the renderer
    // places itself.
    glm::mat4 toMesh = glm::inverse(localToWorld(gameObject()));
    for (std::size_t i = 0; i < bones.size(); ++i) {
        glm::mat4 inverseBind = i < inverseBindMatrices.size() ? inverseBindMatrices[i] : glm::mat4(1.0f);
        GameObject* bone = bones[i].get();
        joints.push_back(bone ? toMesh * localToWorld(*bone) * inverseBind : glm::mat4(1.0f));
    }
    return joints;
}

}  // namespace engine
