#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Mesh.h"
#include "engine/render/ModelData.h"

namespace engine {

// A mesh drawn at its object's place by every camera: its base colour, times a picture
// when it has one (read as `sampling` says, where `uvTransform` moves the mesh's picture
// coordinates), shaded by the light or not, blended over what lies behind or not. A
// skinned mesh follows its bones: each joint's object, with the inverse of its place when
// the mesh was bound to it. A mesh with morph targets takes the shape its weights blend.
class MeshRenderer : public Component {
public:
    std::shared_ptr<const MeshData> mesh;
    Color colour{1, 1, 1, 1};
    std::shared_ptr<const ModelData::Image> picture;
    TextureSampling sampling;
    glm::mat3 uvTransform{1.0f};
    std::vector<float> morphWeights;
    bool lit = true;
    bool blended = false;
    std::vector<Ref<GameObject>> bones;
    std::vector<glm::mat4> inverseBindMatrices;

    // Each joint's world matrix times its inverse bind matrix; a bone that is gone keeps
    // its bind pose.
    std::vector<glm::mat4> jointMatrices() const;
};

}  // namespace engine
