#pragma once

#include <glm/glm.hpp>

#include "engine/core/Forward.h"

namespace engine {

// The object's local-to-world matrix: its position, rotation and scale after its parents'.
glm::mat4 localToWorld(const GameObject& object);

}  // namespace engine
