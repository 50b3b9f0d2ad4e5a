#pragma once

#include <vector>

#include "engine/core/Forward.h"
#include "engine/core/Math.h"

namespace engine {

namespace UiRaycaster {

// The elements whose graphic takes touches at the screen point, topmost first. A graphic
// that covers the whole screen (a cover overlay) is topmost over everything under it.
std::vector<GameObject*> raycastAll(const Engine& engine, Vec2 screenPoint);

}  // namespace UiRaycaster

}  // namespace engine
