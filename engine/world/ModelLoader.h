#pragma once

#include <memory>

#include "engine/core/Forward.h"
#include "engine/render/ModelData.h"

namespace engine {

// Turns a model into engine objects: an object for each node, named after it, with its
// transform, under the parent given (or in the active scene); a mesh renderer for each of
// a node's mesh primitives (the first on the node's object, the others on children named
// after the mesh), with the material's colour and picture (sampled and placed as it says),
// its morph weights and the bones of its own skin; a model with animations gets an
// AnimationPlayer on its top object.
namespace ModelLoader {

// The object of the model's first root; every other root joins it as a sibling.
GameObject& instantiate(Engine& engine, const std::shared_ptr<const ModelData>& model, GameObject* parent = nullptr);

}  // namespace ModelLoader

}  // namespace engine
