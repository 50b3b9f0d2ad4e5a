#pragma once

#include "engine/core/Forward.h"

// What a tap on a content scene's world hit: the object of the 2D collider that a ray from
// the main camera through the pointer meets first, when the primary mouse button or the
// first touch went down in this frame; null otherwise.
namespace ContentTap {

engine::GameObject* hitThisFrame(engine::Engine& engine);

}  // namespace ContentTap
